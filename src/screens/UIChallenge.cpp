#include "screens/UIChallenge.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/GameManager.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "screens/UI.h"
#include "screens/UIChallengeItem.h"

using namespace engine;

UIChallenge::UIChallenge() {
    Bind("OnClickClose", &UIChallenge::OnClickClose);
}

const FieldList* UIChallenge::Fields() const {
    static const auto fields = FieldSet<UIChallenge>()
                                   .Path("btnClose", &UIChallenge::btnClose)
                                   .Path("trnDays", &UIChallenge::trnDays);
    return &fields;
}

void UIChallenge::ArrangeDays(bool mirrored) {
    // A wide screen lays the nine days out in two rows (five, then four in the middle), a tall one in
    // three rows of three. Read right to left each row starts on the right: the screen's mirror turns
    // the first arrangement, a later one (the window turned) turns itself.
    const auto& ui = GetWorld().Sys<UiSystem>();
    const int cols = ui.ScreenWidth() > ui.ScreenHeight() ? 5 : 3;
    columns_ = cols;
    const int rows = (DayCount + cols - 1) / cols;
    if (Object* days = trnDays.Get())
        for (Object* row : days->Children()) {
            auto* item = row->GetComponent<UIChallengeItem>();
            auto* rt = row->GetComponent<RectTransform>();
            if (!item || !rt || item->id < 0 || item->id >= DayCount) continue;
            const int r = item->id / cols;
            const int c = item->id % cols;
            const float shift = float(cols - std::min(cols, DayCount - r * cols)) / 2.f;
            float left = (float(c) + shift) / float(cols), right = (float(c) + shift + 1.f) / float(cols);
            if (mirrored) std::tie(left, right) = std::pair(1.f - right, 1.f - left);
            rt->anchorMin = {left, 1.f - float(r + 1) / float(rows)};
            rt->anchorMax = {right, 1.f - float(r) / float(rows)};
        }
}

void UIChallenge::Awake() {
    screens::LocaliseLabels(GetObject());
    ArrangeDays(false);
    // The latest unlocked day is today's: it carries the highlight and is what Enter plays.
    UIChallengeItem* latest = nullptr;
    if (Object* days = trnDays.Get())
        for (Object* row : days->Children())
            if (auto* item = row->GetComponent<UIChallengeItem>()) {
                item->selected = false;
                if (item->IsUnlocked() && (!latest || item->id > latest->id)) latest = item;
            }
    if (latest) latest->selected = true;
}

void UIChallenge::Start() {
    if (GameManager* gm = GameManager::Instance) screens::SetRecordBool(gm->tip, "NewChallenge", false);
    // A bare screen (its template missing) has no close button: it goes back by itself, a moment
    // later so that the screen it replaced has gone.
    if (!btnClose.Get()) Invoke("OnClickClose", 0.1);
}

UIChallengeItem* UIChallenge::SelectedItem() const {
    if (Object* days = trnDays.Get())
        for (Object* row : days->Children())
            if (auto* item = row->GetComponent<UIChallengeItem>(); item && item->selected) return item;
    return nullptr;
}

void UIChallenge::Update() {
    World& w = GetWorld();
    if (const auto& ui = w.Sys<UiSystem>(); (ui.ScreenWidth() > ui.ScreenHeight() ? 5 : 3) != columns_)
        ArrangeDays(screens::RightToLeft(w));
    if (screens::BackPressed(w)) {
        OnClickClose();
    } else if (screens::MainPressed(w)) {
        if (UIChallengeItem* day = SelectedItem()) day->OnClick();
    }
}

bool UIChallenge::TakeAction() {
    if (done_ || !once_.Take(GetTime().frameCount)) return false;
    done_ = true;
    return true;
}

void UIChallenge::OnClickClose() {
    GameManager* gm = GameManager::Instance;
    UI* ui = gm ? gm->ui.Get() : nullptr;
    if (!ui || !TakeAction()) return;
    ui->ShowStart();
}

TemplatePtr UIChallenge::Template() {
    return screens::LoadScreen("UIChallenge", [](Object& root) { root.AddComponent<UIChallenge>(); });
}
