// The process's global allocation functions: a failed allocation writes one line and ends the
// process at once, through the system's fail-fast end. Nothing unwinds, so nothing can run on
// without the memory it asked for.

#include <cstdio>
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

#include "platform/process.hpp"

namespace {

// The one end of every failed request; size is what was asked for, before any rounding.
[[noreturn]] void fail_allocation(std::size_t size) {
    // No allocation on this road: the line is formatted into the stack.
    char line[64];
    int length = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", size);
    // snprintf returns the untruncated length, and the line with a size of up to 20 digits fits in
    // 64 bytes; a negative result writes nothing.
    if (length > 0) std::fwrite(line, 1, static_cast<std::size_t>(length), stderr);
    // The end flushes nothing, and Windows buffers standard error.
    std::fflush(stderr);
    tenon::platform::end_process_at_once();
}

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would read as failure, so zero bytes ask for one and still
    // get a distinct pointer.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) fail_allocation(size);
    return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    auto align = static_cast<std::size_t>(alignment);
    // Alignments below a pointer's size are raised to it: alignment 4 and size 10 become align 8
    // and rounded 16.
    if (align < sizeof(void*)) align = sizeof(void*);
    // aligned_alloc wants a multiple of the alignment.
    std::size_t rounded = (size + align - 1) / align * align;
    // Rounding past the top of size_t wraps to a smaller value; with 64-bit size_t, size SIZE_MAX
    // and align 16 give rounded 0, caught here as a failure.
    if (rounded < size) fail_allocation(size);
#ifdef _WIN32
    // Size 0 rounds to 0 and takes one alignment's worth instead, so the result is still non-null.
    void* memory = _aligned_malloc(rounded == 0 ? align : rounded, align);
#else
    void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
#endif
    if (memory == nullptr) fail_allocation(size);
    return memory;
}

// Memory from _aligned_malloc must go back through _aligned_free; elsewhere aligned_alloc memory
// goes to free.
void release_aligned(void* memory) {
#ifdef _WIN32
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms never return null either: allocate ends the process first.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}

// Unaligned forms came from malloc, so free takes them back; the sized forms ignore the size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
// Every aligned form goes to release_aligned, matching the allocator its new used.
void operator delete(void* memory, std::align_val_t) noexcept { release_aligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release_aligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release_aligned(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release_aligned(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(memory); }
