// The wx-free rules of the card editor and the card batch: text checks, results, steps and keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/card_batch.h"
#include "dialogs/card_editor.h"
#include "dialogs/dialog_input.h"

namespace brelin::test {
namespace {

// One pair of texts with the problem expected for it; no value means that the pair is accepted.
// The name appears in the failure message.
struct CardTextCase {
  const char* name;
  std::string prompt;
  std::string response;
  std::optional<CardTextProblem> expected;
};

TEST(CardTextCheck, NamesTheFirstBlankSide) {
  // The prompt is looked at before the response, so with both blank only the prompt is named and
  // the user is sent to one field at a time. A single visible character is enough to pass: "\n\n a
  // \n" is accepted with its blank lines.
  const std::vector<CardTextCase> cases = {
      {"both filled", "a", "b", std::nullopt},
      {"spaces and line breaks count as blank", " \n\t\r\n ", "b",
       CardTextProblem{CardField::Prompt, "Prompt required."}},
      {"both blank names the prompt only", "", "", CardTextProblem{CardField::Prompt, "Prompt required."}},
      {"blank response", "a", "  \n", CardTextProblem{CardField::Response, "Response required."}},
      {"blank lines around text pass", "\n\n a \n", "\n b\n\n", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(check_card_texts(Language::English, row.prompt, row.response), row.expected) << row.name;
  }
  EXPECT_EQ(check_card_texts(Language::Galician, "a", ""),
            (CardTextProblem{CardField::Response, "A resposta é obrigatoria."}));
}

// The deck file could not hold such a card, so the dialogs refuse it while the typed text is still there.
TEST(CardTextCheck, RefusesALineTheDeckFileReserves) {
  // Builds the expected English refusal for the prompt side. The message quotes the offending
  // line, so the caller passes the same line that it put into the text.
  const auto prompt_problem = [](std::string line) {
    return CardTextProblem{CardField::Prompt,
                           "The prompt holds the line \"" + line +
                               "\", which the deck file keeps for itself. Change that line."};
  };
  // The texts are compared line by line: "a\n---\nb" is refused for its second line alone. A mark
  // matters only when it makes up the entire line, so "a --- b" passes, and so do near misses such
  // as "====" and "-- -". An empty prompt is named first whatever the response holds.
  const std::vector<CardTextCase> cases = {
      {"separator line", "a\n---\nb", "r", prompt_problem("---")},
      {"terminator with an id", "=12=", "r", prompt_problem("=12=")},
      {"response side", "p", "x\n=i=",
       CardTextProblem{CardField::Response,
                       "The response holds the line \"=i=\", which the deck file keeps for "
                       "itself. Change that line."}},
      {"a blank side is named first", "", "===", CardTextProblem{CardField::Prompt, "Prompt required."}},
      {"text around the marks is fine", "a --- b", "====\n-- -", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(check_card_texts(Language::English, row.prompt, row.response), row.expected) << row.name;
  }
  // The whole sentence is translated, including the quotation marks around the line.
  EXPECT_EQ(
      check_card_texts(Language::Spanish, "---", "r")->status,
      "El enunciado contiene la línea «---», que el archivo del mazo reserva para sí. Cambia esa línea.");
  // The editor's result goes through the same check, so a reserved line yields no card here
  // either.
  EXPECT_EQ(card_editor_result({}, "---", "r", false), std::nullopt);
}

TEST(EnterKey, AcceptsEveryFormOfEnterOnly) {
  struct Row {
    int unicode;
    int key_code;
    bool enter;
  };
  // Either number is enough on its own: 10 or 13 counts as Enter whether it arrives as the
  // character or as the key code. The key code 370 counts as well, while its neighbours 371 and
  // 372 do not, so the match must stay exact and not become a range.
  for (const Row row :
       {Row{10, 0, true}, Row{13, 0, true}, Row{0, 10, true}, Row{0, 13, true}, Row{0, 370, true},
        Row{0, 372, false}, Row{'a', 'A', false}, Row{9, 9, false}, Row{0, 371, false}}) {
    EXPECT_EQ(is_enter_key({row.unicode, row.key_code}), row.enter) << row.unicode << " " << row.key_code;
  }
}

TEST(CardEditor, TextsFollowTheLanguageAndWhetherACardIsEdited) {
  const CardEditorTexts new_card = card_editor_texts({Language::English, std::nullopt});
  EXPECT_EQ(new_card.title, "Card Editor");
  EXPECT_EQ(new_card.status, "New card.");
  EXPECT_EQ(new_card.non_reversible, "Mark as non-reversible");
  EXPECT_EQ(new_card.save, "&Save");
  // The presence of a card switches the status from new to edit; the title is the same in both
  // cases and follows the language only.
  const CardEditorTexts edited = card_editor_texts({Language::Spanish, Datum{7, "p", "r", true}});
  EXPECT_EQ(edited.title, "Editor de cartas");
  EXPECT_EQ(edited.status, "Editar carta.");
  EXPECT_EQ(edited.cancel, "Cancelar");
}

TEST(CardEditor, ResultKeepsTextsAsTypedAndTheMarkOnlyForANewCard) {
  const CardEditorInput new_card{Language::English, std::nullopt};
  EXPECT_EQ(card_editor_result(new_card, "  p \n", "\tr ", true), (CardEditorResult{"  p \n", "\tr ", true}));
  EXPECT_EQ(card_editor_result(new_card, "p", "r", false), (CardEditorResult{"p", "r", false}));
  const CardEditorInput edited{Language::English, Datum{3, "old", "old", true}};
  // The mark is dropped for an edited card. Both the old card and the last argument say true here,
  // yet the result says false.
  EXPECT_EQ(card_editor_result(edited, "p", "r", true), (CardEditorResult{"p", "r", false}));
  // A blank side gives no result, which is how the caller can tell a refused card from a finished
  // one.
  EXPECT_EQ(card_editor_result(new_card, " ", "r", false), std::nullopt);
  EXPECT_EQ(card_editor_result(new_card, "p", "", false), std::nullopt);
}

// A deck of `cards` cards behind the batch's callback, failing with `failure` when set.
struct FakeDeck {
  std::vector<Datum> added;
  std::uint64_t cards = 5;
  std::optional<std::string> failure;

  // The function points back at this deck, so the deck has to outlive the batch that holds it. A
  // failing deck returns before it stores the card or raises the count.
  AddCardToDeck adder() {
    return [this](Datum card) -> Result<std::uint64_t, std::string> {
      if (failure) return fail(*failure);
      added.push_back(std::move(card));
      return ++cards;
    };
  }
};

TEST(CardBatch, AddsTheCardAsTypedAndClearsTheFields) {
  FakeDeck deck;
  CardBatch batch({Language::English, deck.adder()});
  // Nothing has been added yet, so the outcome starts out false and turns true only after a
  // successful add.
  EXPECT_FALSE(batch.outcome().card_added);

  const CardBatchStep step = batch.add("\n prompt ", "response\n");
  // The deck starts at 5 cards and returns the raised count, hence 6 after the first add.
  EXPECT_EQ(step.status, "Card added. 6 cards in deck.");
  EXPECT_FALSE(step.error_text);
  EXPECT_TRUE(step.clear_fields);
  // The focus goes back to the prompt along with the cleared fields, so the next card can be typed
  // at once.
  EXPECT_EQ(step.focus, CardField::Prompt);
  ASSERT_EQ(deck.added.size(), 1u);
  EXPECT_EQ(deck.added[0], (Datum{std::nullopt, "\n prompt ", "response\n", false}));
  EXPECT_TRUE(batch.outcome().card_added);
  // The count is the deck's, not the batch's.
  EXPECT_EQ(batch.add("p2", "r2").status, "Card added. 7 cards in deck.");
}

TEST(CardBatch, BlankSideKeepsTheFieldsAndAddsNothing) {
  FakeDeck deck;
  CardBatch batch({Language::English, deck.adder()});
  // With both sides blank only the prompt is reported, and the focus goes to the field that the
  // status names.
  const CardBatchStep prompt_first = batch.add("   ", "");
  EXPECT_EQ(prompt_first.status, "Prompt required.");
  EXPECT_EQ(prompt_first.focus, CardField::Prompt);
  EXPECT_FALSE(prompt_first.clear_fields);
  const CardBatchStep response = batch.add("p", " \n");
  EXPECT_EQ(response.status, "Response required.");
  EXPECT_EQ(response.focus, CardField::Response);
  // The second line is reserved. A refused text is reported through the status line and leaves the
  // error text unset; the error box is kept for adds that the deck itself turns down.
  const CardBatchStep reserved = batch.add("p", "a\n---");
  EXPECT_EQ(reserved.status,
            "The response holds the line \"---\", which the deck file keeps for itself. Change that line.");
  EXPECT_EQ(reserved.focus, CardField::Response);
  EXPECT_FALSE(reserved.clear_fields);
  EXPECT_EQ(reserved.error_text, std::nullopt);
  EXPECT_TRUE(deck.added.empty());
  // None of the three refused attempts reached the deck, so the outcome is still false.
  EXPECT_FALSE(batch.outcome().card_added);
}

TEST(CardBatch, FailedAddShowsTheErrorAndKeepsEverything) {
  FakeDeck deck{{}, 5, "Card modifications are only allowed before a cycle starts."};
  CardBatch batch({Language::Spanish, deck.adder()});
  const CardBatchStep step = batch.add("p", "r");
  // No status means that the line already on screen stays as it is. The failure is carried by the
  // error title and text instead.
  EXPECT_EQ(step.status, std::nullopt);
  EXPECT_EQ(step.error_title, "No se pudo añadir la carta");
  // The deck's own words are passed on unchanged, so they stay in English under the translated
  // Spanish title.
  EXPECT_EQ(step.error_text, "Card modifications are only allowed before a cycle starts.");
  // The fields are kept because the card was not stored; clearing them would lose what the user
  // typed.
  EXPECT_FALSE(step.clear_fields);
  EXPECT_EQ(step.focus, CardField::Prompt);
  EXPECT_FALSE(batch.outcome().card_added);
}

TEST(CardBatch, TextsAreTranslated) {
  const CardBatchTexts texts = card_batch_texts(Language::Galician);
  EXPECT_EQ(texts.title, "Engadir lote de cartas");
  EXPECT_EQ(texts.status, "Listo para engadir cartas.");
  EXPECT_EQ(texts.add, "&Engadir");
  EXPECT_EQ(texts.close, "Pechar");
}

TEST(CardBatchKeys, PromptAddsOnlyOnCtrlEnter) {
  // The three values are the character, the key code and whether Ctrl is held.
  EXPECT_EQ(batch_prompt_key_action({13, 13, true}), BatchKeyAction::Add);
  EXPECT_EQ(batch_prompt_key_action({0, 370, true}), BatchKeyAction::Add);
  EXPECT_EQ(batch_prompt_key_action({13, 13, false}), BatchKeyAction::Skip);
  // Tab is not taken in the prompt, so it keeps its usual job of moving on to the next field. Only
  // the response gives it another meaning.
  EXPECT_EQ(batch_prompt_key_action({9, 9, false}), BatchKeyAction::Skip);
}

TEST(CardBatchKeys, ResponseTabAddsWhenBothSidesHoldText) {
  struct Row {
    const char* name;
    KeyPress key;
    std::string prompt;
    std::string response;
    BatchKeyAction action;
  };
  // The fourth value is Shift, the only difference between these two keys.
  const KeyPress tab{9, 9, false, false};
  const KeyPress shift_tab{9, 9, false, true};
  // Ctrl+Enter asks for an add even with both sides blank, since the add itself then reports which
  // side is missing. Tab adds only when both sides hold more than spaces and line breaks;
  // otherwise it returns to the prompt. Shift+Tab goes back to the prompt even when both sides are
  // filled, so stepping backwards never adds a card. With Ctrl held, Tab is left alone, as are a
  // plain Enter and ordinary letters.
  const std::vector<Row> rows = {
      {"ctrl+enter", {13, 13, true, false}, "", "", BatchKeyAction::Add},
      {"tab, both filled", tab, "p", "r", BatchKeyAction::Add},
      {"tab, blank prompt", tab, " \n", "r", BatchKeyAction::FocusPrompt},
      {"tab, blank response", tab, "p", "", BatchKeyAction::FocusPrompt},
      {"shift+tab", shift_tab, "p", "r", BatchKeyAction::FocusPrompt},
      {"ctrl+tab", {9, 9, true, false}, "p", "r", BatchKeyAction::Skip},
      {"enter alone", {13, 13, false, false}, "p", "r", BatchKeyAction::Skip},
      {"letter", {'x', 'X', false, false}, "p", "r", BatchKeyAction::Skip},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(batch_response_key_action(row.key, row.prompt, row.response), row.action) << row.name;
  }
}

}  // namespace
}  // namespace brelin::test
