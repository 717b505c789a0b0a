/*
 * Adds up the disk space of this process's open files that have been deleted, by walking
 * /proc/self/fd; the sum is 0 when that folder cannot be opened.
 */
#include "platform/DeletedFilesHeld.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

uint64_t BytesHeldByDeletedOpenFiles(dev_t device) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return 0;
    uint64_t bytes = 0;
    const int own = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = ::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        struct stat info {};
        // fstat of the descriptor itself: the file as it is open, whatever its name became.
        if (::fstat(int(fd), &info) != 0) continue;
        // st_blocks counts 512-byte units whatever the file system's own block size, so holes in a
        // file add nothing.
        if (S_ISREG(info.st_mode) && info.st_nlink == 0 && info.st_dev == device)
            bytes += uint64_t(info.st_blocks) * 512u;
    }
    ::closedir(fds);
    return bytes;
}
