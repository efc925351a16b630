// Counts calls of the global operator new. Tenon already replaces operator new in every
// executable that links it (its out-of-memory stop), so this binary is linked with
// "--wrap" on each form: calls reach the counter first and then Tenon's allocator, unchanged.

#include "allocation_counter.hpp"

#include <cstddef>
#include <new>

namespace {

// Per thread and unlocked, so that counting costs next to nothing beside the allocation; the
// benchmarks allocate on their own thread only.
thread_local std::uint64_t allocations = 0;

void count() { ++allocations; }

}  // namespace

namespace bench {

std::uint64_t allocations_so_far() { return allocations; }

}  // namespace bench

// The linker points every reference to a wrapped symbol at __wrap_<symbol> and makes
// __real_<symbol> the original.
extern "C" {
void* __real__Znwm(std::size_t);
void* __real__Znam(std::size_t);
void* __real__ZnwmRKSt9nothrow_t(std::size_t, const std::nothrow_t&) noexcept;
void* __real__ZnamRKSt9nothrow_t(std::size_t, const std::nothrow_t&) noexcept;
void* __real__ZnwmSt11align_val_t(std::size_t, std::align_val_t);
void* __real__ZnamSt11align_val_t(std::size_t, std::align_val_t);

void* __wrap__Znwm(std::size_t size) {
    count();
    return __real__Znwm(size);
}
void* __wrap__Znam(std::size_t size) {
    count();
    return __real__Znam(size);
}
void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept {
    count();
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}
void* __wrap__ZnamRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept {
    count();
    return __real__ZnamRKSt9nothrow_t(size, tag);
}
void* __wrap__ZnwmSt11align_val_t(std::size_t size, std::align_val_t alignment) {
    count();
    return __real__ZnwmSt11align_val_t(size, alignment);
}
void* __wrap__ZnamSt11align_val_t(std::size_t size, std::align_val_t alignment) {
    count();
    return __real__ZnamSt11align_val_t(size, alignment);
}
}
