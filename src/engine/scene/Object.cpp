/*
 * Keeps the object tree, its activity flags and its transforms consistent. Setters store local
 * values and mark the whole subtree dirty; world matrices and rotations are then rebuilt on
 * demand, parents first, and cached. Changes to the tree, the active flags or the component lists
 * bump the world's hierarchy version. An object sits in exactly one sibling list, its parent's
 * children or the world's roots, and reordering and re-parenting work on that list.
 */
#include "engine/scene/Object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Shared by all objects, so no two transform changes get the same version number.
uint64_t gTransformCounter = 0;
}

Object::~Object() = default;

void Object::Attach(std::unique_ptr<Component> c) {
    // The owner is set before the world registers the component, so registration can already reach
    // its object.
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++world_->hierarchyVersion_;
    world_->Register(raw);
}

void Object::SetParent(Object* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values must be read before the link changes, because they are derived through the old
    // parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    ++world_->hierarchyVersion_;
    parent_ = parent;
    (parent_ ? parent_->children_ : world_->roots_).push_back(this);
    // Without keepWorld the local values stay, and the object moves to wherever they place it
    // under the new parent.
    if (keepWorld) {
        if (parent_) {
            Quat pr = parent_->Rotation();
            Vec3 ps = parent_->LossyScale();
            localRotation_ = glm::inverse(pr) * wr;
            // Divides per axis: world scale 6 under a parent scale of 2 gives local 3. A parent
            // axis near zero would blow up the quotient, so the world value is used as it is.
            for (int i = 0; i < 3; ++i) localScale_[i] = std::abs(ps[i]) > 1e-6f ? ws[i] / ps[i] : ws[i];
            localPosition_ = parent_->InverseTransformPoint(wp);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkTransformDirty();
    UpdateActiveInHierarchy(parent_ ? parent_->ActiveInHierarchy() : true);
}

Object* Object::FindChild(const std::string& childName) const {
    for (Object* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

Object* Object::Find(const std::string& path, bool recursive) const {
    auto slash = path.find('/');
    if (slash == std::string::npos) {
        if (Object* c = FindChild(path)) return c;
        // Direct children were tried first, so they win over deeper matches; after that the search
        // goes depth first, in sibling order.
        if (recursive)
            for (Object* c : children_)
                if (Object* f = c->Find(path, true)) return f;
        return nullptr;
    }
    // With a slash each part must match a direct child, so "Body/Catcher" looks for Catcher only
    // directly under Body, and `recursive` has no effect.
    Object* head = FindChild(path.substr(0, slash));
    return head ? head->Find(path.substr(slash + 1), false) : nullptr;
}

int Object::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return int(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ++world_->hierarchyVersion_;
    // Clamped after the removal, so the index is the final position: in A, B, C, moving A to 1
    // gives B, A, C, and a huge index becomes 2, the end.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    ++world_->hierarchyVersion_;
    UpdateActiveInHierarchy(parent_ ? parent_->ActiveInHierarchy() : true);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object only through this flag, so if it is unchanged the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_->ActivityChanged(this, now);
    // Loops over a copy, so a change to the child list during an update cannot invalidate the
    // iteration.
    for (Object* c : std::vector<Object*>(children_)) c->UpdateActiveInHierarchy(now);
}

bool Object::SendMessage(const std::string& method) {
    bool any = false;
    // Indexing and rereading the size keep the loop valid if a called method adds components;
    // those are visited too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->HasMethod(method)) {
            c->Call(method);
            any = true;
        }
    }
    return any;
}

void Object::MarkTransformDirty() {
    worldDirty_ = true;
    rotationDirty_ = true;
    localVersion_ = ++gTransformCounter;
    // Descends even where the flags are already set, because each descendant's version must change
    // as well.
    for (Object* c : children_) c->MarkTransformDirty();
}

void Object::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkTransformDirty();
}
void Object::SetLocalRotation(const Quat& q) {
    // The matrix conversion assumes a unit quaternion, so rounding drift is removed here.
    localRotation_ = glm::normalize(q);
    MarkTransformDirty();
}
void Object::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkTransformDirty();
}

const Mat4& Object::LocalToWorld() const {
    if (worldDirty_) {
        // Applied right to left: scale, then rotation, then translation, then the parent's matrix,
        // whose own call refreshes any stale ancestor.
        Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
        localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return localToWorld_;
}

Vec3 Object::Position() const {
    return parent_ ? Vec3(LocalToWorld()[3]) : localPosition_;
}

Quat Object::Rotation() const {
    if (!parent_) return localRotation_;
    // Has its own flag, so rotation is composed from quaternions alone and never has to be
    // extracted from a scaled matrix.
    if (rotationDirty_) {
        rotation_ = parent_->Rotation() * localRotation_;
        rotationDirty_ = false;
    }
    return rotation_;
}

Vec3 Object::LossyScale() const {
    // Multiplies axis by axis up the chain, leaving rotations between the levels out of account.
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Object::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Object::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

Vec3 Object::TransformPoint(const Vec3& local) const {
    // The fourth component of 1 makes the translation count, as a point needs and a direction does
    // not.
    return Vec3(LocalToWorld() * Vec4(local, 1));
}

Vec3 Object::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1));
}

}  // namespace engine
