#pragma once

namespace pel {

/// Makes the panel registry attach the three games to "RedPackageGamePanel", "PuzzleGamePanel"
/// and "KnifeGamePanel".
void RegisterMiniGamePanels();

}  // namespace pel
