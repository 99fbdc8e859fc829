/*
 * Turns a shop's content settings into its component, by way of a plain record, so settings that
 * fail to parse leave the object unchanged.
 */
#include "props/StoreController.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/json/JsonRecord.h"

namespace pel {
namespace {

// Register fills this by position, so the field order must match the list there.
struct StoreSettings {
  std::vector<std::string> comments;
  std::string m_name, url;
  bool m_isJump = false;
  int storeId = -1;
  PEL_RECORD(StoreSettings, comments, m_name, url, m_isJump, storeId)
};

}  // namespace

void StoreController::Register() {
  RegisterComponentType("StoreController", [](GameObject& object, const JsonValue& settings, std::string& error) {
    StoreController* existing = object.GetComponent<StoreController>();
    StoreSettings s;
    // Starting from the present values keeps what the settings omit: a shop with storeId 7 given
    // only "url" still has 7.
    if (existing) s = {existing->comments, existing->m_name, existing->url, existing->m_isJump, existing->storeId};
    error = json_detail::FromValue(settings, s);
    if (!error.empty()) return false;
    StoreController* shop = existing ? existing : object.AddComponent<StoreController>();
    shop->comments = std::move(s.comments);
    shop->m_name = std::move(s.m_name);
    shop->url = std::move(s.url);
    shop->m_isJump = s.m_isJump;
    shop->storeId = s.storeId;
    return true;
  });
}

}  // namespace pel
