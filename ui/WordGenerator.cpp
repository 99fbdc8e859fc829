/*
 * Sends texts from a list across the screen in an endless coroutine, reusing finished ones through
 * a pool. OnEnable starts the coroutine, which takes a text from NextText, sets it up and pauses;
 * Recycle puts a text back in the pool. A text in the pool is inactive, and the template is never
 * pooled, as it has to stay available for copying.
 */
#include "ui/WordGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextWidth.h"
#include "engine/text/Utf16.h"
#include "ui/UICommentText.h"

namespace pel {

void WordGenerator::Awake() {
  Transform* first = transform().GetChild(0);
  m_template = first ? first->gameObject()->GetComponent<Text>() : nullptr;
  if (Text* text = m_template.Get()) {
    // The template carries the component so that its copies have one too; NextText then points
    // each copy at this generator.
    auto* flying = text->gameObject()->GetComponent<UICommentText>();
    if (!flying) flying = text->gameObject()->AddComponent<UICommentText>();
    flying->generator = Ref<WordGenerator>(this);
  }
}

void WordGenerator::OnEnable() { routine_ = StartRoutine(CreatWord()); }

void WordGenerator::OnDisable() {
  StopRoutine(routine_);
  for (int i = 0; i < transform().childCount(); ++i) transform().GetChild(i)->gameObject()->SetActive(false);
  // The pool is rebuilt from the children, so texts still in flight are included and none is
  // listed twice.
  wordPool.clear();
  for (int i = 0; i < transform().childCount(); ++i) {
    Text* text = transform().GetChild(i)->gameObject()->GetComponent<Text>();
    if (text && text != m_template.Get()) wordPool.emplace_back(text);
  }
}

void WordGenerator::Recycle(UICommentText& flying) {
  GameObject* object = flying.gameObject();
  Text* text = object->GetComponent<Text>();
  // An inactive text is already pooled; adding it again would hand one object to two comments.
  if (!text || text == m_template.Get() || !object->activeSelf()) return;
  object->SetActive(false);
  wordPool.emplace_back(text);
}

Text* WordGenerator::NextText() {
  while (!wordPool.empty()) {
    Ref<Text> pooled = wordPool.front();
    wordPool.erase(wordPool.begin());
    // Pooled texts destroyed in the meantime are dropped, and the search goes on with the next
    // oldest.
    if (pooled) return pooled.Get();
  }
  if (!m_template) return nullptr;
  GameObject* copy = GameObject::Instantiate(*m_template->gameObject(), &transform());
  if (auto* flying = copy->GetComponent<UICommentText>()) flying->generator = Ref<WordGenerator>(this);
  return copy->GetComponent<Text>();
}

float WordGenerator::CommentWidth(const std::string& comment, int fontSize) {
  // Characters times size is too tight for some shaped texts; the shaped width fits each one.
  if (auto shaped = ShapedTextWidth(comment, fontSize)) return *shaped;
  // Four characters at size 20 give 80. The count is in UTF-16 units, so a character outside the
  // basic plane counts twice.
  return static_cast<float>(Utf16Length(comment) * static_cast<size_t>(fontSize));
}

Routine WordGenerator::CreatWord() {
  std::uniform_int_distribution<int> size(15, 49);
  std::uniform_int_distribution<int> height(-140, 79);
  std::uniform_real_distribution<double> pause(0.2, 0.5);
  // With three comments the index runs 0, 1, 2, 0; an empty list ends the routine at once.
  for (size_t i = 0; i < str.size(); i = (i + 1) % str.size()) {
    Text* text = NextText();
    if (!text) co_return;
    text->text = str[i];
    text->fontSize = size(random_);
    if (auto* rect = text->GetComponent<RectTransform>()) {
      // Both bounds are included, so y runs from 400 - 6 * 79 = -74 up to 400 + 6 * 140 = 1240, in
      // steps of 6.
      rect->anchoredPosition = Vec2(kStartX, kStartY - 6.0f * static_cast<float>(height(random_)));
      rect->sizeDelta.x = CommentWidth(str[i], text->fontSize);
    }
    // Activated last, so a reused text does not appear with its old words or position.
    text->gameObject()->SetActive(true);
    co_await WaitSeconds{pause(random_)};
  }
}

}  // namespace pel
