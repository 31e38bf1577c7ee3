#include "screens/BtnUnlock.h"

#include "engine/scene/World.h"
#include "engine/time/Tween.h"

void BtnUnlock::Start() {
    engine::Object& o = GetObject();
    engine::Tweens::Of(GetWorld())
        .Scale(&o, o.LocalScale() * 1.05f, 0.5f)
        .SetLoops(-1, engine::LoopType::Yoyo);
}
