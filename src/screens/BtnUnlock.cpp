/*
 * Starts an endless yoyo tween whose target is relative to the scale at Start: a button at 0.8
 * pulses between 0.8 and 0.84.
 */
#include "screens/BtnUnlock.h"

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"

const engine::FieldList* BtnUnlock::Fields() const {
    static const auto fields = engine::FieldSet<BtnUnlock>();
    return &fields;
}

void BtnUnlock::Start() {
    engine::Object& o = GetObject();
    engine::Tweens::Of(GetWorld())
        .Scale(&o, o.LocalScale() * 1.05f, 0.5f)
        .SetLoops(-1, engine::LoopType::Yoyo);
}
