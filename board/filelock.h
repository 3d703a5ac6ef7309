// Advisory locks on files shared by several processes of the program (the
// learning tree, the game number).
//
// The lock (flock) belongs to the open file it was taken through: it ends
// when that descriptor is closed, and when the process ends in any way, a
// kill -9 included, so a lock is never left behind. The program's other
// opens and closes of the same file do not touch it. Every process that
// writes such a file takes the lock first; a reader takes it shared.
#pragma once

#include <cstddef>

// Takes the lock on the open file fd, exclusive or shared, waiting at most
// waitMs milliseconds (0: only if it is free now; -1: as long as it takes).
// False when it was not had: busy is then true when another process holds
// it, false when the system refused the lock (errno tells).
bool LockFile(int fd, bool exclusive, int waitMs, bool* busy = nullptr);

// Opens path (with flags, O_CREAT among them if wanted, mode 0666) and locks
// it as LockFile does, so that the lock is on the file the name names when
// the call returns: a file replaced under the name while the call waited
// (written whole elsewhere and renamed over it) is opened and locked afresh.
// The descriptor, or -1 (busy as for LockFile; errno tells the rest).
int OpenLocked(const char* path, int flags, bool exclusive, int waitMs, bool* busy = nullptr);

// For messages: "process 1234 (zarvell-tool)" for the process that holds a
// lock on the file of fd, or "another process" when the system does not
// tell.
void DescribeLockHolder(int fd, char* text, size_t size);
