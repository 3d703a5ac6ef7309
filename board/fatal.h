// The one way out for conditions the program cannot recover from.
#pragma once

#include <memory>
#include <new>

// Prints "Fatal chess error: <text>" on standard error and exits with status 1.
[[noreturn]] void FatalChessError(const char* text);

// A new T on the heap (large objects such as boards), or the fatal error
// with the given text when the memory is missing.
template <class T>
std::unique_ptr<T> MakeOrFatal(const char* failure) {
    T* made = new (std::nothrow) T();
    if (!made) FatalChessError(failure);
    return std::unique_ptr<T>(made);
}
