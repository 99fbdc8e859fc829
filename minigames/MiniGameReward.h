#pragma once
// Grants for won games and the result text of the puzzle and the knife game.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pel {

/// The first result of an answer, when the answer has one.
const GainResultListItem* FirstResult(const std::optional<GainCoupon>& answer);

/// Asks the backend to grant `couponIds` for the prop `sceneId`, then writes each result in turn
/// into `resultText`: a granted coupon's name (queried when unknown), the empty text for a
/// refusal. Each result is reported as shown by `game`. The text is emptied at once and shows
/// this grant's results only: `latest` (the panel's, kept between grants) is replaced, and
/// answers to any earlier grant through it are dropped.
void GrantAndShowResult(const std::string& game, int sceneId, const std::vector<int>& couponIds, Ref<Text> resultText,
                        std::shared_ptr<int>& latest);

}  // namespace pel
