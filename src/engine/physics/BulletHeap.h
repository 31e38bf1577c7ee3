#pragma once
// Private to src/engine/physics/*.cpp: where Bullet's memory comes from.

namespace engine::physics_detail {

// Sends every allocation Bullet makes from now on to a heap of its own: one reserved address range
// filled in the order Bullet asks, reusing freed blocks by size. Bullet's broadphase tree reorders
// its nodes by comparing their addresses, so with memory shared with the rest of the program (whose
// allocations depend on timing: log lines, pictures drawn on threads) the same run could build a
// different tree and part from itself. With its own heap, the addresses Bullet sees depend only on
// what Bullet did. Call before any physics world exists; later calls do nothing. Blocks Bullet got
// before the call are handed back to the system heap.
void UseOwnBulletHeap();

}  // namespace engine::physics_detail
