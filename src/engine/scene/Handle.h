#pragma once
// Generational handles: a `Ref<T>` names an object or component and reads as empty once its target
// has been removed, so nothing holds a dangling pointer. Validation is one table lookup.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;
class Component;

// The process-wide table behind every handle. Single-threaded, like the rest of the engine.
class HandleTable {
  public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0;  // 0 never names a live slot
        bool operator==(const Id&) const = default;
    };
    static Id Acquire(void* target);
    static void Release(Id id);
    static void* Resolve(Id id) {
        auto& s = Slots();
        if (id.generation == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }
    static size_t LiveCount();

  private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

// Anything a handle can name carries its id.
class Handled {
  public:
    Handled() : handleId_(HandleTable::Acquire(this)) {}
    Handled(const Handled&) : handleId_(HandleTable::Acquire(this)) {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() { HandleTable::Release(handleId_); }
    HandleTable::Id HandleId() const { return handleId_; }

  protected:
    // Handles to this read as empty from now on, though the target still exists (removal in stages).
    void ReleaseHandle() {
        HandleTable::Release(handleId_);
        handleId_ = {};
    }

  private:
    HandleTable::Id handleId_;
};

// A weak, checked reference. `Get()` is null once the target is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {
        if (target) id_ = static_cast<const Handled*>(target)->HandleId();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return static_cast<T*>(static_cast<Handled*>(HandleTable::Resolve(id_))); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { id_ = {}; }

  private:
    HandleTable::Id id_{};
};

}  // namespace engine
