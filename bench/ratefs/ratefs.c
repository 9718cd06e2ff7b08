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
#include "passthrough.h"

#include <pthread.h>
#include <stdlib.h>
#include <time.h>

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

static void *rfInit(struct fuse_conn_info *conn, struct fuse_config *cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->direct_io = 1;
    cfg->nullpath_ok = 1;
    return NULL;
}

static int rfWrite(const char *path, const char *buf, size_t size, off_t offset,
                   struct fuse_file_info *fi)
{
    (void)path;
    throttle(size);
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}

static struct fuse_operations operations;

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
    operations = passthroughOperations();
    operations.init = rfInit;
    operations.write = rfWrite;
    return passthroughMain(argc, argv, first, &operations);
}
