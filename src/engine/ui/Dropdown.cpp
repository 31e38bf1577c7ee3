/*
 * Builds the option list anew each time Show opens it and destroys it in Hide. The list and the
 * transparent layer beneath it hang from the root canvas, outside the dropdown's own object, and
 * are tracked through list_ and blocker_; list_ also decides whether the dropdown counts as open.
 * A tapped row closes the list and then goes through SetValue, which clamps the index, rewrites
 * the caption and fires the event if the value changed.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

std::unique_ptr<Component> Dropdown::Clone() const {
    auto copy = std::make_unique<Dropdown>(*this);
    // Both refs came over from the original. Left set, the copy would count as open and its Hide
    // would destroy the original's list.
    copy->list_.Reset();
    copy->blocker_.Reset();
    return copy;
}

void Dropdown::SetValueWithoutNotify(int v) {
    // Empty options are handled first because std::clamp needs an upper bound no lower than the
    // lower one, and size - 1 would be -1. With three options, 7 becomes 2.
    value_ = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    int old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping, so asking for 9 while the last option is already chosen fires
    // nothing.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Label* l = captionText.Get())
        l->text = value_ >= 0 && value_ < int(options.size()) ? options[size_t(value_)] : std::string();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list is not a child of this object, so disabling the dropdown would not take it away.
    Hide();
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Hide() {
    World& w = GetWorld();
    if (Object* l = list_.Get()) w.Destroy(l);
    if (Object* b = blocker_.Get()) w.Destroy(b);
    list_.Reset();
    blocker_.Reset();
}

void Dropdown::Show() {
    if (IsExpanded() || options.empty()) return;
    Canvas* canvas = GetObject().GetComponentInParent<Canvas>();
    while (canvas && !canvas->IsRoot()) canvas = canvas->GetObject().Parent()->GetComponentInParent<Canvas>();
    RectTransform* self = GetObject().GetComponent<RectTransform>();
    if (!canvas || !self) return;
    World& w = GetWorld();
    Object* root = &canvas->GetObject();
    // The listeners capture this ref rather than a bare pointer and look the dropdown up when the
    // tap comes.
    Ref<Dropdown> me(this);

    // A clear full-screen layer under the list: a tap on it closes the list.
    Object* blocker = CreateUiObject(w, "Dropdown Blocker", root);
    blocker->GetComponent<RectTransform>()->SetStretch();
    // Zero alpha makes Image::Emit draw nothing, while Hit tests just the rect, so the layer still
    // takes taps.
    blocker->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    blocker->AddComponent<PointerListener>()->onClick.AddListener([me] {
        if (Dropdown* d = me.Get()) d->Hide();
    });
    blocker_ = blocker;

    // Where the dropdown sits, in the canvas's space.
    Vec3 corners[4];
    self->WorldCorners(corners);
    Vec3 bl = root->InverseTransformPoint(corners[0]), tr = root->InverseTransformPoint(corners[2]);
    float width = std::max(tr.x - bl.x, 120.f);
    int shown = std::min(int(options.size()), std::max(1, maxVisibleItems));
    float height = float(shown) * itemHeight;
    Vec2 canvasSize = canvas->Size();
    // Local y is measured from the canvas centre. On a canvas 1080 high the bottom is -540: a
    // dropdown whose lower edge is at -300 with a 392 high list would reach -692, so the list
    // opens upwards.
    bool below = bl.y - height >= -canvasSize.y / 2;

    Object* list = CreateUiObject(w, "Dropdown List", root);
    auto* lrt = list->GetComponent<RectTransform>();
    lrt->SetFixed({0.5f, 0.5f}, {(bl.x + tr.x) / 2, below ? bl.y : tr.y}, {width, height},
                  {0.5f, below ? 1.f : 0.f});
    auto* bg = list->AddComponent<Image>();
    bg->color = listColor;
    list->AddComponent<RectMask>();
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movement = ScrollRect::Movement::Clamped;
    list_ = list;

    Object* content = CreateUiObject(w, "Content", list);
    auto* crt = content->GetComponent<RectTransform>();
    // Anchors and pivot must be set before SetAnchoredPosition, which computes the local position
    // from them. The content hangs from the view's top edge and takes its width.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, float(options.size()) * itemHeight};
    crt->SetAnchoredPosition({0, 0});
    scroll->content = crt;

    for (size_t i = 0; i < options.size(); ++i) {
        Object* item = CreateUiObject(w, "Item " + std::to_string(i) + ": " + options[i], content);
        auto* irt = item->GetComponent<RectTransform>();
        irt->anchorMin = {0, 1};
        irt->anchorMax = {1, 1};
        irt->pivot = {0.5f, 1};
        irt->sizeDelta = {0, itemHeight};
        // Rows stack downwards from the top: with itemHeight 56, row 3 starts at -168.
        irt->SetAnchoredPosition({0, -float(i) * itemHeight});
        auto* img = item->AddComponent<Image>();
        img->color = int(i) == value_ ? selectedColor : listColor;
        auto* button = item->AddComponent<Button>();
        button->transition = Transition::ColorTint;
        int index = int(i);
        button->onClick.AddListener([me, index] {
            if (Dropdown* d = me.Get()) {
                // Closed before the value is set, so listeners of onValueChanged already find
                // IsExpanded() false.
                d->Hide();
                d->SetValue(index);
            }
        });
        Object* text = CreateUiObject(w, "Label", item);
        text->GetComponent<RectTransform>()->SetStretch(16, 0, 16, 0);
        auto* label = text->AddComponent<Label>();
        label->text = options[i];
        label->fontSize = itemFontSize;
        label->color = itemTextColor;
        label->wrap = false;
        label->alignment = TextAnchor::MiddleLeft;
        if (Label* cap = captionText.Get()) label->font = cap->font;
    }
    // Show the chosen option.
    if (options.size() > size_t(shown))
        scroll->SetNormalizedPosition({0, 1 - float(value_) / float(options.size() - 1)});
}

}  // namespace engine
