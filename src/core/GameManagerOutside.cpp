// Game manager: its reports to the outside clients and the start of those clients.
#include "core/GameManager.h"
#include "screens/UIGame.h"
#include "services/Services.h"

void GameManager::VipGiftAnim() {
    // Paid at once, so a game closed during the HUD's gift animation keeps the gift (its date is
    // already stored); the animation only shows it.
    SetScore(1000);
    if (UIGame* hud = uiGame.Get()) hud->VipGiftAnim();
}

void GameManager::StartClients() {
    Services::Report("social Init", [] { Services::Social().Init(); });
    Services::Report("attribution Start", [] {
        Services::Attribution().Start(Global::AttributionSdkKey, "production", "verbose");
    });
}

void GameManager::Analytics(const std::function<void(AnalyticsClient&)>& call) {
    Services::Report("analytics", [&] { call(Services::Analytics()); });
}

void GameManager::Social(const std::function<void(SocialClient&)>& call) {
    Services::Report("social", [&] { call(Services::Social()); });
}

void GameManager::Track(int token) {
    if (token < 0 || token >= Global::AttributionTokenCount) return;
    Services::Report("attribution",
                     [token] { Services::Attribution().Track(Global::attributionToken[size_t(token)]); });
}

void GameManager::ReportTransaction(int amount, int finalAmount, const char* source) {
    Analytics([&](AnalyticsClient& a) { a.Transaction("gem", level, amount, finalAmount, source); });
}

std::map<std::string, std::string> GameManager::LevelParams(int lvl) {
    return {{SocialClient::LevelParameter, std::to_string(lvl)}};
}
