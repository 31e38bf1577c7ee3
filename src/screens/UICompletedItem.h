#pragma once
// One slot of the level progress strip: seven slots show the block of seven levels (1-7, 8-14, ...)
// that holds the level just completed. A slot is ticked once its level is done, carries the bonus mark
// on every fifth level or else the gift mark on every third, and the slot of the level just completed
// bursts with its highlight while its tick pops in.
#include "engine/scene/Component.h"

class GameManager;

class UICompletedItem : public engine::ComponentOf<UICompletedItem> {
  public:
    engine::Ref<engine::Object> goCheck, goGift, goBonus, goSun;
    // The slot, 0 to 6.
    int id = 0;
    GameManager* game = nullptr;

    const char* TypeName() const override { return "UICompletedItem"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;

    // The first level of the block of seven that holds `completed` (levels completed: 1 -> 1, 8 -> 8,
    // 14 -> 8); before any level is completed, the first block.
    static int BlockStart(int completed);
    // The marks of a slot's level `n`: the bonus mark on multiples of 5, else the gift mark on
    // multiples of 3.
    static bool HasBonus(int n) { return n > 0 && n % 5 == 0; }
    static bool HasGift(int n) { return n > 0 && !HasBonus(n) && n % 3 == 0; }
};
