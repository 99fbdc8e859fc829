/*
 * Wires two close buttons in Awake and lets Hide deactivate the panel immediately once the base
 * has marked it as not visible.
 */
#include "ui/UITeachPanel.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ui/UIChildren.h"

namespace pel {

void UITeachPanel::Awake() {
  UIPanelBase::Awake();
  m_btnClose1 = WireClose("BtnClose1");
  m_btnClose2 = WireClose("BtnClose2");
}

// Searches only below the first child. A missing button is logged and yields an empty Ref, so the
// other one still gets wired.
Ref<Button> UITeachPanel::WireClose(const char* name) {
  Transform* pages = transform().GetChild(0);
  Button* close = pages ? FindInDescendants<Button>(*pages, name) : nullptr;
  if (!close) {
    Debug::LogError(std::string("UITeachPanel: no button ") + name);
    return {};
  }
  Ref<UITeachPanel> self(this);
  close->onClick.AddListener([self] {
    if (self) self->Hide(0, {});
  });
  return Ref<Button>(close);
}

void UITeachPanel::Hide(float waitTime, std::function<void()> action) {
  UIPanelBase::Hide(waitTime, std::move(action));
  // A hide ignored while the show runs leaves the panel on screen.
  if (!m_visible) gameObject()->SetActive(false);
}

}  // namespace pel
