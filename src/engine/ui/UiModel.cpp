/*
 * Finds the 3D meshes below a UI object for drawing, and scales and centres the figures put under
 * it to suit the object's rect. Both jobs walk the object tree downwards and drop an inactive
 * object together with its subtree. LateUpdate runs the fitting, which acts only when the children
 * differ from those in fitted_, because each pass multiplies the scale and position they already
 * have.
 */
#include "engine/ui/UiModel.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

Mat4 LocalMatrix(const Object& o) {
    return glm::translate(Mat4(1), o.LocalPosition()) * glm::mat4_cast(o.LocalRotation()) *
           glm::scale(Mat4(1), o.LocalScale());
}

// The meshes' bounds below `o`, in the frame `toFrame` maps `o`'s parent space into.
void Encapsulate(const Object& o, const Mat4& toFrame, Bounds& b, bool& any) {
    if (!o.ActiveSelf()) return;
    const Mat4 m = toFrame * LocalMatrix(o);
    if (auto* mr = o.GetComponent<MeshRenderer>(); mr && mr->Enabled() && mr->mesh) {
        Bounds mb = mr->mesh->bounds.Transformed(m);
        if (any) {
            b.Encapsulate(mb);
        } else {
            // The first mesh replaces the default box instead of growing it, so the default's
            // extent stays out of the result.
            b = mb;
            any = true;
        }
    }
    for (const Object* c : o.Children()) Encapsulate(*c, m, b, any);
}

void Collect(const Object& o, std::vector<const MeshRenderer*>& out) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    for (const auto& c : o.Components())
        if (auto* mr = ComponentCast<MeshRenderer>(c.get()); mr && mr->Enabled() && mr->mesh)
            out.push_back(mr);
    for (const Object* c : o.Children()) Collect(*c, out);
}

}  // namespace

const FieldList* UiModel::Fields() const {
    static const auto fields = FieldSet<UiModel>().Value("fit", &UiModel::fit).Value("fill", &UiModel::fill);
    return &fields;
}

void UiModel::Meshes(std::vector<const MeshRenderer*>& out) const {
    Collect(GetObject(), out);
}

void UiModel::LateUpdate() {
    if (fit) Fit();
}

void UiModel::Fit() {
    const Object& self = GetObject();
    std::vector<Ref<Object>> now;
    for (Object* c : self.Children())
        if (!c->IsDestroyed()) now.emplace_back(c);
    auto same = [](const std::vector<Ref<Object>>& a, const std::vector<Ref<Object>>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Ref<Object>& x, const Ref<Object>& y) { return x.Get() == y.Get(); });
    };
    if (same(now, fitted_)) return;
    // Recorded before measuring, so children without a mesh are not measured again until the list
    // of children changes.
    fitted_ = now;
    Bounds b;
    bool any = false;
    for (const auto& c : now) Encapsulate(*c.Get(), Mat4(1), b, any);
    if (!any) return;
    const Vec3 size = b.Size();
    const auto* rt = self.GetComponent<RectTransform>();
    const RectF rect = rt ? rt->Rect() : RectF{-50, -50, 100, 100};
    const float sx = size.x > 1e-6f ? rect.width / size.x : 1e30f;
    const float sy = size.y > 1e-6f ? rect.height / size.y : 1e30f;
    // In a 100 by 100 rect, a figure 2 wide and 4 high gives 50 and 25; the smaller times a fill
    // of 0.9 is 22.5, so it stands 90 high.
    float s = std::min(sx, sy) * std::clamp(fill, 0.f, 1.f);
    if (!(s < 1e29f)) s = 1;
    // Scaling about the parent's origin puts the box's centre at b.Center() * s; the shift carries
    // it to the rect's centre at depth 0.
    const Vec3 shift = Vec3(rect.Center(), 0) - b.Center() * s;
    for (const auto& ref : now) {
        Object* c = ref.Get();
        c->SetLocalScale(c->LocalScale() * s);
        c->SetLocalPosition(c->LocalPosition() * s + shift);
    }
}

}  // namespace engine
