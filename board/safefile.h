// Writing a whole file so that it is never left half-written.
//
// The bytes go to a temporary file in the same folder as the target, every
// write is checked, the temporary file is flushed to the disk and closed,
// and only then renamed over the target. A crash at any moment therefore
// leaves either the old file or the new one, and on any failure (a full
// disk, a read-only folder) the old file is untouched and the temporary file
// is removed.
//
// A symbolic link is followed to the file it names: that file is replaced
// (its temporary file beside it) and the link stays a link. A name that
// exists and is not a regular file (a device such as /dev/null, a fifo) is
// never replaced: it is written in place, every write checked.
#pragma once

#include <cstddef>

// Replaces the file's contents with size bytes. False, with errno telling
// why, when anything failed; the file is then as it was before the call
// (a device or fifo written in place may have received part of the bytes).
bool WriteFileAtomically(const char* path, const void* bytes, size_t size);

// Writes a new file that appears whole under its name or not at all, and
// never replaces anything: false with errno EEXIST when the name is taken.
bool CreateNewFile(const char* path, const void* bytes, size_t size);

// Stands in for a full disk in tests: after this many more bytes are
// written, every write fails with ENOSPC; -1 (the default) lifts the limit.
void SetFileWriteLimit(long bytes);
