// A global operator new that counts: every form (plain, array, aligned, nothrow) goes through here,
// so the benchmarks can report allocations per frame. Deletes go to free() as the allocations came
// from malloc / aligned_alloc.
#include "AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so it is ready before any static constructor in the program allocates.
// Atomic because threads can allocate at the same time.
std::atomic<uint64_t> gAllocations{0};

void* Allocate(std::size_t size) {
    // Counted once per request, ahead of the loop: a request that ends in bad_alloc still counts,
    // and retries after a handler add nothing.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the loop below would take for running out of memory.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // A handler that returns may have freed memory, so the loop tries again; it ends with a
        // block, with no handler installed, or by the handler throwing.
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    // Raises small alignments to pointer size, so 4 becomes 8 on a 64-bit machine.
    if (a < sizeof(void*)) a = sizeof(void*);
    // aligned_alloc is specified for sizes that are a multiple of the alignment: 100 bytes at 64
    // become 163 / 64 * 64 = 128.
    std::size_t rounded = (size + a - 1) / a * a;
    // A size of 0 rounds to 0, so it takes one whole alignment unit instead.
    if (rounded == 0) rounded = a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace benchalloc {

uint64_t Count() {
    return gAllocations.load(std::memory_order_relaxed);
}

}  // namespace benchalloc

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Allocate reports failure by throwing; an exception leaving this noexcept function would end
    // the program, so it becomes the null that nothrow callers test for.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

// free() needs neither size nor alignment, so the other forms ignore those arguments; null is a
// no-op.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
