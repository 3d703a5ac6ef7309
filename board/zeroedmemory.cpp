#include "board/zeroedmemory.h"

#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define ZARVELL_HAVE_MMAP 1
#endif

// Pages mapped afresh are zero by the system's promise. calloc would do
// as well only while the allocator hands out fresh pages for large blocks;
// once it reuses freed memory it clears the whole block first.
void* AllocateZeroed(std::size_t bytes) {
#ifdef ZARVELL_HAVE_MMAP
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
#else
    return std::calloc(1, bytes);
#endif
}

void FreeZeroed(void* memory, std::size_t bytes) {
    if (!memory) return;
#ifdef ZARVELL_HAVE_MMAP
    munmap(memory, bytes);
#else
    (void)bytes;
    std::free(memory);
#endif
}
