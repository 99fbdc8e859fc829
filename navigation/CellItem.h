#pragma once
// One entry of the content list: its picture and name; a tap navigates to it when the phone is
// located (or in desktop test mode), else asks the user to scan first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/ItemData.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace pel {

class CellItem : public Behaviour<CellItem> {
 public:
  Ref<Button> CoverImageButton;
  Ref<RawImage> coverImage;
  Ref<Text> targetName;
  Ref<GameObject> targetObj;
  std::shared_ptr<Texture> defaultTex;
  std::string targetObjName;
  std::string serverImageUrl;
  std::optional<ItemData> _data;

  /// Shows `data`, or an empty slot that ignores taps for none.
  void SetData(const ItemData* data);
  void SetServerImageUrl(const std::string& url);
  void SetShowTex(const std::string& url);
  void OnClick();

  void OnEnable() override;
  void OnDisable() override;
  /// A copy finds its own parts.
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CellItem>(); }

 private:
  void Bind();
  bool bound_ = false;
  /// Counts picture requests: a late picture for an earlier entry is dropped.
  uint64_t load_ = 0;
};

}  // namespace pel
