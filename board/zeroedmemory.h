// Memory for large tables that start with every byte zero. It is asked of
// the system already zeroed (fresh pages), so a new table costs no time
// clearing memory it may never fill: the cost of a page is paid when the
// table first writes to it.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "board/fatal.h"

// Every byte zero; nullptr when the system has no memory to give.
void* AllocateZeroed(std::size_t bytes);
// Gives back what AllocateZeroed gave for that many bytes.
void FreeZeroed(void* memory, std::size_t bytes);

template <typename T>
struct ZeroedFree {
    void operator()(T* object) const { FreeZeroed(object, sizeof(T)); }
};
template <typename T>
using ZeroedPointer = std::unique_ptr<T, ZeroedFree<T>>;

// A T whose every byte is zero: only for types that all-zero bytes make a
// valid object of (no constructor to run, nothing to destroy).
template <typename T>
ZeroedPointer<T> MakeZeroedOrFatal(const char* failure) {
    static_assert(std::is_trivially_default_constructible_v<T> &&
                  std::is_trivially_destructible_v<T>);
    void* memory = AllocateZeroed(sizeof(T));
    if (!memory) FatalChessError(failure);
    return ZeroedPointer<T>(static_cast<T*>(memory));
}
