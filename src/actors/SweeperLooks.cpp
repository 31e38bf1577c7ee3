// Sweeper: skins (colours, textures, decorations) and the hero figure riding in the scoop.
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

void Sweeper::SetSkin(int id) {
    std::shared_ptr<engine::Material> chosen = mtrNormal;
    // Undoes the previous skin's colour first, so an id outside the ranges below, such as 8, ends
    // up with this default.
    if (mtrNormal) mtrNormal->color = Global::sweeperColors[9];
    for (auto& b : goBests)
        if (engine::Object* o = b.Get()) o->SetActive(false);
    // Without mtrSkin the choice stays on mtrNormal; an entry past the list keeps the texture
    // already set.
    auto textured = [&](size_t entry) {
        if (!mtrSkin) return;
        if (entry < txtSkins.size()) mtrSkin->mainTexture = txtSkins[entry];
        chosen = mtrSkin;
    };
    if (id >= 0 && id <= 7) {
        textured(size_t(id));
    } else if (id >= 9 && id <= 17) {
        if (mtrNormal) mtrNormal->color = Global::sweeperColors[size_t(id - 9)];
    } else if (id >= 18 && id <= 26) {
        if (size_t(id - 18) < goBests.size())
            if (engine::Object* o = goBests[size_t(id - 18)].Get()) o->SetActive(true);
        // Starts at colour 10, just past the default at 9: id 18 takes 10 and id 26 takes 18.
        if (mtrNormal && size_t(id - 8) < Global::sweeperColors.size())
            mtrNormal->color = Global::sweeperColors[size_t(id - 8)];
        // Id 22 shows its decoration, entry 4, but swaps the coloured material for texture 8.
        if (id == 22) textured(8);
    }
    if (chosen)
        for (auto& r : rndSweeper)
            if (engine::MeshRenderer* m = r.Get()) m->SetMaterial(chosen);
    CreateAnimal();
}

void Sweeper::CreateAnimal() {
    if (!game) game = GameManager::Instance;
    if (engine::Object* old = animal.Get()) {
        old->SetActive(false);
        GetWorld().DestroyImmediate(old);
    }
    // Cleared before the early returns, so a skin without a hero leaves both references empty.
    animal = {};
    animAnimal = {};
    if (!game) return;
    // Skins 36 to 41 map to heroes 0 to 5; the hero follows the game's current skin, not the id
    // given to SetSkin.
    const int h = game->skin - 36;
    if (h < 0 || h > 5 || size_t(h) >= game->heroes.size() || !game->heroes[size_t(h)]) return;
    engine::Object* holder = lyrAnimal.Get();
    engine::Object* figure = game->heroes[size_t(h)]->Instantiate(GetWorld(), holder ? holder : &GetObject());
    if (!figure) return;
    animal = figure;
    if (auto* a = figure->GetComponent<engine::Animator>()) {
        animAnimal = a;
        a->speed = 1.6f;
    }
    // Turns the holder, not the figure; a figure placed directly under the sweeper gets no such
    // turn.
    if (holder) holder->SetLocalEuler({0, -180, 0});
    figure->SetActive(true);
}
