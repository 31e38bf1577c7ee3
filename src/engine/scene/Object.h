#pragma once
// Scene objects: a named node with a tag, a layer, an active flag, a transform and components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ComponentCast.h"
#include "engine/scene/Handle.h"

namespace engine {

class World;
class Component;

class Object final : public Handled {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31, read by the physics collision matrix and cameras

    World& GetWorld() const { return *world_; }

    // --- hierarchy ---
    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    // Re-parents; keepWorld keeps the world position/rotation/scale.
    void SetParent(Object* parent, bool keepWorld = true);
    // Direct child by name (destroyed-but-not-yet-removed children still count until the frame ends).
    Object* FindChild(const std::string& childName) const;
    // Descendant by slash path ("Body/Catcher"), or by name anywhere below when the path has no slash
    // and `recursive` is set.
    Object* Find(const std::string& path, bool recursive = false) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }

    // --- activity ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Whether a component of this object hears OnBecameVisible/OnBecameInvisible.
    bool HearsVisibility() const { return visibilityHearers_ != 0; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // --- transform: local values, with world values derived through the parents ---
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEuler() const { return QuatToEuler(localRotation_); }
    void SetLocalEuler(const Vec3& deg) { SetLocalRotation(EulerToQuat(deg)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 Euler() const { return QuatToEuler(Rotation()); }
    void SetEuler(const Vec3& deg) { SetRotation(EulerToQuat(deg)); }
    void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    const Mat4& LocalToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    // Bumped on every transform change of this object or a parent; lets systems skip unchanged objects.
    uint64_t TransformVersion() const { return localVersion_; }

    // --- components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (Object* ch : children_)
            if (includeInactive || ch->ActiveSelf())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Attaches a component made elsewhere (copies of templates).
    Component* AttachComponent(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    // Calls the named method on every component of this object that has it; returns whether any did.
    bool SendMessage(const std::string& method);

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

  private:
    friend class World;
    explicit Object(World* world, std::string n) : name(std::move(n)), world_(world) {}
    void Attach(std::unique_ptr<Component> c);
    void MarkTransformDirty();
    void UpdateActiveInHierarchy(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (Object* ch : children_)
            if (includeInactive || ch->ActiveSelf()) ch->CollectInChildren<T>(out, includeInactive);
    }

    World* world_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool retired_ = false;       // removed: handle released, components gone, memory freed soon
    bool unlinkQueued_ = false;  // a child was retired; this object's child list is compacted once

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 localToWorld_{1};
    mutable bool worldDirty_ = true;
    mutable Quat rotation_{1, 0, 0, 0};  // Rotation(), kept until the transform or a parent's changes
    mutable bool rotationDirty_ = true;
    uint64_t localVersion_ = 0;
    uint32_t visibilityHearers_ = 0;  // components that hear the visibility calls
};

}  // namespace engine
