// Inputs and doubles that several dialog tests share.
#pragma once

#include <string_view>

#include "dialogs/exam_pages.h"
#include "platform/clipboard.h"

namespace brelin::test {

// A clipboard that refuses every text.
class NoClipboard final : public Clipboard {
 public:
  bool put_text(std::string_view) override { return false; }
};

inline const ExamQuestion kQuestion{"card:1", "perro", "dog"};

// A quiz question on "perro" whose second of four choices is right.
inline QuizQuestion quiz_question() {
  QuizQuestion question;
  question.item_key = "card:1";
  question.prompt = "perro";
  question.response = "dog";
  question.choices = {QuizChoice{"card:2", "cat"}, QuizChoice{"card:1", "dog"}, QuizChoice{"card:3", "cow"},
                      QuizChoice{"card:4", "owl"}};
  question.correct_index = 1;
  return question;
}

}  // namespace brelin::test
