#pragma once
// Heap allocations made through operator new in this benchmark binary (AllocCounter.cpp replaces the
// global operator new with one that counts).
#include <cstdint>

namespace benchalloc {

// Allocations since the program started, from every thread.
uint64_t Count();

}  // namespace benchalloc
