/*
 * Draws one store card and passes taps on it to the store. Each frame Refresh reads ownership and
 * the draw cursor from the store and the equipped ids from the game, then sets marks, dimming and
 * tint from them, so a change made elsewhere shows without a call to the card. OnClick equips
 * through the store; ShowWon adds the won look, which Refresh leaves alone.
 */
#include "screens/UIStoreItem.h"

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/UIStore.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

UIStoreItem::UIStoreItem() {
    Bind("OnClick", &UIStoreItem::OnClick);
}

const FieldList* UIStoreItem::Fields() const {
    static const auto fields = FieldSet<UIStoreItem>()
                                   .Path("goSelected", &UIStoreItem::goSelected)
                                   .Path("goLocked", &UIStoreItem::goLocked)
                                   .Path("imgSkin", &UIStoreItem::imgSkin)
                                   .Path("img", &UIStoreItem::img)
                                   .Path("anim", &UIStoreItem::anim)
                                   .Path("confetti", &UIStoreItem::confetti)
                                   .Value("id", &UIStoreItem::id)
                                   .Path("goNew", &UIStoreItem::goNew)
                                   .Path("goSoon", &UIStoreItem::goSoon);
    return &fields;
}

void UIStoreItem::Start() {
    if (!game) game = GameManager::Instance;
    if (ParticleSystem* c = confetti.Get()) c->GetObject().SetActive(false);
    red = {1, 0, 1, 1};
    white = {1, 1, 1, 1};
    const UIStore* s = store.Get();
    if (Image* p = imgSkin.Get(); p && s && id >= 0 && id < Global::StoreItemCount)
        p->SetSprite(s->skins[size_t(id)]);
    SetActive(goNew, false);
    Refresh();
}

void UIStoreItem::Update() {
    Refresh();
}

void UIStoreItem::Refresh() {
    const UIStore* s = store.Get();
    const bool owned = s && s->Owned(id);
    // An item on the unavailable list that is owned all the same counts as owned and shows neither
    // this mark nor the lock.
    const bool soon = UIStore::NeverAvailable(id) && !owned;
    selected = CheckSelection();
    SetActive(goSelected, selected);
    SetActive(goLocked, !owned && !soon);
    SetActive(goSoon, soon);
    // Not owned: the picture is shown dimmed, so owned items stand out.
    if (Image* p = imgSkin.Get()) {
        const Color want = owned ? Color(1, 1, 1, 1) : Color(0.55f, 0.58f, 0.7f, 1);
        if (p->color != want) p->color = want;
    }
    const bool cursor = s && s->randomSelectId == id;
    // Written only when the cursor arrives or leaves, so the card keeps its scene colour until a
    // draw first passes over it.
    if (Image* i = img.Get(); i && cursor != drewCursor_) {
        i->color = cursor ? red : white;
        drewCursor_ = cursor;
    }
}

// Themes (27 to 35) and ball skins (45 to 53) have equipped fields of their own, counted from 0:
// levelSkin 4 marks item 31. The remaining ids compare with skin, so those tabs share one mark
// between them.
bool UIStoreItem::CheckSelection() const {
    if (!game) return false;
    if (id >= 27 && id <= 35) return id == game->levelSkin + 27;
    if (id >= 45 && id <= 53) return id == game->ballSkin + 45;
    return id == game->skin;
}

void UIStoreItem::ShowWon() {
    isNew_ = true;
    SetActive(goNew, true);
    if (Animator* a = anim.Get()) a->SetTrigger("Scale");
    if (ParticleSystem* c = confetti.Get()) {
        c->GetObject().SetActive(true);
        c->Play();
    }
}

void UIStoreItem::OnClick() {
    UIStore* s = store.Get();
    // Taps during a draw are dropped, so the equipped item can't change while the cursor runs.
    if (!s || s->IsClosed() || s->isRandomSelecting) return;
    if (s->Owned(id)) {
        s->Equip(id);
        s->CallAttributionToken(id);
        // Seen: the "new" mark goes once the player has picked the item.
        isNew_ = false;
        SetActive(goNew, false);
    }
    const int level = game ? game->level : 0;
    Params p = Params::New().Set("item_name", std::to_string(id));
    Services::Report("analytics", [&] { Services::Analytics().Event("item_equiped", level, p); });
}
