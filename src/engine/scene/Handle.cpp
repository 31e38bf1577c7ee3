/*
 * Hands out table slots to handle targets and recycles them. Each release advances the slot's
 * generation, so ids given out earlier stop matching even after the slot serves a new target.
 */
#include "engine/scene/Handle.h"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    static std::vector<Slot> slots;
    return slots;
}

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

HandleTable::Id HandleTable::Acquire(void* target) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].target = target;
    return {index, slots[index].generation};
}

void HandleTable::Release(Id id) {
    auto& slots = Slots();
    // A stale or repeated release stops here; otherwise one index could enter the free list twice
    // and be shared by two targets.
    if (id.generation == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    Slot& s = slots[id.index];
    s.target = nullptr;
    // Skips 0 on wrap-around, since that marks an empty id.
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(id.index);
}

size_t HandleTable::LiveCount() {
    return Slots().size() - FreeList().size();
}

}  // namespace engine
