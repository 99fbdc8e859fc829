/*
 * Checks the sizes, dates, names and folders the panels work out for themselves, on small
 * hand-built objects without the full UI or a backend. ShownCard builds the shop card for the
 * height tests; the ticket and screenshot checks call static functions with fixed input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"
#include "ui/UIDrawLinePanel.h"
#include "engine/ui/Button.h"
#include "ui/UIMenuButton.h"
#include "ui/UIPhotoButton.h"
#include "ui/UIStoreInfo.h"
#include "ui/UITicket.h"

namespace pel {
namespace {

using PanelsTest = test::WorldTest;

/// A card with the parts UIStoreInfo looks for, its description `desc`, shown and settled.
UIStoreInfo* ShownCard(World& world, const std::string& desc) {
  GameObject* card = GameObject::Create("ShopH5Panel");
  card->AddComponent<RectTransform>();
  // UIStoreInfo looks its parts up by name, so the names and nesting here have to match what it
  // expects, and the tree must stand before Init.
  Transform* content = &GameObject::Create("Content", &card->transform())->transform();
  Transform* view = &GameObject::Create("Scroll View", &GameObject::Create("Desc", content)->transform())->transform();
  GameObject* text = GameObject::Create("DescText", &GameObject::Create("Content", view)->transform());
  text->AddComponent<RectTransform>();
  text->AddComponent<Text>();
  auto* info = card->AddComponent<UIStoreInfo>();
  StoreInfo record;
  record.storeDesc = desc;
  info->Init(record);
  // At most 200 ticks, 4 s of world time, so a card that does not settle cannot hang the test.
  for (int i = 0; i < 200 && info->m_isMove; ++i) world.Tick(0.02);
  return info;
}

TEST_F(PanelsTest, TheUnfoldedCardGrowsByLinesOf28CharactersUpTo850) {
  // 27 characters fit on one line and 56 exactly fill two, which adds 81 to the height. 400 would
  // need 15 lines, so the height stops at 850.
  for (auto [characters, height] : {std::pair{27, 485.5f}, {56, 566.5f}, {400, 850.0f}}) {
    UIStoreInfo* card = ShownCard(world(), std::string(static_cast<size_t>(characters), 'x'));
    EXPECT_NEAR(card->m_rect->sizeDelta.y, 335, 0.05f);
    card->OnBtnShowDescClick();
    for (int i = 0; i < 200 && card->m_isMove; ++i) world().Tick(0.02);
    EXPECT_NEAR(card->m_rect->sizeDelta.y, height, 0.05f) << characters << " characters";
  }
}

TEST_F(PanelsTest, ASlowFrameDoesNotCarryTheCardPastItsTarget) {
  UIStoreInfo* card = ShownCard(world(), "x");
  card->OnBtnShowDescClick();
  // A single step of a whole second has to land on the target height and end the movement, not
  // overshoot.
  world().Tick(1.0);
  EXPECT_NEAR(card->m_rect->sizeDelta.y, 485.5f, 0.05f);
  EXPECT_FALSE(card->m_isMove);
}

TEST(UITicketTest, StampsOf13And10DigitsGiveTheSameDateAndOthersTheSmallest) {
  EXPECT_EQ(UITicket::FormatDate(UITicket::ConvertToDateTime("1735660800000")),
            UITicket::FormatDate(UITicket::ConvertToDateTime("1735660800")));
  // Two failed conversions would also compare equal, so this rules out that both gave the smallest
  // date.
  EXPECT_NE(UITicket::FormatDate(UITicket::ConvertToDateTime("1735660800")), "0001-01-01");
  // Twelve digits, a letter among ten characters, an empty text and ten letters: wrong length or
  // not a number.
  for (const char* bad : {"173566080000", "17356608x0", "", "abcdefghij"}) {
    EXPECT_EQ(UITicket::FormatDate(UITicket::ConvertToDateTime(bad)), "0001-01-01") << bad;
  }
}

TEST_F(PanelsTest, TheAndroidFolderIsCutBeforeAndroidElseThePersistentFolder) {
  ApplicationSettings s;
  s.platform = RuntimePlatform::Android;
  s.persistentDataPath = "/storage/emulated/0/Android/data/app.id/files";
  // The path is cut before "/Android", which leaves "/storage/emulated/0" to hold DCIM. The next
  // path has no such part, so the persistent folder itself is used.
  EXPECT_EQ(UIDrawLinePanel::ScreenshotFolder(Application(s), ""), "/storage/emulated/0/DCIM/ScreenShot/");
  s.persistentDataPath = "/data/user/0/app.id/files";
  EXPECT_EQ(UIDrawLinePanel::ScreenshotFolder(Application(s), ""), "/data/user/0/app.id/files/ScreenShot/");
  s.platform = RuntimePlatform::OSXEditor;
  // On this platform the folder passed in comes back unchanged.
  EXPECT_EQ(UIDrawLinePanel::ScreenshotFolder(Application(s), "kept/"), "kept/");
}

TEST_F(PanelsTest, ScreenshotNamesHaveNoLeadingZerosAndNeverOverwrite) {
  std::tm at{};
  at.tm_mday = 5;
  at.tm_hour = 9;
  at.tm_min = 7;
  at.tm_sec = 3;
  // Day 5, hour 9, minute 7 and second 3 are joined without padding to 5973. Different times can
  // therefore share a name: day 1 hour 12 and day 11 hour 2 both begin with 112.
  EXPECT_EQ(UIDrawLinePanel::ScreenshotName(at), "p_w_picpath5973.png");
  const std::string folder = (dir_ / "shots").string() + "/";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(UIDrawLinePanel::FreePath(folder, "p_w_picpath5973.png"), folder + "p_w_picpath5973.png");
  std::ofstream(folder + "p_w_picpath5973.png") << "a";
  std::ofstream(folder + "p_w_picpath5973-1.png") << "b";
  // The plain name and -1 are taken, so the next free number is 2.
  EXPECT_EQ(UIDrawLinePanel::FreePath(folder, "p_w_picpath5973.png"), folder + "p_w_picpath5973-2.png");
}

TEST_F(PanelsTest, AMenuOfFour100WideButtonsOpensTo430) {
  GameObject* menu = GameObject::Create("Menu");
  menu->AddComponent<RectTransform>();
  GameObject* strip = GameObject::Create("Strip", &menu->transform());
  strip->AddComponent<RectTransform>()->sizeDelta = Vec2(0, 80);
  for (int i = 0; i < 4; ++i) GameObject::Create("Button" + std::to_string(i), &strip->transform());
  auto* button = menu->AddComponent<UIMenuButton>();
  world().Tick(0.02);
  button->OnBtnMenuClick();
  world().Tick(0.02);
  // Four widths of 100 make 400, and the menu adds 30. The strip started at width 0, the same
  // width it folds back to below.
  EXPECT_EQ(strip->GetComponent<RectTransform>()->sizeDelta.x, 430);
  // The photo button on the strip folds the menu it sits in.
  GameObject& photo = *strip->transform().GetChild(0)->gameObject();
  photo.AddComponent<Button>();
  auto* photoButton = photo.AddComponent<UIPhotoButton>();
  world().Tick(0.02);
  photoButton->OnClick();
  world().Tick(0.02);
  EXPECT_EQ(strip->GetComponent<RectTransform>()->sizeDelta.x, 0);
}

}  // namespace
}  // namespace pel
