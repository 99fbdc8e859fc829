#pragma once
// The shops the camera finds: each shop's record is fetched from the backend once and kept for
// the scene; a found shop shows its card, a lost one folds it. An answer that comes after its
// shop was lost or another was found is only kept, and no card opens over a mini-game, the
// activity panel or the red packet panel.
#include <map>

#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"

namespace pel {

class StoreController;

class StoreMgr : public Behaviour<StoreMgr> {
 public:
  /// The live manager, or null.
  static StoreMgr* Instance();

  /// The last shop found; none once it is lost.
  Ref<StoreController> currentStore;
  /// Store id to its record, as the backend answered it first.
  std::map<int, StoreInfo> storeInfoDic;

  void Awake() override;
  void OnDestroy() override;

  /// Shows the card of `store`: from the cache, else once the backend answers (the answer is
  /// cached under its own storeId; an entry already there stays).
  void FoundStore(StoreController& store);
  /// A shop object the camera dwelt on; one log line and nothing shown when it carries no
  /// StoreController.
  void FoundStore(GameObject& shop);
  /// Forgets the current shop and folds the card, when the UI root and the store panel exist.
  static void StoreLost();

 private:
  void ShowCard(const StoreInfo& info);
};

}  // namespace pel
