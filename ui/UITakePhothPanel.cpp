/*
 * Finds the panel's parts after the base Init; the first RawImage found is the photo, or null
 * without one.
 */
#include "ui/UITakePhothPanel.h"

#include "ui/UIChildren.h"

namespace pel {

void UITakePhothPanel::Init() {
  UIPanelBase::Init();
  auto pictures = gameObject()->GetComponentsInChildren<RawImage>(true);
  m_photo = pictures.empty() ? nullptr : pictures.front();
  m_btnSave = FindInDescendants<Button>(transform(), "BtnSave");
  m_btnClose = FindInDescendants<Button>(transform(), "BtnClose");
}

}  // namespace pel
