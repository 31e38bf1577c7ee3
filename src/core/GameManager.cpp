#include "core/GameManager.h"

#include "persistence/Database.h"

GameManager::GameManager() = default;
GameManager::~GameManager() = default;
