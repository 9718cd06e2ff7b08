// The pass-through half of a FUSE file system for tests and benchmarks:
// every operation goes to the same path under `backing`, which the program
// that includes this sets before fuse_main. The program sets its own init,
// and a read or a write of its own where it differs.
#pragma once

// Forwards FUSE requests to ordinary system calls on a backing folder and turns their errors into
// the negative errno values FUSE expects. passthroughOperations() fills the table of handlers, the
// including program may change entries in it, and passthroughMain() sets `backing` and serves the
// mount. Handlers that work on a path prefix it through BACKED; those that work on an open file or
// folder find its descriptor or DIR pointer in fi->fh, put there by rfOpen, rfCreate or rfOpendir.
// This macro has to precede fuse.h, which picks its interface by it.
#define FUSE_USE_VERSION 31
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <fuse.h>

#include <stdlib.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

// Put in front of paths that start with a slash: /data and /a/b give /data/a/b.
static const char *backing;

// The path under BACKING; names longer than PATH_MAX fail with ENAMETOOLONG.
#define BACKED(var, path)                                                                          \
    char var[PATH_MAX];                                                                            \
    if (snprintf(var, sizeof var, "%s%s", backing, path) >= (int)sizeof var)                       \
        return -ENAMETOOLONG;

// For calls that return -1 and set errno on failure. Other results become 0, so handlers that must
// return a length do their own conversion.
#define RESULT(call) ((call) == -1 ? -errno : 0)

static int rfGetattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    // An open file is asked through its descriptor, which still works after its name has been
    // removed. Without one the path is used, and lstat describes a link itself, not what it points
    // to.
    if (fi)
        return RESULT(fstat((int)fi->fh, st));
    BACKED(p, path);
    return RESULT(lstat(p, st));
}

static int rfAccess(const char *path, int mask)
{
    BACKED(p, path);
    return RESULT(access(p, mask));
}

static int rfReadlink(const char *path, char *buf, size_t size)
{
    BACKED(p, path);
    // readlink adds no terminator, so one byte is kept back: with a size of 10, at most 9 are read
    // and buf[9] is still free. A longer target is cut.
    const ssize_t n = readlink(p, buf, size - 1);
    if (n == -1)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int rfOpendir(const char *path, struct fuse_file_info *fi)
{
    BACKED(p, path);
    DIR *dir = opendir(p);
    if (!dir)
        return -errno;
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int rfReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset,
                     struct fuse_file_info *fi, enum fuse_readdir_flags flags)
{
    (void)path;
    (void)flags;
    DIR *dir = (DIR *)(uintptr_t)fi->fh;
    // FUSE passes 0 or an offset handed to fill earlier, so a listing goes on where the last
    // buffer ended.
    seekdir(dir, offset);
    struct dirent *e;
    while ((e = readdir(dir))) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        // Shifts the type into the file type bits of a mode: DT_DIR, 4, becomes octal 040000.
        st.st_mode = (mode_t)(DTTOIF(e->d_type));
        // Nonzero means the buffer is full. This entry was not taken and comes up again when the
        // next call starts from the d_off of the one before it.
        if (fill(buf, e->d_name, &st, e->d_off, 0))
            break;
    }
    return 0;
}

static int rfReleasedir(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    closedir((DIR *)(uintptr_t)fi->fh);
    return 0;
}

static int rfMknod(const char *path, mode_t mode, dev_t rdev)
{
    BACKED(p, path);
    return RESULT(mknod(p, mode, rdev));
}

static int rfMkdir(const char *path, mode_t mode)
{
    BACKED(p, path);
    return RESULT(mkdir(p, mode));
}

static int rfUnlink(const char *path)
{
    BACKED(p, path);
    return RESULT(unlink(p));
}

static int rfRmdir(const char *path)
{
    BACKED(p, path);
    return RESULT(rmdir(p));
}

static int rfSymlink(const char *target, const char *path)
{
    BACKED(p, path);
    // The target is stored as given, without `backing`, so reading the link returns the same text.
    return RESULT(symlink(target, p));
}

static int rfRename(const char *from, const char *to, unsigned int flags)
{
    BACKED(f, from);
    BACKED(t, to);
    return RESULT(renameat2(AT_FDCWD, f, AT_FDCWD, t, flags));
}

static int rfLink(const char *from, const char *to)
{
    BACKED(f, from);
    BACKED(t, to);
    return RESULT(link(f, t));
}

static int rfChmod(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    if (fi)
        return RESULT(fchmod((int)fi->fh, mode));
    BACKED(p, path);
    return RESULT(chmod(p, mode));
}

static int rfChown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi)
{
    if (fi)
        return RESULT(fchown((int)fi->fh, uid, gid));
    BACKED(p, path);
    return RESULT(lchown(p, uid, gid));
}

static int rfTruncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    if (fi)
        return RESULT(ftruncate((int)fi->fh, size));
    BACKED(p, path);
    return RESULT(truncate(p, size));
}

static int rfUtimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi)
{
    if (fi)
        return RESULT(futimens((int)fi->fh, tv));
    BACKED(p, path);
    return RESULT(utimensat(AT_FDCWD, p, tv, AT_SYMLINK_NOFOLLOW));
}

static int rfCreate(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    BACKED(p, path);
    const int fd = open(p, fi->flags & ~O_DIRECT, mode);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

// An unbuffered open is the mount's affair: the kernel sends this process
// whole requests either way, in buffers not aligned for O_DIRECT below.
static int rfOpen(const char *path, struct fuse_file_info *fi)
{
    BACKED(p, path);
    const int fd = open(p, fi->flags & ~O_DIRECT);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int rfStatfs(const char *path, struct statvfs *st)
{
    BACKED(p, path);
    return RESULT(statvfs(p, st));
}

static int rfRelease(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    // FUSE calls this once for each successful open or create, so the descriptor is closed once.
    close((int)fi->fh);
    return 0;
}

static int rfFsync(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path;
    return RESULT(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static int rfFallocate(const char *path, int mode, off_t offset, off_t length,
                       struct fuse_file_info *fi)
{
    (void)path;
    return RESULT(fallocate((int)fi->fh, mode, offset, length));
}

static int rfSetxattr(const char *path, const char *name, const char *value, size_t size, int flags)
{
    BACKED(p, path);
    return RESULT(lsetxattr(p, name, value, size, flags));
}

static int rfGetxattr(const char *path, const char *name, char *value, size_t size)
{
    BACKED(p, path);
    // With a size of 0 the result is the length needed, which is also what FUSE expects of this
    // handler.
    const ssize_t n = lgetxattr(p, name, value, size);
    return n == -1 ? -errno : (int)n;
}

static int rfListxattr(const char *path, char *list, size_t size)
{
    BACKED(p, path);
    const ssize_t n = llistxattr(p, list, size);
    return n == -1 ? -errno : (int)n;
}

static int rfRemovexattr(const char *path, const char *name)
{
    BACKED(p, path);
    return RESULT(lremovexattr(p, name));
}

static int rfRead(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    // pread takes its own offset and leaves the file position alone, so requests served at once on
    // one descriptor do not disturb each other.
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}

static int rfWritePlain(const char *path, const char *buf, size_t size, off_t offset,
                        struct fuse_file_info *fi)
{
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}

// Returned by value so that a program can replace entries in its own copy. Handlers not set here
// stay null, which FUSE treats as not provided.
static struct fuse_operations passthroughOperations(void)
{
    struct fuse_operations ops;
    memset(&ops, 0, sizeof ops);
    ops.getattr = rfGetattr;
    ops.access = rfAccess;
    ops.readlink = rfReadlink;
    ops.opendir = rfOpendir;
    ops.readdir = rfReaddir;
    ops.releasedir = rfReleasedir;
    ops.mknod = rfMknod;
    ops.mkdir = rfMkdir;
    ops.symlink = rfSymlink;
    ops.unlink = rfUnlink;
    ops.rmdir = rfRmdir;
    ops.rename = rfRename;
    ops.link = rfLink;
    ops.chmod = rfChmod;
    ops.chown = rfChown;
    ops.truncate = rfTruncate;
    ops.utimens = rfUtimens;
    ops.open = rfOpen;
    ops.create = rfCreate;
    ops.statfs = rfStatfs;
    ops.release = rfRelease;
    ops.fsync = rfFsync;
    ops.fallocate = rfFallocate;
    ops.setxattr = rfSetxattr;
    ops.getxattr = rfGetxattr;
    ops.listxattr = rfListxattr;
    ops.removexattr = rfRemovexattr;
    ops.read = rfRead;
    ops.write = rfWritePlain;
    return ops;
}

// Mounts BACKING (argv[first]) at MOUNTPOINT (argv[first + 1]) with `ops`,
// the FUSE options after them, and serves it.
static int passthroughMain(int argc, char *argv[], int first, const struct fuse_operations *ops)
{
    static char root[PATH_MAX];
    // An absolute path is needed because fuse_main changes to the root folder when it goes into
    // the background.
    if (!realpath(argv[first], root)) {
        perror(argv[first]);
        return 1;
    }
    backing = root;
    // FUSE sees the program name, the mount point and the options after it.
    argv[first] = argv[0];
    // With first = 1, `prog back mnt -f` becomes `prog mnt -f`, and argc drops from 4 to 3.
    return fuse_main(argc - first, argv + first, ops, NULL);
}
