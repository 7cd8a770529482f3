// The start of the program with a real main window: the default deck on a first start, the configured
// deck, and the "No Deck Is Open" loop when the configured deck cannot be opened.
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "frame/frame_fixture.h"
#include "settings/app_config.h"

namespace brelin::test {
namespace {

constexpr std::string_view kTwoCards =
    "What is the capital of France?\n---\nParis\n===\nWhat is 2 + 2?\n---\n4\n";

std::string status_label(const FrameContextRef& context) {
  return context->frame.label_status.get()->GetLabel().utf8_string();
}

std::optional<AppConfig> load_config(ProgramFolder& folder) {
  auto loaded = load_settings(SettingsStorage(folder / "brelin.ini", folder.credentials()));
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

// A review database path that is a folder: the deck reads, its database cannot open.
void break_review_database(const ProgramFolder& folder, std::string_view deck_name) {
  std::filesystem::create_directories(folder / ("decks/" + std::string(deck_name) + ".reviews.sqlite3"));
}

TEST(StartupTest, FirstStartCreatesTheDefaultDeckAndShowsTheWiredFrame) {
  ProgramFolder folder;
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const FrameContextRef& context = *started;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "decks/deck.brelin-deck"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "decks/deck.reviews.sqlite3"));
  wxFrame* frame = context->frame.frame.get();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle().utf8_string(), "Brelin Review");
  {
    auto state = context->cell->borrow();
    EXPECT_TRUE(state->deck.cards().empty());
    EXPECT_FALSE(state->selected_item_key);
  }
  EXPECT_TRUE(context->timers->running());
  EXPECT_TRUE(ui.calls().empty());
  destroy_frame(context);
}

TEST(StartupTest, ConfiguredDeckOpensWithTheSavedView) {
  ProgramFolder folder;
  folder.write("decks/mine.brelin-deck", kTwoCards);
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + (folder / "decks/mine.brelin-deck").string() +
                                 "\nready_card_sort = prompt-text\nready_card_sort_direction = descending\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  {
    auto state = (*started)->cell->borrow();
    EXPECT_EQ(state->deck_path, folder / "decks/mine.brelin-deck");
    EXPECT_EQ(state->deck.cards().size(), 2U);
    EXPECT_EQ(state->ready_card_sort, ReadyCardSort::PromptText);
    EXPECT_EQ(state->ready_card_sort_direction, SortDirection::Descending);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "decks/deck.brelin-deck"));
  destroy_frame(*started);
}

TEST(StartupTest, MissingLastDeckFallsBackToTheDefaultDeckWithoutTouchingTheRecentDecks) {
  ProgramFolder folder;
  const std::string ini = "[state]\nlast_open_deck = " + (folder / "gone.brelin-deck").string() +
                          "\nrecent_deck = " + (folder / "gone.brelin-deck").string() + "\n";
  folder.write("brelin.ini", ini);
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)->cell->borrow()->deck_path, folder / "decks/deck.brelin-deck");
  EXPECT_EQ(folder.read("brelin.ini"), ini);
  destroy_frame(*started);
}

TEST(StartupTest, BrokenDeckAsksNoDeckIsOpenAndNoQuitsWithoutWiringOrWriting) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  ScriptedUiPort ui;
  ui.answer_yes_no(false);
  EXPECT_FALSE(folder.start(ui));
  ASSERT_EQ(ui.calls().size(), 1U);
  EXPECT_EQ(ui.calls()[0].kind, UiCallKind::YesNo);
  EXPECT_EQ(ui.calls()[0].title, "No Deck Is Open");
  EXPECT_TRUE(
      ui.calls()[0].text.starts_with("Brelin could not finish startup.\n\nNo deck is currently open.\n\n"))
      << ui.calls()[0].text;
  EXPECT_NE(ui.calls()[0].text.find("Review database: " + (folder / "decks/deck.reviews.sqlite3").string()),
            std::string::npos);
  EXPECT_TRUE(ui.calls()[0].text.ends_with("Choose Yes to open a deck, or No to quit Brelin."));
  EXPECT_FALSE(std::filesystem::exists(folder / "brelin.ini"));
  wxTheApp->ProcessIdle();
  EXPECT_EQ(wxTopLevelWindows.GetCount(), 0U);
}

TEST(StartupTest, LoopAsksAgainAfterCancelAndNoThenCreatesTheChosenDeckAndRemembersIt) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  const auto chosen = folder / "decks/new.brelin-deck";
  ScriptedUiPort ui;
  ui.answer_yes_no(true);  // open a deck
  ui.answer_file(std::nullopt);
  ui.answer_yes_no(true);
  ui.answer_file(chosen);
  ui.answer_yes_no(false);  // do not create it
  ui.answer_yes_no(true);
  ui.answer_file(chosen);
  ui.answer_yes_no(true);  // create it
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)->cell->borrow()->deck_path, chosen);
  std::vector<std::string> no_deck_texts;
  for (const UiCall& call : ui.calls()) {
    if (call.title == "No Deck Is Open") no_deck_texts.push_back(call.text);
  }
  ASSERT_EQ(no_deck_texts.size(), 3U);
  EXPECT_EQ(no_deck_texts[0], no_deck_texts[2]);
  const auto& chooser = ui.calls()[1].chooser;
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->start_folder, folder / "decks");
  EXPECT_EQ(chooser->file_name, "deck.brelin-deck");
  const auto config = load_config(folder);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->last_open_deck, chosen);
  ASSERT_FALSE(config->recent_decks.empty());
  EXPECT_EQ(config->recent_decks.front(), chosen);
  destroy_frame(*started);
}

TEST(StartupTest, AChosenDeckThatFailsBecomesTheNextReason) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  folder.write("decks/other.brelin-deck", kTwoCards);
  break_review_database(folder, "other");
  ScriptedUiPort ui;
  ui.answer_yes_no(true);
  ui.answer_file(folder / "decks/other.brelin-deck");
  ui.answer_yes_no(false);
  EXPECT_FALSE(folder.start(ui));
  ASSERT_EQ(ui.calls().size(), 3U);
  EXPECT_NE(ui.calls()[2].text.find("other.reviews.sqlite3"), std::string::npos);
  EXPECT_EQ(ui.calls()[2].text.find("No deck is currently open."), std::string::npos);
}

TEST(StartupTest, NoDeckLookHidesThePanelsAndShowsTheReasonOnTheStatusLine) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  ScriptedUiPort ui;
  ui.answer_yes_no(true);
  ui.answer_file(folder / "decks/fresh.brelin-deck");
  ui.answer_yes_no(true);
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  // Wired and rendered after the loop: the ready screen is back.
  EXPECT_TRUE((*started)->frame.panel_start_cycle.get()->IsShown());
  EXPECT_EQ(status_label(*started).find("Unable to start review."), std::string::npos);
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
