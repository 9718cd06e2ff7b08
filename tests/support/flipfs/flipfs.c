// A disk that does not give back what was written, for the tests of the
// copies' check: a pass-through file system (every operation goes to the
// same path under BACKING) whose reads return the stored bytes with the
// first byte of every read request inverted. Writes are stored as they
// come, and the kernel keeps its cache of a file across opens
// (kernel_cache), so a read served from that cache still returns what was
// written: only a read that reaches this process (unbuffered, or after the
// cache was dropped) sees the damage, as with a stick that fails silently.
// With --while=PATH, reads are damaged only while PATH exists, so that a
// test can fill the cache with good bytes first.
//
// Usage: flipfs [--while=PATH] BACKING MOUNTPOINT [FUSE options]. Unmount
// with fusermount -u.
#include "passthrough.h"

#include <stdlib.h>

static const char *switchPath;

static void *ffInit(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->kernel_cache = 1;
    cfg->nullpath_ok = 1;
    return NULL;
}

static int ffRead(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    if (n == -1)
        return -errno;
    if (n > 0 && (!switchPath || access(switchPath, F_OK) == 0))
        buf[0] = (char)~buf[0];
    return (int)n;
}

int main(int argc, char *argv[])
{
    int first = 1;
    if (argc > 1 && strncmp(argv[1], "--while=", 8) == 0) {
        switchPath = argv[1] + 8;
        first = 2;
    }
    if (argc - first < 2) {
        fprintf(stderr, "usage: flipfs [--while=PATH] BACKING MOUNTPOINT [FUSE options]\n");
        return 2;
    }
    static struct fuse_operations operations;
    operations = passthroughOperations();
    operations.init = ffInit;
    operations.read = ffRead;
    return passthroughMain(argc, argv, first, &operations);
}
