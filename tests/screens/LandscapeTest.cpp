// The menus in a landscape window (960 x 540 pixels): the missions stand side by side as cards, and the
// store's tabs and the challenge days' texts can be drawn at a readable size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "localisation/Language.h"
#include "screens/ScreenFixture.h"
#include "screens/ScreenKit.h"
#include "screens/UIChallenge.h"
#include "screens/UIChallengeItem.h"
#include "screens/UIGDPR.h"
#include "screens/UIMission.h"
#include "screens/UIMissionItem.h"
#include "screens/UIStore.h"

using engine::Object;
using engine::RectF;

namespace {

constexpr int kWidth = 960, kHeight = 540;
// The largest text a label may be drawn at (its auto-size's top) should reach this many pixels.
constexpr float kReadablePixels = 22;

struct Landscape : ScreenFixture {
    Landscape() : ScreenFixture("landscape") {}
    void SetUp() override {
        ScreenFixture::SetUp();
        world->Sys<engine::UiSystem>().SetScreenSize(kWidth, kHeight);
        Frames(2);
    }
    static bool Inside(const RectF& r) {
        return r.width > 0 && r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= kWidth + 0.5f &&
               r.y + r.height <= kHeight + 0.5f;
    }
    // Screen pixels of the label's largest text.
    static float LargestPixels(const engine::Label& l) {
        const RectF onScreen = screens::PointerRect(engine::Ref<Object>(&l.GetObject()));
        const RectF local = l.Rect()->Rect();
        return local.height > 0 ? l.maxSize * onScreen.height / local.height : 0;
    }
};

TEST_F(Landscape, TheMissionsStandSideBySideAsCards) {
    Ui().ShowMission();
    Frames(3);
    auto* up = Screen<UIMission>("UIMission");
    ASSERT_NE(up, nullptr);
    std::vector<RectF> cards;
    std::vector<const UIMissionItem*> rows;
    std::function<void(Object&)> visit = [&](Object& o) {
        if (auto* row = o.GetComponent<UIMissionItem>()) rows.push_back(row);
        for (Object* c : o.Children()) visit(*c);
    };
    visit(up->GetObject());
    ASSERT_EQ(rows.size(), 3u);
    for (const UIMissionItem* row : rows)
        cards.push_back(screens::PointerRect(engine::Ref<Object>(&row->GetObject())));
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Inside(cards[k]));
        EXPECT_GT(cards[k].height, cards[k].width * 0.8f);  // a card, not a stretched row
        EXPECT_NEAR(cards[k].y, cards[0].y, 0.5f);
        if (k > 0) {
            EXPECT_GT(cards[k].x, cards[k - 1].x + cards[k - 1].width);
        }
        // Its title, bar and reward inside it.
        for (const char* part : {"lblTitle", "Bar", "lyrScore"}) {
            Object* p = rows[k]->GetObject().FindChild(part);
            ASSERT_NE(p, nullptr) << part;
            const bool was = p->ActiveSelf();
            p->SetActive(true);
            Frames(1);
            const RectF r = screens::PointerRect(engine::Ref<Object>(p));
            EXPECT_GE(r.x, cards[k].x - 0.5f) << part;
            EXPECT_LE(r.x + r.width, cards[k].x + cards[k].width + 0.5f) << part;
            EXPECT_GE(r.y, cards[k].y - 0.5f) << part;
            EXPECT_LE(r.y + r.height, cards[k].y + cards[k].height + 0.5f) << part;
            p->SetActive(was);
        }
    }
}

TEST_F(Landscape, StoreTabsAndChallengeDayTextsReachAReadableSize) {
    Ui().ShowStore();
    Frames(3);
    auto* store = Screen<UIStore>("UIStore");
    ASSERT_NE(store, nullptr);
    for (size_t t = 0; t < store->imgTab.size(); ++t) {
        Object& tab = store->imgTab[t]->GetObject();
        EXPECT_TRUE(Inside(screens::PointerRect(engine::Ref<Object>(&tab)))) << t;
        ASSERT_FALSE(tab.Children().empty());
        const auto* label = tab.Children()[0]->GetComponent<engine::Label>();
        ASSERT_NE(label, nullptr) << t;
        EXPECT_GE(LargestPixels(*label), kReadablePixels) << t;
    }
    Ui().ShowChallenge();
    Frames(3);
    auto* list = Screen<UIChallenge>("UIChallenge");
    ASSERT_NE(list, nullptr);
    for (Object* o : list->trnDays->Children()) {
        auto* day = o->GetComponent<UIChallengeItem>();
        ASSERT_NE(day, nullptr);
        EXPECT_TRUE(Inside(screens::PointerRect(engine::Ref<Object>(o)))) << day->id;
        EXPECT_GE(LargestPixels(*day->lblTitle), kReadablePixels) << day->id;
        EXPECT_GE(LargestPixels(*day->lblInfo), kReadablePixels) << day->id;
    }
}

}  // namespace

namespace {

// Turning the window with the challenge list or the consent dialog open: the days take the rows of the
// new shape (right to left too), and the consent panel its new form, on screen.
TEST_F(Landscape, TurningTheWindowRelaysTheChallengeDaysAndTheConsentPanel) {
    for (const char* lang : {"English", "Arabic"}) {
        SCOPED_TRACE(lang);
        world->FindComponent<Language>()->Load(lang);
        const bool rtl = std::string(lang) == "Arabic";
        world->Sys<engine::UiSystem>().SetScreenSize(kHeight, kWidth);
        Frames(2);
        Ui().ShowChallenge();
        Frames(3);
        auto* list = Screen<UIChallenge>("UIChallenge");
        ASSERT_NE(list, nullptr);
        const auto at = [&](int id) {
            for (Object* o : list->trnDays->Children())
                if (auto* d = o->GetComponent<UIChallengeItem>(); d && d->id == id)
                    return screens::PointerRect(engine::Ref<Object>(o));
            return RectF{};
        };
        EXPECT_GT(at(3).y, at(2).y + 1);  // three to a row
        world->Sys<engine::UiSystem>().SetScreenSize(kWidth, kHeight);
        Frames(2);
        for (int id = 1; id < 5; ++id) {
            EXPECT_NEAR(at(id).y, at(0).y, 0.5f) << id;  // five to a row
            EXPECT_EQ(at(id).x < at(id - 1).x, rtl) << id;
        }
        for (int id = 0; id < 9; ++id) EXPECT_TRUE(Inside(at(id))) << id;
        world->Sys<engine::UiSystem>().SetScreenSize(kHeight, kWidth);
        Ui().ShowGDPR();
        Frames(30);
        auto* gdpr = Screen<UIGDPR>("UIGDPR");
        ASSERT_NE(gdpr, nullptr);
        world->Sys<engine::UiSystem>().SetScreenSize(kWidth, kHeight);
        Frames(2);
        const RectF panel = screens::PointerRect(gdpr->goPanel);
        EXPECT_TRUE(Inside(panel));
        EXPECT_GT(panel.width, panel.height * 1.5f);
        Ui().ShowStart();
        Frames(2);
    }
}

}  // namespace
