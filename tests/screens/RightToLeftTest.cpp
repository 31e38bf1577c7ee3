// Screens read right to left (Arabic) are laid out as the mirror of the left-to-right ones, and a
// paging screen keeps its pages apart and its page centred when the window turns.
#include <gtest/gtest.h>

#include <utility>

#include "core/Global.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"
#include "screens/ScreenFixture.h"
#include "screens/ScreenKit.h"
#include "screens/ScrollSanp.h"
#include "screens/UIGame.h"
#include "screens/UIStore.h"
#include "screens/UIStoreItem.h"
#include "screens/UIVip.h"
#include "screens/UIVipItem.h"

using engine::Object;
using engine::RectF;

namespace {

struct RightToLeft : ScreenFixture {
    RightToLeft() : ScreenFixture("rtl") {}
    void Resize(int w, int h) {
        world->Sys<engine::UiSystem>().SetScreenSize(w, h);
        Frames(2);
    }
    template <class C>
    static RectF At(C* c) {
        return screens::PointerRect(engine::Ref<Object>(&c->GetObject()));
    }
    static float Mid(const RectF& r) { return r.x + r.width * 0.5f; }
    static bool Inside(const RectF& r, int w, int h) {
        return r.width > 0 && r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= float(w) + 0.5f &&
               r.y + r.height <= float(h) + 0.5f;
    }
};

// The store in Arabic: a page's first card at the top right, the close button on the right and the
// diamonds on the left, the diamond draw on the right of the video draw, and each card's lock at its
// left corner; in both orientations.
TEST_F(RightToLeft, TheStoreReadsFromTheRightInsideItsPages) {
    world->FindComponent<Language>()->Load("Arabic");
    for (auto [w, h] : {std::pair{600, 1067}, std::pair{600, 338}}) {
        SCOPED_TRACE(w < h ? "portrait" : "landscape");
        Resize(w, h);
        gm->score = 0;
        gm->ui->ShowStore();
        Frames(30);
        auto* s = Screen<UIStore>("UIStore");
        ASSERT_NE(s, nullptr);
        const RectF first = At(s->items[0].Get()), third = At(s->items[2].Get()),
                    fourth = At(s->items[3].Get());
        EXPECT_GT(Mid(first), Mid(third) + first.width);
        EXPECT_NEAR(Mid(first), Mid(fourth), 1);
        EXPECT_LT(first.y, fourth.y);
        const RectF lock = screens::PointerRect(s->items[0]->goLocked);
        if (lock.width > 0) {
            EXPECT_LT(Mid(lock), Mid(first));
        }
        const RectF coin = At(s->btnCoin.Get()), video = At(s->btnRewarded.Get());
        if (w < h) {
            EXPECT_GT(Mid(coin), Mid(video) + coin.width * 0.5f);
        }
        Object* close = s->GetObject().FindChild("btnClose");
        ASSERT_NE(close, nullptr);
        EXPECT_GT(Mid(screens::PointerRect(engine::Ref<Object>(close))), Mid(At(s->rctScore.Get())));
        for (int id = 0; id < 9; ++id) EXPECT_TRUE(Inside(At(s->items[size_t(id)].Get()), w, h)) << id;
        gm->ui->ShowStart();
        Frames(2);
    }
}

// The HUD in Arabic: its menu buttons run from the right (the store first), while the developer bar
// keeps its previous / next level buttons in left-to-right order.
TEST_F(RightToLeft, TheHudMirrorsButTheDeveloperBarKeepsItsOrder) {
    const bool wasDebug = Global::debug;
    Global::debug = true;
    world->FindComponent<Language>()->Load("Arabic");
    gm->ui->ShowStore();
    Frames(2);
    UIGame* hud = gm->ui->ShowStart();
    Frames(2);
    ASSERT_NE(hud, nullptr);
    EXPECT_GT(Mid(screens::PointerRect(hud->btnStore)), Mid(screens::PointerRect(hud->btnVip)));
    Object* bar = hud->lyrDeveloper.Get();
    ASSERT_NE(bar, nullptr);
    Object *prev = bar->FindChild("btnPrevLevel"), *next = bar->FindChild("btnNextLevel");
    ASSERT_TRUE(prev && next);
    EXPECT_LT(Mid(screens::PointerRect(engine::Ref<Object>(prev))),
              Mid(screens::PointerRect(engine::Ref<Object>(next))));
    Global::debug = wasDebug;
}

// Turning the window with the VIP screen open on its third tab: the pages take the new spacing, the
// third page stays in the middle with its choices on screen, and right to left stays right to left.
TEST_F(RightToLeft, TurningTheWindowKeepsTheVipPagerOnItsPage) {
    for (const char* lang : {"English", "Arabic"}) {
        SCOPED_TRACE(lang);
        world->FindComponent<Language>()->Load(lang);
        Resize(600, 1067);
        gm->ui->ShowVip();
        Frames(2);
        auto* vip = Screen<UIVip>("UIVip");
        ASSERT_NE(vip, nullptr);
        vip->OnClickTab(2);
        Frames(120);
        ScrollSanp* pager = vip->scrollSnap.Get();
        ASSERT_NE(pager, nullptr);
        ASSERT_EQ(pager->activePage, 2);
        const int portraitSpacing = pager->pageDistance;
        for (auto [w, h] :
             {std::pair{600, 338}, std::pair{600, 1067}, std::pair{338, 600}, std::pair{1067, 600}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            Resize(w, h);
            Frames(60);
            EXPECT_EQ(pager->activePage, 2);
            const float spacing =
                pager->pages[1]->AnchoredPosition().x - pager->pages[0]->AnchoredPosition().x;
            EXPECT_EQ(pager->pageDistance, int(std::abs(spacing)));
            EXPECT_EQ(spacing < 0, std::string(lang) == "Arabic");
            if (w < h) {
                EXPECT_EQ(pager->pageDistance, portraitSpacing);
            }
            EXPECT_NEAR(pager->pages[2]->GetObject().Position().x, pager->center->GetObject().Position().x,
                        2);
            for (int id = 18; id < 27; ++id)
                EXPECT_TRUE(Inside(At(vip->items[size_t(id)].Get()), w, h)) << id;
            const RectF first = At(vip->items[18].Get()), second = At(vip->items[19].Get());
            EXPECT_EQ(Mid(first) > Mid(second), std::string(lang) == "Arabic");
        }
        gm->ui->ShowStart();
        Frames(2);
    }
}

}  // namespace
