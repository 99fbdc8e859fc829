#pragma once
// Grants for won games and the result text of the puzzle and the knife game.
#include <optional>
#include <vector>

#include "backend/BackendRecords.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pel {

/// A result counts as granted only when the backend says "success".
bool IsGranted(const GainResultListItem& result);
/// The first result of an answer, when the answer has one.
const GainResultListItem* FirstResult(const std::optional<GainCoupon>& answer);

/// The coupon as the controller already knows it, or null.
const Coupon* KnownCoupon(int couponId);

/// Asks the backend to grant `couponIds` for the prop `sceneId`, then writes each result in turn
/// into `resultText`: a granted coupon's name (queried when unknown), the empty text for a
/// refusal.
void GrantAndShowResult(int sceneId, const std::vector<int>& couponIds, Ref<Text> resultText);

}  // namespace pel
