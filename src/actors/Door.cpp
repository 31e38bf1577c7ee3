#include "actors/Door.h"

#include "core/GameManager.h"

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
