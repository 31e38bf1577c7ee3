#include "screens/UIMission.h"

#include <ctime>

#include "core/Functions.h"
#include "core/GameClock.h"
#include "core/GameManager.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "screens/UI.h"

using namespace engine;

UIMission::UIMission() {
    Bind("OnClickClose", &UIMission::OnClickClose);
}

const FieldList* UIMission::Fields() const {
    static const auto fields =
        FieldSet<UIMission>().Path("lblTime", &UIMission::lblTime).Path("btnClose", &UIMission::btnClose);
    return &fields;
}

void UIMission::Awake() {
    screens::LocaliseLabels(GetObject());
}

void UIMission::Start() {
    if (GameManager* gm = GameManager::Instance) screens::SetRecordBool(gm->tip, "NewMission", false);
    // A bare screen (its template missing) has no close button: it goes back by itself, a moment
    // later so that the screen it replaced has gone.
    if (!btnClose.Get()) Invoke("OnClickClose", 0.1);
}

int UIMission::SecondsLeftToday(int64_t unixSeconds) {
    const std::time_t now = std::time_t(unixSeconds);
    std::tm day{};
    localtime_r(&now, &day);
    day.tm_hour = 23;
    day.tm_min = 59;
    day.tm_sec = 59;
    day.tm_isdst = -1;  // the end of a day that changes to or from summer time is found all the same
    const int64_t left = int64_t(std::mktime(&day)) - unixSeconds;
    return left < 0 ? 0 : int(left);
}

void UIMission::Update() {
    if (Label* l = lblTime.Get()) {
        const std::string t = Functions::Second2Hour(float(SecondsLeftToday(GameClock::Now())));
        if (l->text != t) l->text = t;
    }
    World& w = GetWorld();
    if (screens::BackPressed(w) || screens::MainPressed(w)) OnClickClose();
}

void UIMission::OnClickClose() {
    if (closed_ || !once_.Take(GetTime().frameCount)) return;
    GameManager* gm = GameManager::Instance;
    UI* ui = gm ? gm->ui.Get() : nullptr;
    if (!ui) return;
    closed_ = true;
    ui->ShowStart();
}

TemplatePtr UIMission::Template() {
    return screens::LoadScreen("UIMission", [](Object& root) { root.AddComponent<UIMission>(); });
}
