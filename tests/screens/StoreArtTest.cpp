// The store's item pictures are drawn from the game's models: every item has one, each shows
// something, and no two items of a tab look the same (a recolour that missed would). The hero slots
// past the six figures share one "coming soon" silhouette. The VIP models and themes are drawn the same way.
// A run that shows no picture gets blank pictures of the same sizes, so its screens are laid out alike.
#include <gtest/gtest.h>

#include "core/Global.h"
#include "screens/StoreArt.h"

TEST(StoreArt, EveryItemHasItsOwnPicture) {
    const auto pictures = storeart::Render(64);
    ASSERT_GE(pictures.size(), size_t(Global::StoreItemCount));
    auto soon = [](int id) { return id >= 42 && id <= 44; };
    for (int tab = 0; tab < 6; ++tab)
        for (int a = tab * 9; a < tab * 9 + 9; ++a) {
            SCOPED_TRACE(a);
            const engine::RgbaPicture& p = pictures.at(storeart::ItemSprite(a));
            ASSERT_EQ(p.w, 64);
            int covered = 0;
            for (size_t i = 3; i < p.rgba.size(); i += 4) covered += p.rgba[i] > 128;
            EXPECT_GT(covered, 64 * 64 / 10) << "hardly anything drawn";
            for (int b = tab * 9; b < a; ++b)
                if (!(soon(a) && soon(b))) {
                    EXPECT_NE(p.rgba, pictures.at(storeart::ItemSprite(b)).rgba) << "same as " << b;
                }
        }
}

TEST(StoreArt, TheVipModelsAndThemesArePicturedEachTheirOwn) {
    const auto pictures = storeart::Render(64);
    const std::vector<int> ids = {0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21};
    for (size_t a = 0; a < ids.size(); ++a) {
        SCOPED_TRACE(ids[a]);
        const engine::RgbaPicture& p = pictures.at(storeart::VipSprite(ids[a]));
        int covered = 0;
        for (size_t i = 3; i < p.rgba.size(); i += 4) covered += p.rgba[i] > 128;
        EXPECT_GT(covered, 64 * 64 / 10) << "hardly anything drawn";
        for (size_t b = 0; b < a; ++b)
            EXPECT_NE(p.rgba, pictures.at(storeart::VipSprite(ids[b])).rgba) << ids[b];
    }
}

TEST(StoreArt, ARunThatShowsNoPictureGetsBlankOnesOfTheSameSizes) {
    const auto drawn = storeart::Render(48);
    engine::SpriteAtlas::SetPicturesUnseen(true);
    const auto blank = storeart::Render(48);
    engine::SpriteAtlas::SetPicturesUnseen(false);
    ASSERT_EQ(blank.size(), drawn.size());
    for (const auto& [name, p] : drawn) {
        SCOPED_TRACE(name);
        const engine::RgbaPicture& b = blank.at(name);
        EXPECT_EQ(b.w, p.w);
        EXPECT_EQ(b.h, p.h);
        EXPECT_EQ(b.rgba, std::vector<uint8_t>(p.rgba.size(), 0));
    }
}
