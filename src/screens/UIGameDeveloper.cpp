// The HUD's developer tools: the language and level selectors on the developer bar, shown in
// developer mode (`--developer` or a developer device) before a level starts.
#include <algorithm>

#include "core/GameManager.h"
#include "core/Global.h"
#include "core/Logger.h"
#include "core/RemoteValues.h"
#include "engine/scene/World.h"
#include "screens/UIGame.h"

using namespace engine;

std::vector<std::string> UIGame::LevelOptions() {
    std::vector<std::string> out;
    const auto group = [&out](const std::string& prefix, int count) {
        if (!out.empty()) out.emplace_back(LevelSeparator);
        for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
    };
    group("C", 21);
    group("B", 10);
    group("W", 4);
    group("X", 57);
    group("", 57);
    return out;
}

void UIGame::StartDeveloperTools() {
    if (Dropdown* d = dropdownLevel.Get()) {
        d->ClearOptions();
        d->AddOptions(LevelOptions());
    }
    // The stored language is picked without notice; the selector's first notification after the
    // HUD is made is the one this selection stands for, so it is spent here.
    GameManager* gm = Game();
    if (Dropdown* d = dropdown.Get(); d && gm && gm->selectedLang) {
        auto at = std::find(d->options.begin(), d->options.end(), *gm->selectedLang);
        if (at != d->options.end()) d->SetValueWithoutNotify(int(at - d->options.begin()));
    }
    OnSelectLanguage(dropdown.Get() ? dropdown.Get()->Value() : 0);
}

void UIGame::ShowDeveloperTools() {
    if (!Global::debug) return;
    screens::SetActive(lyrDeveloper, true);
    if (Dropdown* d = dropdownLevel.Get()) d->GetObject().SetActive(true);
}

void UIGame::OnSelectLanguage(int change) {
    if (isFirstLangChage) {
        isFirstLangChage = false;
        return;
    }
    Dropdown* d = dropdown.Get();
    GameManager* gm = Game();
    if (!d || !gm || change < 0 || change >= int(d->options.size())) return;
    const std::string& text = d->options[size_t(change)];
    Logger::Log("New Value : " + text);
    gm->selectedLang = text;
    gm->Reset();
}

void UIGame::OnSelectLevel(int change) {
    Dropdown* d = dropdownLevel.Get();
    GameManager* gm = Game();
    if (!d || !gm || change < 0 || change >= int(d->options.size())) return;
    const std::string& text = d->options[size_t(change)];
    // A separator names no level: choosing it changes nothing.
    if (text == LevelSeparator || !gm->remote) return;
    std::vector<std::string>& order = gm->remote->levelOrder;
    if (order.empty())
        order.push_back(text);
    else
        order[0] = text;
    gm->level = 1;
    gm->RestartGame();
    Logger::Log("New Value : " + text);
}
