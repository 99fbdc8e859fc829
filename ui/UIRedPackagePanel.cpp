/*
 * Takes one red packet from closed to opened. Show stores the scene id and coupons and rearms the
 * claim; a tap swaps the closed packet for the opened one and requests the coupons; each result in
 * the reply then sets the text, is reported and clears the activity from the screen. Init has to
 * run first, since it finds the parts and connects the buttons. The replies come back through
 * callbacks that hold a Ref and test it before touching the panel.
 */
#include "ui/UIRedPackagePanel.h"

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameController.h"
#include "props/GrantResults.h"
#include "ui/UIChildren.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

// A missing child gives an empty Ref, which the callers test before use.
Ref<GameObject> Child(Transform& t, int index) {
  Transform* child = t.GetChild(index);
  return Ref<GameObject>(child ? child->gameObject() : nullptr);
}

void SetActive(GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

void Play(GameObject* object, const char* state) {
  if (Animator* animator = object ? object->GetComponent<Animator>() : nullptr) animator->Play(state);
}

}  // namespace

void UIRedPackagePanel::Init() {
  UIPanelBase::Init();
  m_redPackage1 = Child(transform(), 0);
  m_redPackage2 = Child(transform(), 1);
  if (GameObject* opened = m_redPackage2.Get()) {
    Ref<GameObject> text = Child(opened->transform(), 0);
    m_redPackageText = text ? text->GetComponent<Text>() : nullptr;
    m_btnUse = FindInDescendants<Button>(opened->transform(), "BtnUse");
  }
  m_btnPackage = m_redPackage1 ? m_redPackage1->GetComponent<Button>() : nullptr;
  m_BtnExit = FindInDescendants<Button>(transform(), "BtnExit");
  Ref<UIRedPackagePanel> self(this);
  if (Button* packet = m_btnPackage.Get()) packet->onClick.AddListener([self] {
    if (self) self->RedPackageClick();
  });
  // Both buttons only close the panel: the coupons were already requested when the packet was
  // tapped.
  for (Button* exit : {m_btnUse.Get(), m_BtnExit.Get()}) {
    if (exit) exit->onClick.AddListener([self] {
      if (self) self->OnBtnExitClick();
    });
  }
}

void UIRedPackagePanel::Show(int sceneId, const std::vector<int>& coupons) {
  UIPanelBase::Show(0, {});
  m_sceneId = sceneId;
  m_coupons = coupons;
  m_claimed = false;
  Play(m_redPackage1.Get(), "Show");
  SetActive(m_redPackage1.Get(), true);
}

void UIRedPackagePanel::RedPackageClick() {
  // Sets the flag and reads its old value in one step, so further taps return here until the next
  // Show clears it, even if the request brought no answer.
  if (std::exchange(m_claimed, true)) return;
  SetActive(m_btnUse ? m_btnUse->gameObject() : nullptr, true);
  Play(m_redPackage1.Get(), "Open");
  SetActive(m_redPackage1.Get(), false);
  SetActive(m_redPackage2.Get(), true);
  Ref<UIRedPackagePanel> self(this);
  NetWorkManager::Instance()->GainCoupon(m_sceneId, m_coupons, [self](const std::optional<GainCoupon>& answer) {
    if (self && answer) self->ShowResults(answer->gainResultList);
  });
}

void UIRedPackagePanel::ShowResults(const std::vector<GainResultListItem>& results) {
  for (const GainResultListItem& result : results) {
    const int id = result.couponId;
    // Example: result A with an unknown name gets serial 1, result B gets 2 and writes its text;
    // when A's name arrives, 1 no longer equals 2 and B's text stays.
    const int serial = ++m_textSerial;
    if (result.gainResult == "success") {
      Debug::LogError("领券成功：" + std::to_string(id));
      GameMgr* game = GameMgr::Instance();
      // Without a GameMgr the iterator is a mere placeholder; the test of `game` below
      // short-circuits before it is compared.
      auto known = game ? game->couponDic.find(id) : std::map<int, Coupon>::iterator{};
      if (game && known != game->couponDic.end()) {
        if (m_redPackageText) m_redPackageText->text = known->second.couponName;
        GrantResults::Report(kPanelName, {result}, known->second.couponName);
      } else {
        Ref<UIRedPackagePanel> self(this);
        NetWorkManager::Instance()->QueryCouponInfo(id, [self, id, result, serial](const std::optional<Coupon>& coupon) {
          if (!coupon) return;
          // The name is cached and reported even when the panel is gone; emplace keeps an entry
          // that another reply stored first.
          if (GameMgr* later = GameMgr::Instance()) later->couponDic.emplace(id, *coupon);
          GrantResults::Report(kPanelName, {result}, coupon->couponName);
          // A name arriving late must not cover a later result's text.
          if (self && self->m_redPackageText && self->m_textSerial == serial) self->m_redPackageText->text = coupon->couponName;
        });
      }
    } else {
      if (m_redPackageText) m_redPackageText->text = kExhaustedText;
      Debug::LogError("领券失败:" + std::to_string(id));
      GrantResults::Report(kPanelName, {result}, kExhaustedText);
    }
    StartRoutine(ShowText());
    UIPanelMgr* panels = UIPanelMgr::Instance();
    if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr) main->SetBtnActivityState(false);
    ActivityMgr* activity = ActivityMgr::Instance();
    MiniGameController* controller = activity ? activity->m_ActivityController.Get() : nullptr;
    // Switches off the parent of the controller's object, so everything else under that parent
    // disappears too.
    if (Transform* root = controller ? controller->transform().parent() : nullptr) root->gameObject()->SetActive(false);
  }
}

Routine UIRedPackagePanel::ShowText() {
  co_await WaitSeconds{0.6};
  if (m_redPackageText) m_redPackageText->gameObject()->SetActive(true);
}

// The parts are switched off within this call, whatever waitTime is. Hiding the use button here
// matters for the next show, where it has to stay away until the packet is tapped.
void UIRedPackagePanel::Hide(float waitTime, std::function<void()> action) {
  UIPanelBase::Hide(waitTime, std::move(action));
  SetActive(m_btnUse ? m_btnUse->gameObject() : nullptr, false);
  SetActive(m_redPackage1.Get(), false);
  SetActive(m_redPackage2.Get(), false);
  gameObject()->SetActive(false);
}

}  // namespace pel
