#include "screens/ScrollSanp.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// The component of `obj` that takes "SetTabs" (the owner screen).
Component* Owner(Object* obj) {
    if (!obj) return nullptr;
    for (const auto& c : obj->Components())
        if (c->HasMethod("SetTabs")) return c.get();
    return nullptr;
}

template <class U>
void ReadRefArray(ScrollSanp& s, std::vector<Ref<U>> ScrollSanp::*field, const char* key,
                  const nlohmann::json& v, const FieldReader& r) {
    if (!v.is_array()) return r.Bad(key, "an array of paths");
    (s.*field).assign(v.size(), Ref<U>());
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) {
            r.Bad(key, "an array of paths");
            continue;
        }
        FieldSet<ScrollSanp>::DeferPath<U>(r, key, v[i].get<std::string>(), Ref<ScrollSanp>(&s),
                                           [field, i](ScrollSanp& self, U* target) {
                                               if (i < (self.*field).size()) (self.*field)[i] = target;
                                           });
    }
}

void ReadOwner(ScrollSanp& s, Ref<Component> ScrollSanp::*field, const char* key, const nlohmann::json& v,
               const FieldReader& r) {
    if (!v.is_string()) return r.Bad(key, "a path");
    FieldSet<ScrollSanp>::DeferPath<Object>(r, key, v.get<std::string>(), Ref<ScrollSanp>(&s),
                                            [field](ScrollSanp& self, Object* o) { self.*field = Owner(o); });
}

}  // namespace

ScrollSanp::ScrollSanp() {
    Bind("GoPage", &ScrollSanp::GoPage);
    Bind("OnLeftArrow", &ScrollSanp::OnLeftArrow);
    Bind("OnRightArrow", &ScrollSanp::OnRightArrow);
    Bind("OnBeginDrag", &ScrollSanp::OnBeginDrag);
    Bind("OnEndDrag", &ScrollSanp::OnEndDrag);
}

const FieldList* ScrollSanp::Fields() const {
    static const auto fields =
        FieldSet<ScrollSanp>()
            .Path("scrollPanel", &ScrollSanp::scrollPanel)
            .Custom("pages", [](ScrollSanp& s, const nlohmann::json& v,
                                const FieldReader& r) { ReadRefArray(s, &ScrollSanp::pages, "pages", v, r); })
            .Custom("points",
                    [](ScrollSanp& s, const nlohmann::json& v, const FieldReader& r) {
                        ReadRefArray(s, &ScrollSanp::points, "points", v, r);
                    })
            .Path("leftArrow", &ScrollSanp::leftArrow)
            .Path("rightArrow", &ScrollSanp::rightArrow)
            .Path("center", &ScrollSanp::center)
            .Custom("store", [](ScrollSanp& s, const nlohmann::json& v,
                                const FieldReader& r) { ReadOwner(s, &ScrollSanp::store, "store", v, r); })
            .Custom("vip", [](ScrollSanp& s, const nlohmann::json& v, const FieldReader& r) {
                ReadOwner(s, &ScrollSanp::vip, "vip", v, r);
            });
    return &fields;
}

void ScrollSanp::RemapRefs(const CloneMap& map) {
    for (auto& p : pages) p = map.Map(p);
    for (auto& p : points) p = map.Map(p);
    store = map.Map(store);
    vip = map.Map(vip);
}

void ScrollSanp::Start() {
    isDragging = false;
    isSnaping = false;
    distance.assign(pages.size(), 0.f);
    pageDistance = 0;
    // Pages are turned leftwards here, once every part has taken its place for the screen's shape.
    if (direction_ < 0 && !mirrored_)
        for (Ref<RectTransform>& p : pages)
            if (RectTransform* rt = p.Get()) rt->SetAnchoredX(-std::abs(rt->AnchoredPosition().x));
    mirrored_ = direction_ < 0;
    if (pages.size() >= 2 && pages[0] && pages[1])
        pageDistance = int(std::abs(pages[1]->AnchoredPosition().x - pages[0]->AnchoredPosition().x));
    activePage = 0;
    SetPoint();
}

void ScrollSanp::SetPoint() {
    // Either owner may be gone (a screen closing): a handle to it then reads as empty.
    if (Component* s = store.Get()) s->Call("SetTabs");
    if (Component* v = vip.Get()) v->Call("SetTabs");
}

void ScrollSanp::FindActivePage() {
    const RectTransform* c = center.Get();
    if (!c || pages.empty()) return;
    // Both in world space (screen pixels under the canvas), so the view may sit anywhere on screen.
    const float cx = c->GetObject().Position().x;
    distance.resize(pages.size(), 0.f);
    float m = 1e30f;
    for (size_t i = 0; i < pages.size(); ++i) {
        distance[i] = pages[i] ? std::abs(cx - pages[i]->GetObject().Position().x) : 1e30f;
        m = std::min(m, distance[i]);
    }
    for (size_t i = 0; i < pages.size(); ++i)
        if (std::floor(distance[i]) == std::floor(m)) activePage = int(i);
}

bool ScrollSanp::FollowSpacing() {
    if (pages.size() < 2 || !pages[0] || !pages[1]) return false;
    const int spacing = int(std::abs(pages[1]->AnchoredPosition().x - pages[0]->AnchoredPosition().x));
    if (spacing == pageDistance || spacing <= 0) return false;
    // The pages moved apart or together (the screen turned, and the content may have been put back
    // to its first page): the active page goes straight back to the middle.
    pageDistance = spacing;
    if (RectTransform* panel = scrollPanel.Get())
        panel->SetAnchoredPosition(
            {float(-activePage * pageDistance * direction_), panel->AnchoredPosition().y});
    isSnaping = false;
    return true;
}

void ScrollSanp::Update() {
    // The pages' screen places are last frame's until the layout runs: the active page stays.
    if (FollowSpacing()) return;
    if (!isSnaping) FindActivePage();
    if (!isDragging || isSnaping) SetPage(-activePage * pageDistance * direction_);
}

void ScrollSanp::SetPage(int pos) {
    RectTransform* panel = scrollPanel.Get();
    if (!panel) return;
    Vec2 at = panel->AnchoredPosition();
    if (int(std::floor(at.x)) == pos) return;
    float x = at.x + (float(pos) - at.x) * std::min(1.f, GetTime().deltaTime * EaseRate);
    // The last fraction of a unit lands exactly, so an ease from below ends too.
    if (std::abs(x - float(pos)) < 0.5f) x = float(pos);
    panel->SetAnchoredPosition({x, at.y});
    if (isSnaping && std::abs(int(std::floor(x)) - pos) <= SnapEnd) isSnaping = false;
}

void ScrollSanp::GoPage(int page) {
    // A page the view does not have (a stale tab number) goes to the nearest one it has.
    if (!pages.empty()) page = std::clamp(page, 0, PageCount() - 1);
    if (page == activePage) return;
    activePage = page;
    isSnaping = true;
    SetPoint();
}

void ScrollSanp::OnLeftArrow() {
    const int page = activePage - direction_;
    if (page >= 0 && page < PageCount()) GoPage(page);
}

void ScrollSanp::OnRightArrow() {
    const int page = activePage + direction_;
    if (page >= 0 && page < PageCount()) GoPage(page);
}

void ScrollSanp::Mirror() {
    direction_ = -1;
}

void ScrollSanp::OnBeginDrag() {
    isDragging = true;
}

void ScrollSanp::OnEndDrag() {
    isDragging = false;
    SetPoint();
}
