#pragma once
// One choice of the VIP items screen: its picture, its background and its selection mark, which
// follows the game every frame (the sweeper model, the level set, the theme or the trail in use).
// A tap selects it; the slots with nothing behind them (level sets 11-17, themes 22-26) are never
// selectable.
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class GameManager;
class UIVip;

class UIVipItem : public engine::ComponentOf<UIVipItem> {
  public:
    engine::Ref<engine::Object> goSelected;
    engine::Ref<engine::Object> goNew;  // "new" sign: on the first visit, on the choices not in use
    engine::Ref<engine::Image> imgSkin, img;
    engine::Ref<UIVip> store;  // the screen, set when it registers the item
    int id = 0;                // VIP item id 0-35, set in the layout
    GameManager* game = nullptr;

    UIVipItem();
    const char* TypeName() const override { return "UIVipItem"; }
    const engine::FieldList* Fields() const override;
    void Start() override;
    void Update() override;

    void OnClick();
    bool CheckSelection() const;

    // Whether item `id` can be selected (it gives something).
    static bool Selectable(int id);
    // Applies the selection of item `id` to the game (its tab's rule), marks it and saves.
    static void Select(GameManager& game, int id);
    // Whether item `id` is the one in use.
    static bool IsSelected(const GameManager& game, int id);
};
