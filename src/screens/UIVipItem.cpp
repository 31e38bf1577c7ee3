/*
 * Maps the VIP choices onto the game, nine to a tab, with id / 9 choosing the rule. Select clears
 * the tab's marks, applies the choice, marks it and saves. IsSelected reads tabs 0 and 2 from the
 * game's live values and tabs 1 and 3 from the marks, so a sweeper or theme changed elsewhere also
 * shows on the items, which poll it each frame.
 */
#include "screens/UIVipItem.h"

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "screens/ScreenKit.h"
#include "screens/UIVip.h"

using namespace engine;

namespace {

// The marks, at least one per item: an array read from an older or damaged save may be shorter,
// and marks are never written past its end.
nrbf::BoolArray& Marks(GameManager& game) {
    if (!game.vip) game.vip = std::make_shared<std::vector<bool>>();
    if (game.vip->size() < size_t(Global::VipItemCount))
        game.vip->resize(size_t(Global::VipItemCount), false);
    return game.vip;
}

void ClearTab(GameManager& game, int id) {
    // Integer division finds the tab's first id: 13 / 9 * 9 is 9, so marks 9 to 17 are cleared.
    const int first = id / 9 * 9;
    for (int i = first; i < first + 9; ++i) (*Marks(game))[size_t(i)] = false;
}

}  // namespace

UIVipItem::UIVipItem() {
    Bind("OnClick", &UIVipItem::OnClick);
}

const FieldList* UIVipItem::Fields() const {
    static const auto fields = FieldSet<UIVipItem>()
                                   .Value("id", &UIVipItem::id)
                                   .Path("goSelected", &UIVipItem::goSelected)
                                   .Path("goNew", &UIVipItem::goNew)
                                   .Path("imgSkin", &UIVipItem::imgSkin)
                                   .Path("img", &UIVipItem::img);
    return &fields;
}

bool UIVipItem::Selectable(int id) {
    if (id < 0 || id >= Global::VipItemCount) return false;
    if (id >= 11 && id <= 17) return false;  // level sets beyond the default and the VIP ones
    if (id >= 22 && id <= 26) return false;  // themes without VIP road colours
    return true;
}

bool UIVipItem::IsSelected(const GameManager& game, int id) {
    switch (id / 9) {
        case 0:
            // Item 0 is sweeper 0 and items 1 to 8 are sweepers 3 to 10, the same mapping as in
            // Select.
            return game.sweeperId == (id == 0 ? 0 : id + 2);
        case 2:
            return game.levelSkin == (id == 18 ? 0 : id - 10);
        case 1:
        case 3:
            return screens::ArrayBool(game.vip, size_t(id));
        default:
            return false;
    }
}

void UIVipItem::Select(GameManager& game, int id) {
    // Refused before anything is cleared, so the tab keeps its present mark.
    if (!Selectable(id)) return;
    ClearTab(game, id);
    switch (id / 9) {
        case 0:
            game.SetSweeper(id == 0 ? 0 : id + 2);
            break;
        // Marked before the restart, so that RestartGame already finds the choice; the mark after
        // the switch comes only once that call has returned.
        case 1:
            (*Marks(game))[size_t(id)] = true;
            game.RestartGame(true);
            break;
        case 2:
            // Item 19 passes 36 here, and IsSelected looks for levelSkin 9, which is 27 less; item
            // 18 gives 27 and 0. Change both formulas together.
            game.SetLevelSkin(id == 18 ? 27 : id + 17);
            break;
        case 3:
            if (Sweeper* s = game.sweeper.Get()) s->SetEffect(id - 27);
            break;
    }
    (*Marks(game))[size_t(id)] = true;
    // A choice is kept at once, not only at the next periodic save.
    game.SaveDb();
}

void UIVipItem::Start() {
    game = GameManager::Instance;
    screens::SetActive(goSelected, CheckSelection());
}

void UIVipItem::Update() {
    const bool on = CheckSelection();
    if (screens::IsShown(goSelected) != on) screens::SetActive(goSelected, on);
    const UIVip* vip = store.Get();
    const bool fresh = vip && vip->isFirstVisit && !on && Selectable(id);
    if (Object* n = goNew.Get(); n && n->ActiveSelf() != fresh) n->SetActive(fresh);
}

bool UIVipItem::CheckSelection() const {
    return game && IsSelected(*game, id);
}

void UIVipItem::OnClick() {
    UIVip* vip = store.Get();
    // An item the screen never registered has no store and skips the once-per-frame check.
    if (!game || (vip && !vip->TakeAction())) return;
    Select(*game, id);
}
