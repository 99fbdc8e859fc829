#pragma once
// Scripted players of the mini-games. A bot sees only what a player sees (where things are on
// the screen, the pictures the puzzle pieces show, the disc's angle, the counter) and acts only
// through touches. Randomness comes from the engine's seeded source, so a seeded run replays.
#include <memory>
#include <string>

namespace pel {
class World;
}

namespace pel::desktop {

class GameBot {
 public:
  virtual ~GameBot() = default;
  /// Looks at the screen after a frame and puts in the touches for the next.
  virtual void Act(World& world) = 0;
};

/// The bot for the game panel of `gameName` ("红包雨游戏", "拼图游戏", "飞刀游戏") trying to win
/// or, for the knife game, to lose; null for another name.
std::unique_ptr<GameBot> MakeGameBot(const std::string& gameName, bool win);

}  // namespace pel::desktop
