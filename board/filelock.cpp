/*
 * Takes flock locks on files, with an optional time limit, and finds out who holds one. OpenLocked
 * opens the path, passes the descriptor to LockFile, then checks that the path still leads to the
 * locked file and starts again if not. DescribeLockHolder looks up the descriptor's device and
 * inode in /proc/locks, then reads the holder's name from /proc.
 */
#include "board/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Inode numbers are unique only within one device, so both values must agree.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process holding a lock on the file, from the kernel's table of locks
// (/proc/locks: "1: FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF"; lines
// of waiting processes hold a "->" and are skipped); 0 when not found.
long LockHolderPid(const struct stat& file) {
    std::FILE* locks = std::fopen("/proc/locks", "r");
    if (locks == nullptr) return 0;
    char line[256];
    long found = 0;
    while (found == 0 && std::fgets(line, sizeof line, locks)) {
        if (std::strstr(line, "->") != nullptr) continue;
        char kind[16], advisory[16], access[16];
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // The skipped %*d does not count, which leaves 7 conversions. Device numbers are
        // hexadecimal, so 08:11 reads as major 8, minor 17; the inode is decimal.
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, advisory, access, &pid,
                        &major, &minor, &inode) != 7)
            continue;
        // Locks of this process itself are passed over, as the caller wants to name another one.
        if (inode == file.st_ino && major == ::major(file.st_dev) &&
            minor == ::minor(file.st_dev) && pid != long(getpid()))
            found = pid;
    }
    std::fclose(locks);
    return found;
}

}  // namespace

bool LockFile(int fd, bool exclusive, int waitMs, bool* busy) {
    if (busy) *busy = false;
    const int kind = exclusive ? LOCK_EX : LOCK_SH;
    if (waitMs < 0) {
        while (flock(fd, kind) != 0)
            if (errno != EINTR) return false;
        return true;
    }
    // A bounded wait: the lock is tried again every few milliseconds, as a
    // blocking wait cannot be given a time limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (flock(fd, kind | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        // The deadline is tested after the try, so waitMs 0 still makes one attempt and gives up
        // without sleeping.
        if (std::chrono::steady_clock::now() >= deadline) {
            if (busy) *busy = true;
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int OpenLocked(const char* path, int flags, bool exclusive, int waitMs, bool* busy) {
    for (;;) {
        const int fd = open(path, flags | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (busy) *busy = false;
            return -1;
        }
        if (!LockFile(fd, exclusive, waitMs, busy)) {
            // close may overwrite errno, from which the caller learns why the lock failed.
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        // The holder before may have replaced the file under its name.
        struct stat held, named;
        // After a rename during the wait, this lock sits on the old inode, which the path no
        // longer reaches; closing the descriptor drops it and the loop opens the new file.
        if (fstat(fd, &held) == 0 && stat(path, &named) == 0 && SameFile(held, named)) return fd;
        close(fd);
    }
}

void DescribeLockHolder(int fd, char* text, size_t size) {
    struct stat file;
    const long pid = fstat(fd, &file) == 0 ? LockHolderPid(file) : 0;
    if (pid == 0) {
        std::snprintf(text, size, "another process");
        return;
    }
    char name[64] = "";
    char commPath[64];
    std::snprintf(commPath, sizeof commPath, "/proc/%ld/comm", pid);
    if (std::FILE* comm = std::fopen(commPath, "r")) {
        if (std::fgets(name, sizeof name, comm)) name[std::strcspn(name, "\n")] = 0;
        std::fclose(comm);
    }
    // The name stays empty if the process ended after the lookup; the pid is then given alone.
    if (name[0])
        std::snprintf(text, size, "process %ld (%s)", pid, name);
    else
        std::snprintf(text, size, "process %ld", pid);
}
