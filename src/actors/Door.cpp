#include "actors/Door.h"

#include "core/GameManager.h"
#include "engine/scene/Fields.h"

Door::Door() {
    Bind("CheckResult", &Door::CheckResult);
    Bind("OpenEnd", &Door::OpenEnd);
}

void Door::Arrive(int count) {
    if (arrived) return;
    arrived = true;
    collected = count;
    GameManager* gm = GameManager::Instance;
    const bool challenge = gm && gm->isChallenging;
    if (collected >= goal)
        Invoke("CheckResult", 1.2);
    else
        Invoke("CheckResult", challenge ? 4.0 : 3.0);
}

void Door::CheckResult() {
    GameManager* gm = GameManager::Instance;
    if (collected >= goal) {
        passed = true;
        if (engine::Object* bar = GetObject().FindChild("DoorBar")) bar->SetActive(false);  // the gate rises
        Invoke("OpenEnd", 0.5);
    } else {
        failed = true;
        if (gm) gm->GameOver(this);
    }
}

void Door::OpenEnd() {
    if (GameManager* gm = GameManager::Instance) gm->NextStage(this);
}

void Door::Close() {
    closed = true;
    passed = true;
}

const engine::FieldList* Door::Fields() const {
    using F = engine::FieldSet<Door>;
    static const auto fields =
        F().Value("stage", &Door::stage)
            .Value("goal", &Door::goal)
            .Value("noGoal", &Door::noGoal)
            .Value("isChallenge", &Door::isChallenge)
            .Path("lblGoal", &Door::lblGoal)
            .Path("lblWarning", &Door::lblWarning)
            .Path("lyrWarning", &Door::lyrWarning)
            .Path("prtCompleted", &Door::prtCompleted)
            .Path("lyrTray", &Door::lyrTray)
            .Custom("rndShoulders",
                    [](Door& d, const nlohmann::json& v, const engine::FieldReader& r) {
                        if (!v.is_array()) return r.Bad("rndShoulders", "an array of paths");
                        d.rndShoulders.assign(v.size(), {});
                        for (size_t i = 0; i < v.size(); ++i) {
                            if (!v[i].is_string()) return r.Bad("rndShoulders", "an array of paths");
                            F::DeferPath<engine::Object>(
                                r, "rndShoulders", v[i].get<std::string>(), engine::Ref<Door>(&d),
                                [i](Door& s, engine::Object* o) { s.rndShoulders[i] = o; });
                        }
                    })
            .Path("trnBarrier1", &Door::trnBarrier1)
            .Path("trnBarrier2", &Door::trnBarrier2)
            .Path("anim", &Door::anim)
            .Path("cllDoor", &Door::cllDoor)
            .Path("asSuccess", &Door::asSuccess);
    return &fields;
}
