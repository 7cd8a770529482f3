// The buttons and the card list's context items of the wired main frame against their command's row: each
// does exactly what run_frame_command does for the kind it names, seen in a frame of its own.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>

#include "deck_view/card_menu.h"
#include "engine/review_store_card_states.h"
#include "frame/frame_fixture.h"
#include "frame/frame_handlers.h"
#include "ui/command_buttons.h"

namespace brelin::test {
namespace {

constexpr std::string_view kThreeCards = "Alpha\n---\nA\n===\nBravo\n---\nB\n===\nCharlie\n---\nC\n";

// Records the title of every modal dialog and answers it with Cancel.
class CancelEveryDialog final : public wxModalDialogHook {
 public:
  CancelEveryDialog() { Register(); }
  ~CancelEveryDialog() override { Unregister(); }
  std::vector<std::string> titles;

 protected:
  int Enter(wxDialog* dialog) override {
    titles.push_back(dialog->GetTitle().utf8_string());
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

// What a command left behind that a test can see.
struct Outcome {
  std::vector<std::string> titles;
  std::optional<SessionKind> session;
  std::string status;
  std::size_t cards = 0;
  std::size_t reversed = 0;
  std::size_t flagged = 0;
  std::size_t suspended = 0;
  std::size_t deferred = 0;
  bool audio_playing = false;
  bool frame_open = true;

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& seen, std::ostream* out) {
  *out << "{titles " << testing::PrintToString(seen.titles) << ", session " << seen.session.has_value()
       << ", status \"" << seen.status << "\", cards " << seen.cards << ", reversed " << seen.reversed
       << ", flagged " << seen.flagged << ", suspended " << seen.suspended << ", deferred " << seen.deferred
       << ", audio " << seen.audio_playing << ", open " << seen.frame_open << "}";
}

std::size_t size_of(const Result<DatumKeySet, ReviewStoreError>& keys) { return keys ? keys->size() : 0; }

// A started frame on three cards with the first row selected, as a click selects it.
class WiredFrame {
 public:
  WiredFrame() {
    // The first card has audio, so its audio button and key have something to play.
    folder_.write("brelin.ini", "[settings]\nreview_audio_policy = manual\n");
    folder_.write("decks/deck/1.response.wav", "not a sound");
    auto started = folder_.start_with_deck(kThreeCards);
    if (!started) return;
    context_ = *started;
    VirtualCardList* list = context_->frame.list_ready_cards.get();
    list->SetSelection(0);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(0);
    list->GetEventHandler()->ProcessEvent(event);
  }
  ~WiredFrame() {
    if (context_) destroy_frame(context_);
  }

  FrameContext* context() const { return context_.get(); }

  Outcome outcome() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();  // a closed frame is destroyed at idle time
    Outcome seen;
    seen.titles = dialogs_.titles;
    seen.frame_open = context_->frame.frame.get() != nullptr;
    auto state = context_->cell->borrow_mut();
    if (state->session) seen.session = state->session->kind;
    seen.status = state->status_text;
    seen.audio_playing = state->review_audio.active_playback.has_value();
    seen.cards = state->deck.cards().size();
    seen.reversed = state->deck.reversed_keys().size();
    seen.flagged = size_of(list_flagged_card_keys(state->review_store));
    seen.suspended = size_of(list_suspended_card_keys(state->review_store));
    seen.deferred = size_of(list_deferred_card_keys(state->review_store, 0));
    return seen;
  }

 private:
  CancelEveryDialog dialogs_;  // before the frame's port, so the port's borrow check still sees every dialog
  ProgramFolder folder_;
  FrameContextRef context_;
};

enum class Route { Button, ContextItem };

struct RouteCase {
  Route route;
  std::size_t index;  // into command_buttons() or the drawn context menu
};

// Clicks the button or picks the context item of `route` and returns the command it names.
MenuCommandKind trigger(FrameContext& context, RouteCase route) {
  if (route.route == Route::Button) {
    const CommandButton& entry = command_buttons()[route.index];
    wxButton* button = (context.frame.*entry.button).get();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return entry.kind;
  }
  const std::shared_ptr<const ReadyScreenModel> drawn = context.screen.last_drawn_model();
  const CardMenuEntry& entry = drawn->context_menu.at(route.index);
  const std::unique_ptr<wxMenu> menu = build_card_context_menu(context.frame, *drawn);
  VirtualCardList* list = context.frame.list_ready_cards.get();
  wxCommandEvent pick(wxEVT_MENU, menu->FindItemByPosition(route.index)->GetId());
  pick.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(pick);
  return entry.command;
}

class CommandRoutesTest : public testing::TestWithParam<RouteCase> {};

TEST_P(CommandRoutesTest, DoesWhatItsCommandsRowDoes) {
  std::optional<MenuCommandKind> kind;
  Outcome routed;
  {
    WiredFrame frame;
    ASSERT_NE(frame.context(), nullptr);
    kind = trigger(*frame.context(), GetParam());
    routed = frame.outcome();
  }
  WiredFrame untouched;
  ASSERT_NE(untouched.context(), nullptr);
  const Outcome before = untouched.outcome();
  WiredFrame reference;
  run_frame_command(*reference.context(), *kind);
  EXPECT_EQ(routed, reference.outcome()) << command_row(*kind).xrc_name;
  EXPECT_NE(routed, before) << "the route did nothing: " << command_row(*kind).xrc_name;
}

// The buttons by their XRC names: every button of the ready screen, and the response's Edit.
TEST(CommandButtons, NameTheCommandEachButtonStandsFor) {
  using K = MenuCommandKind;
  const std::map<std::string, MenuCommandKind> expected{
      {"button_ready_add_card", K::AddCard},
      {"button_ready_edit_card", K::EditCard},
      {"button_ready_remove_card", K::RemoveCard},
      {"button_ready_audio", K::PlaySelectedCardAudio},
      {"button_start_cycle", K::StartScheduled},
      {"button_force_start_cycle", K::ForceStart},
      {"button_review_flagged_cards", K::ReviewFlaggedCards},
      {"button_start_exam", K::StartExam},
      {"button_start_quiz", K::StartQuiz},
      {"button_start_quit", K::Quit},
      {"button_feedback_edit_card", K::EditCard},
  };
  WiredFrame frame;
  ASSERT_NE(frame.context(), nullptr);
  std::map<std::string, MenuCommandKind> bound;
  for (const CommandButton& entry : command_buttons()) {
    bound.emplace((frame.context()->frame.*entry.button).get()->GetName().utf8_string(), entry.kind);
  }
  EXPECT_EQ(bound, expected);
  for (const CommandButton& entry : ready_screen_command_buttons()) {
    EXPECT_TRUE((frame.context()->frame.*entry.button).get()->GetParent() ==
                frame.context()->frame.panel_start_cycle.get())
        << (frame.context()->frame.*entry.button).get()->GetName();
  }
}

std::vector<RouteCase> every_route() {
  std::vector<RouteCase> cases;
  for (std::size_t i = 0; i < command_buttons().size(); ++i) cases.push_back({Route::Button, i});
  // Edit, Remove, Details, flag, suspension, deferral, reversal and the non-reversible mark of a forward card.
  for (std::size_t i = 0; i < 8; ++i) cases.push_back({Route::ContextItem, i});
  return cases;
}

std::string route_name(const testing::TestParamInfo<RouteCase>& info) {
  return (info.param.route == Route::Button ? "Button" : "ContextItem") + std::to_string(info.param.index);
}

INSTANTIATE_TEST_SUITE_P(EveryButtonAndContextItem, CommandRoutesTest, testing::ValuesIn(every_route()),
                         route_name);

}  // namespace
}  // namespace brelin::test
