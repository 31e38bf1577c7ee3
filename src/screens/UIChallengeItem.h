#pragma once
// One day of the daily challenges list: its title ("Day 3"), the challenge's name and picture, a lock
// until the day is unlocked and a mark once it has been won. Tapping an unlocked day starts its
// challenge level; a locked one does nothing.
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class UIChallengeItem : public engine::ComponentOf<UIChallengeItem> {
  public:
    engine::Ref<engine::Object> goSelected, goLocked, goImage;
    engine::Ref<engine::Label> lblTitle, lblInfo;
    // The day, 0 to 8 (shown as 1 to 9).
    int id = 0;
    // The latest unlocked day: the one Enter plays, drawn with a highlight.
    bool selected = false;
    engine::Ref<engine::Object> goHighlight;

    UIChallengeItem();
    const char* TypeName() const override { return "UIChallengeItem"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;

    void OnClick();

    bool IsUnlocked() const;
    bool IsCompleted() const;
    // The name key of a day ("Dark Road", ...); empty for an id out of range.
    static const char* NameKey(int id);
};
