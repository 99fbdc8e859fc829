#pragma once
// Sends the shop's comments across the screen one after another, in random sizes and heights,
// 0.2 to 0.5 s apart, from the right edge; texts that have left the screen are reused. Each
// comment is as wide as its shaped text, on one line (the authored template does not wrap).
#include <random>
#include <string>
#include <vector>

#include "engine/ui/Text.h"

namespace pel {

class UICommentText;

class WordGenerator : public Behaviour<WordGenerator> {
 public:
  static constexpr float kStartX = 1100;
  static constexpr float kStartY = 400;

  /// The first child's text, copied for every comment.
  Ref<Text> m_template;
  /// The comments, shown in order and again from the first.
  std::vector<std::string> str;
  /// Texts ready for reuse.
  std::vector<Ref<Text>> wordPool;

  void Awake() override;
  void OnEnable() override;
  /// Stops sending and hides every text.
  void OnDisable() override;
  /// Takes back a text that has left the screen.
  void Recycle(UICommentText& text);
  /// The width of `comment` at `fontSize`: its shaped width, or characters times size without a font.
  static float CommentWidth(const std::string& comment, int fontSize);
  std::shared_ptr<Component> Clone() const override { return std::make_shared<WordGenerator>(*this); }

 private:
  Routine CreatWord();
  Text* NextText();
  RoutineHandle routine_;
  std::mt19937 random_{17};
};

}  // namespace pel
