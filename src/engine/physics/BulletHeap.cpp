#include "engine/physics/BulletHeap.h"

#include <sys/mman.h>

#include <LinearMath/btAlignedAllocator.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"

namespace engine::physics_detail {

namespace {

// Blocks are powers of two from 32 bytes, each after a 16-byte header holding its class; larger
// requests than the biggest class, and any once the range is used up, go to the system heap.
constexpr size_t kReserve = size_t(1) << 30;  // address space only: pages are taken as they are touched
constexpr int kMinShift = 5;
constexpr int kClasses = 24;  // up to 256 MiB blocks
constexpr size_t kHeader = 16;

struct Heap {
    std::mutex lock;
    char* base = nullptr;
    size_t used = 0;
    void* free[kClasses] = {};
    bool full = false;

    bool Owns(const void* p) const {
        return base && p >= base && static_cast<const char*>(p) < base + kReserve;
    }
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // never destroyed: Bullet may free blocks during exit
    return *heap;
}

int ClassOf(size_t size) {
    int c = 0;
    while ((size_t(1) << (c + kMinShift)) < size + kHeader) ++c;
    return c;
}

void* Allocate(size_t size) {
    Heap& h = TheHeap();
    const int c = ClassOf(size);
    if (c < kClasses) {
        std::lock_guard<std::mutex> hold(h.lock);
        char* block = nullptr;
        if (h.free[c]) {
            block = static_cast<char*>(h.free[c]);
            h.free[c] = *reinterpret_cast<void**>(block + kHeader);
        } else if (const size_t bytes = size_t(1) << (c + kMinShift); h.used + bytes <= kReserve) {
            block = h.base + h.used;
            h.used += bytes;
        } else if (!h.full) {
            h.full = true;
            LogWarn("physics: Bullet's own heap is used up; further blocks come from the system heap");
        }
        if (block) {
            *reinterpret_cast<int*>(block) = c;
            return block + kHeader;
        }
    }
    return std::malloc(size);
}

void Release(void* p) {
    if (!p) return;
    Heap& h = TheHeap();
    if (!h.Owns(p)) {
        std::free(p);
        return;
    }
    char* block = static_cast<char*>(p) - kHeader;
    const int c = *reinterpret_cast<int*>(block);
    std::lock_guard<std::mutex> hold(h.lock);
    *reinterpret_cast<void**>(p) = h.free[c];
    h.free[c] = block;
}

}  // namespace

void UseOwnBulletHeap() {
#if defined(__SANITIZE_ADDRESS__)
    return;  // the address sanitiser watches Bullet's memory through the system heap
#else
    static const bool once = [] {
        void* range = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) {
            LogWarn("physics: no address range for Bullet's own heap; replays may differ from their runs");
            return false;
        }
        TheHeap().base = static_cast<char*>(range);
        btAlignedAllocSetCustom(&Allocate, &Release);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace engine::physics_detail
