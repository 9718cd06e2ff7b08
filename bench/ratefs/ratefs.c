// A pass-through file system whose writes flow at a fixed rate: a slow
// device for the copy benchmark. Every file operation goes to the same path
// under BACKING; the data of each write waits for the mount's one token
// bucket (RATE bytes a second, the writes of all threads queue for it; at
// most 1 MiB passes at once after idle) before it reaches BACKING. Reads and metadata are not
// limited.
//
// Files are opened with direct_io, so the kernel keeps no page cache for the
// mount and every write(2) reaches this process, and waits for its tokens,
// before it returns: the writer sees the device's rate, as it would writing
// to a slow disk with its cache full.
//
// Usage: ratefs [--rate=N[K|M]] BACKING MOUNTPOINT [FUSE options, e.g. -f]
// (default rate 50M, that is 50 MiB/s). Unmount with umount or fusermount3 -u.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

static const char *backing;
static double rate = 50.0 * 1024 * 1024;

// Bytes that pass without waiting after idle: a writer's own time between
// requests does not lower the rate it gets.
static const double kBurst = 1024 * 1024;
static pthread_mutex_t bucketLock = PTHREAD_MUTEX_INITIALIZER;
// The moment the bucket has tokens again for the next request, in seconds
// of CLOCK_MONOTONIC.
static double bucketFree;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Waits until `size` bytes may pass. Requests queue behind each other, so
// concurrent writers share the rate.
static void throttle(size_t size)
{
    pthread_mutex_lock(&bucketLock);
    const double at = now();
    const double idle = at - kBurst / rate;
    if (bucketFree < idle)
        bucketFree = idle;
    bucketFree += (double)size / rate;
    const double until = bucketFree;
    pthread_mutex_unlock(&bucketLock);
    struct timespec wake;
    wake.tv_sec = (time_t)until;
    wake.tv_nsec = (long)((until - (double)wake.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) == EINTR) {
    }
}

// The path under BACKING; names longer than PATH_MAX fail with ENAMETOOLONG.
#define BACKED(var, path)                                                                          \
    char var[PATH_MAX];                                                                            \
    if (snprintf(var, sizeof var, "%s%s", backing, path) >= (int)sizeof var)                       \
        return -ENAMETOOLONG;

#define RESULT(call) ((call) == -1 ? -errno : 0)

static void *rfInit(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->direct_io = 1;
    cfg->nullpath_ok = 1;
    return NULL;
}

static int rfGetattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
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
    seekdir(dir, offset);
    struct dirent *e;
    while ((e = readdir(dir))) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)(DTTOIF(e->d_type));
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
    const int fd = open(p, fi->flags, mode);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int rfOpen(const char *path, struct fuse_file_info *fi)
{
    BACKED(p, path);
    const int fd = open(p, fi->flags);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int rfRead(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}

static int rfWrite(const char *path, const char *buf, size_t size, off_t offset,
                   struct fuse_file_info *fi)
{
    (void)path;
    throttle(size);
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}

static int rfStatfs(const char *path, struct statvfs *st)
{
    BACKED(p, path);
    return RESULT(statvfs(p, st));
}

static int rfRelease(const char *path, struct fuse_file_info *fi)
{
    (void)path;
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

static const struct fuse_operations operations = {
    .init = rfInit,
    .getattr = rfGetattr,
    .access = rfAccess,
    .readlink = rfReadlink,
    .opendir = rfOpendir,
    .readdir = rfReaddir,
    .releasedir = rfReleasedir,
    .mknod = rfMknod,
    .mkdir = rfMkdir,
    .symlink = rfSymlink,
    .unlink = rfUnlink,
    .rmdir = rfRmdir,
    .rename = rfRename,
    .link = rfLink,
    .chmod = rfChmod,
    .chown = rfChown,
    .truncate = rfTruncate,
    .utimens = rfUtimens,
    .open = rfOpen,
    .create = rfCreate,
    .read = rfRead,
    .write = rfWrite,
    .statfs = rfStatfs,
    .release = rfRelease,
    .fsync = rfFsync,
    .fallocate = rfFallocate,
    .setxattr = rfSetxattr,
    .getxattr = rfGetxattr,
    .listxattr = rfListxattr,
    .removexattr = rfRemovexattr,
};

static int usage(void)
{
    fprintf(stderr, "usage: ratefs [--rate=N[K|M]] BACKING MOUNTPOINT [FUSE options]\n");
    return 2;
}

int main(int argc, char *argv[])
{
    int first = 1;
    if (argc > 1 && strncmp(argv[1], "--rate=", 7) == 0) {
        char *end;
        rate = strtod(argv[1] + 7, &end);
        if (*end == 'K' || *end == 'k')
            rate *= 1024, ++end;
        else if (*end == 'M' || *end == 'm')
            rate *= 1024 * 1024, ++end;
        if (*end || rate <= 0)
            return usage();
        first = 2;
    }
    if (argc - first < 2)
        return usage();
    static char root[PATH_MAX];
    if (!realpath(argv[first], root)) {
        perror(argv[first]);
        return 1;
    }
    backing = root;
    // FUSE sees the program name, the mount point and the options after it.
    argv[first] = argv[0];
    return fuse_main(argc - first, argv + first, &operations, NULL);
}
