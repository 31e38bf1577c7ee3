// Game manager: where it meets the screens and the outside clients. Until the screen manager and
// the clients are wired in, screens are recorded by name and reports go to the log.
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/Logger.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace {
// Showing a screen sets isPlayable: the home screen and HUD modes make the game playable, the other
// full screens stop it; overlays leave it.
struct ScreenRule {
    const char* show;
    int playable;  // 1 playable, 0 not, -1 unchanged
};
constexpr ScreenRule kScreens[] = {
    {"ShowHome", 1},      {"ShowStart", 1},         {"ShowGame", 1},       {"ShowChallegeStart", 1},
    {"ShowGameOver", 0},  {"ShowLevelComplete", 0}, {"ShowUnlock", 0},     {"ShowChest", 0},
    {"ShowChallenge", 0}, {"ShowAd(true)", -1},     {"ShowAd(false)", -1},
};
}  // namespace

engine::Object* GameManager::ShowScreen(const char* name) {
    for (const ScreenRule& r : kScreens)
        if (std::string(r.show) == name && r.playable >= 0) isPlayable = r.playable == 1;
    shownScreen_ = name;
    engine::LogInfo(std::string("screen: ") + name);
    return nullptr;
}

void GameManager::HideAllScreens() {
    shownScreen_.clear();
}

void GameManager::VipGiftAnim() {
    // The HUD's gift animation pays the diamonds at its end; without it they are paid at once.
    SetScore(1000);
}

void GameManager::StartClients() {
    try {
        engine::LogInfo("attribution: start " + Global::AttributionSdkKey + " (production)");
    } catch (const std::exception& e) {
        engine::LogError(e.what());
    }
}

void GameManager::ReportAnalytics(const std::string& call, const std::string& name, int lvl,
                                  const nlohmann::json& params) {
    try {
        engine::LogInfo("analytics: " + call + (name.empty() ? "" : " " + name) + " level " +
                        std::to_string(lvl) + " " + params.dump());
    } catch (const std::exception& e) {
        engine::LogError(std::string("analytics: ") + e.what());
    }
}

void GameManager::ReportTransaction(int amount, int finalAmount, const char* source) {
    try {
        engine::LogInfo("analytics: Transaction gem level " + std::to_string(level) + " amount " +
                        std::to_string(amount) + " final " + std::to_string(finalAmount) + " source " +
                        source);
    } catch (const std::exception& e) {
        engine::LogError(std::string("analytics: ") + e.what());
    }
}

void GameManager::ReportAttribution(int token) {
    try {
        if (token < 0 || token >= Global::AttributionTokenCount) return;
        engine::LogInfo("attribution: Track " + Global::attributionToken[size_t(token)]);
    } catch (const std::exception& e) {
        engine::LogError(std::string("attribution: ") + e.what());
    }
}

void GameManager::ReportSocial(const std::string& name, const nlohmann::json& params) {
    try {
        engine::LogInfo("social: " + name + " " + params.dump());
    } catch (const std::exception& e) {
        engine::LogError(std::string("social: ") + e.what());
    }
}
