#include "app/GameSession.h"

#include "core/GameManager.h"
#include "engine/scene/World.h"
#include "persistence/Database.h"

namespace app {

GameSession::GameSession() {
    Bind("SaveDb", &GameSession::SaveDb);
}

GameSession::~GameSession() = default;

void GameSession::Awake() {
    game = std::make_shared<GameManager>();
    game->db = std::make_unique<Database>(game.get());
    game->db->LoadPrefs();
    game->db->Load();
    // The quit hook holds a handle, not this component: it saves only while the session exists.
    engine::Ref<GameSession> self(this);
    GetWorld().onQuit.push_back([self] {
        if (GameSession* s = self.Get()) s->SaveDb();
    });
}

void GameSession::Start() {
    SaveDb();
    InvokeRepeating("SaveDb", 3, 3);
}

void GameSession::SaveDb() {
    if (game && game->db) game->db->Save();
}

}  // namespace app
