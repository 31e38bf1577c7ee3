#pragma once
// One store item: its picture, lock and selection marks, the draw cursor's tint, and equipping it.
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class GameManager;
class UIStore;

class UIStoreItem : public engine::ComponentOf<UIStoreItem> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    ObjRef goSelected;                             // selection mark
    ObjRef goLocked;                               // lock icon, while not owned
    engine::Ref<engine::Image> imgSkin;            // the item's picture
    engine::Ref<engine::Image> img;                // card background, tinted under the draw cursor
    engine::Ref<engine::Animator> anim;            // trigger "Scale" when won
    engine::Ref<engine::ParticleSystem> confetti;  // shown when won
    engine::Ref<UIStore> store;
    int id = 0;             // store item id, set in scene data
    bool selected = false;  // mark shown
    engine::Color white{1, 1, 1, 1};
    engine::Color red{1, 0, 1, 1};
    GameManager* game = nullptr;
    // Marks the player has not looked at yet (won in this visit, or never available).
    ObjRef goNew;   // "new": won in this visit, cleared when tapped
    ObjRef goSoon;  // never available: shown instead of the lock

    UIStoreItem();
    const char* TypeName() const override { return "UIStoreItem"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void Update() override;

    void OnClick();
    // Whether this item is the one equipped in its tab.
    bool CheckSelection() const;
    // The draw landed here: the won look (scale punch, confetti, "new").
    void ShowWon();
    bool IsNew() const { return isNew_; }

  private:
    void Refresh();
    bool isNew_ = false;
    bool drewCursor_ = false;
};
