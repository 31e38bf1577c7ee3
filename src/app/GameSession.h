#pragma once
// Keeps the player's progress for the running game: loads the preferences and the save file when
// created, saves at once on the first frame and then every 3 seconds, and once more when the app
// quits cleanly.
#include <memory>

#include "engine/scene/Component.h"

class GameManager;

namespace app {

class GameSession : public engine::ComponentOf<GameSession> {
  public:
    GameSession();
    ~GameSession() override;
    const char* TypeName() const override { return "GameSession"; }
    void Awake() override;
    void Start() override;
    void SaveDb();
    GameManager& Game() { return *game; }

  private:
    std::shared_ptr<GameManager> game;
};

}  // namespace app
