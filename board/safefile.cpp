#include "board/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

long bytesAllowed = -1;
std::atomic<unsigned> temporaryCounter{0};

// A chain of symbolic links is followed at most this far, as the system does.
constexpr int MAX_LINK_HOPS = 40;

// The folder part of a name, with its slash ("" for a name in the current folder).
std::string FolderOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The name the file really has: symbolic links followed, also when the last
// one names a file that does not exist yet. *info receives what lstat says
// of that name; *exists tells whether there is anything there. A loop of
// links names no file: "" with errno ELOOP.
std::string FollowLinks(const char* path, struct stat* info, bool* exists) {
    std::string name = path;
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        *exists = lstat(name.c_str(), info) == 0;
        if (!*exists || !S_ISLNK(info->st_mode)) return name;
        char target[4096];
        ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
        if (length < 0) return name;
        target[length] = 0;
        name = target[0] == '/' ? std::string(target) : FolderOf(name) + target;
    }
    *exists = false;
    errno = ELOOP;
    return std::string();
}

// Writes every byte or fails; the test limit stands in for a full disk.
bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        size_t chunk = size;
        if (bytesAllowed >= 0) {
            if (bytesAllowed == 0) {
                errno = ENOSPC;
                return false;
            }
            if (chunk > size_t(bytesAllowed)) chunk = size_t(bytesAllowed);
        }
        ssize_t written = write(fd, bytes, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (bytesAllowed >= 0) bytesAllowed -= written;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// A device or a fifo keeps its identity: its bytes are written where it is.
// A fifo that nobody reads is refused at once instead of waiting for a
// reader for ever; once open, the writes wait as usual.
bool WriteInPlace(const std::string& name, const unsigned char* bytes, size_t size) {
    int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = fcntl(fd, F_GETFL);
    bool ok =
        flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAll(fd, bytes, size);
    int saved = errno;
    if (close(fd) != 0 && ok) return false;
    errno = saved;
    return ok;
}

// Creates a fresh temporary file beside the target; its name goes to *temporary.
// The name is hidden and begins with the target's (shortened, so that a
// long name still leaves room), so that one left by a crash is recognised.
int CreateTemporary(const std::string& target, std::string* temporary) {
    std::string folder = FolderOf(target);
    std::string base = target.substr(folder.size(), 64);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        snprintf(suffix, sizeof suffix, ".tmp%ld-%u", long(getpid()), temporaryCounter++);
        *temporary = folder + "." + base + suffix;
        int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the bytes to a fresh temporary file beside the target, flushed to
// the disk and closed; on failure the temporary file is gone again and errno
// tells why. With a mode, the file gets those permissions.
bool WriteTemporary(const std::string& target, const unsigned char* bytes, size_t size,
                    const mode_t* mode, std::string* temporary) {
    int fd = CreateTemporary(target, temporary);
    if (fd < 0) return false;
    // A failure to set the permissions leaves those of a new file.
    if (mode) (void)fchmod(fd, *mode);
    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temporary->c_str());
        errno = saved;
    }
    return ok;
}

// Makes the rename itself last through a crash. The new contents are already
// on the disk under one name or the other, so a failure here loses nothing.
void SyncFolder(const std::string& target) {
    std::string folder = FolderOf(target);
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

void SetFileWriteLimit(long bytes) { bytesAllowed = bytes; }

bool WriteFileAtomically(const char* path, const void* bytes, size_t size) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    struct stat info = {};
    bool exists = false;
    std::string target = FollowLinks(path, &info, &exists);
    // Replacing the last link of a loop would turn a link into a file.
    if (target.empty()) return false;
    if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(target, data, size);
    // A link whose text names nothing although the system reaches something
    // through it (/dev/stdout into a pipe: "pipe:[...]") is written through.
    struct stat reached;
    if (!exists && target != path && stat(path, &reached) == 0 && !S_ISREG(reached.st_mode))
        return WriteInPlace(path, data, size);
    // A file the user made read-only stays as it is, as it would if it were
    // opened for writing.
    if (exists && access(target.c_str(), W_OK) != 0) return false;

    // The replacement keeps the permissions of the file it replaces.
    mode_t mode = info.st_mode & 07777;
    std::string temporary;
    if (!WriteTemporary(target, data, size, exists ? &mode : nullptr, &temporary)) return false;
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    SyncFolder(target);
    return true;
}

bool CreateNewFile(const char* path, const void* bytes, size_t size) {
    std::string target = path;
    std::string temporary;
    if (!WriteTemporary(target, static_cast<const unsigned char*>(bytes), size, nullptr,
                        &temporary))
        return false;
    // A hard link never replaces a name that exists, so the file appears
    // whole under its name or not at all.
    bool ok = link(temporary.c_str(), target.c_str()) == 0;
    int saved = errno;
    unlink(temporary.c_str());
    if (!ok) {
        errno = saved;
        return false;
    }
    SyncFolder(target);
    return true;
}
