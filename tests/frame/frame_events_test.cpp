// The wired main frame under a real X server: the keys that the review key map and the card list share,
// through the menu item (its accelerator) and through the focused control, in each phase; closing refused
// and accepted; minimising.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/study_session.h"
#include "commands/study_pass.h"
#include "dialogs/modal_driver.h"
#include "engine/review_store_card_states.h"
#include "frame/frame_fixture.h"
#include "frame/frame_handlers.h"
#include "test_support/failing_file_system.h"
#include "ui/frame_focus.h"

namespace brelin::test {
namespace {

constexpr std::string_view kThreeCards = "Alpha\n---\nA\n===\nBravo\n---\nB\n===\nCharlie\n---\nC\n";

enum class Route { FocusedControl, MenuItem };
enum class Phase { Ready, WaitingForGuess, ResponseShown };

class FrameEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto started = folder_.start_with_deck(kThreeCards);
    ASSERT_TRUE(started);
    context_ = *started;
  }

  void TearDown() override {
    if (context_) destroy_frame(context_);
  }

  const MainFrame& frame() const { return context_->frame; }

  // Selects the first row as a click would, then puts the state into `phase`.
  void enter(Phase phase) {
    select_row(0);
    if (phase == Phase::Ready) return;
    force_start_command(context_->cell, context_->ui, context_->screen);
    ASSERT_TRUE(context_->cell->borrow()->session);
    if (phase == Phase::ResponseShown) on_reveal_response(context_->cell, context_->screen);
  }

  void select_row(int row) {
    VirtualCardList* list = frame().list_ready_cards.get();
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
  }

  // The control that holds the focus in each phase: the card list, the prompt, the response.
  wxWindow& focused_control(Phase phase) {
    switch (phase) {
      case Phase::Ready:
        return *frame().list_ready_cards.get();
      case Phase::WaitingForGuess:
        return *frame().text_prompt.get();
      case Phase::ResponseShown:
        return *frame().text_response.get();
    }
    return *frame().frame.get();
  }

  // The key through `route`: a key-down on the phase's control, or the menu event its accelerator sends.
  void press(Route route, Phase phase, int key_code, int character, bool ctrl, const MenuItemHandle& item) {
    if (route == Route::FocusedControl) {
      press_key(focused_control(phase), key_code, character, ctrl);
    } else {
      wxCommandEvent event(wxEVT_MENU, item.id());
      event.SetEventObject(frame().frame.get());
      frame().frame.get()->GetEventHandler()->ProcessEvent(event);
    }
    wxTheApp->ProcessPendingEvents();
  }

  std::size_t flagged_count() {
    auto keys = list_flagged_card_keys(context_->cell->borrow_mut()->review_store);
    return keys ? keys->size() : 0;
  }

  std::size_t deferred_count() {
    auto keys = list_deferred_card_keys(context_->cell->borrow_mut()->review_store, 0);
    return keys ? keys->size() : 0;
  }

  // Answers the next dialog with Cancel (a box with `id`) and records its title.
  void expect_dialog(int id = wxID_CANCEL) {
    user_.answer([this, id](wxDialog& dialog) {
      titles_.push_back(dialog.GetTitle().utf8_string());
      return id;
    });
  }

  ModalDriver user_;  // before the frame's port, so the port's borrow check sees every dialog
  ProgramFolder folder_;
  FrameContextRef context_;
  std::vector<std::string> titles_;
};

class SharedKeysTest : public FrameEventsTest,
                       public testing::WithParamInterface<std::tuple<Route, Phase>> {};

TEST_P(SharedKeysTest, CtrlFFlagsTheSelectedOrTheSessionCard) {
  const auto [route, phase] = GetParam();
  enter(phase);
  press(route, phase, 'F', 'F', true, frame().menu_item("menu_toggle_card_flag"));
  EXPECT_EQ(flagged_count(), 1U);
}

TEST_P(SharedKeysTest, CtrlDDefersTheSelectedCardOrTheSessionCardWhileItWaitsForAGuess) {
  const auto [route, phase] = GetParam();
  enter(phase);
  const bool refused = phase != Phase::Ready && (route == Route::MenuItem || phase == Phase::ResponseShown);
  if (refused && route == Route::MenuItem)
    expect_dialog(wxID_OK);  // "Could not edit card": modifications wait
  press(route, phase, 'D', 'D', true, frame().menu_item("menu_toggle_card_deferral"));
  EXPECT_EQ(deferred_count(), refused ? 0U : 1U);
}

TEST_P(SharedKeysTest, CtrlEOpensTheEditorFromTheMenuAndTheKeyMapOnlyAfterTheReveal) {
  const auto [route, phase] = GetParam();
  enter(phase);
  // Between passes the focused control hands the menu shortcut to the menu item, so both routes open it.
  const bool opens = phase != Phase::WaitingForGuess;
  if (opens) expect_dialog();
  press(route, phase, 'E', 'E', true, frame().menu_item("menu_edit_card"));
  EXPECT_EQ(titles_, opens ? std::vector<std::string>{"Card Editor"} : std::vector<std::string>{});
}

TEST_P(SharedKeysTest, DeleteAsksToRemoveTheSelectedCardOnlyBetweenPasses) {
  const auto [route, phase] = GetParam();
  enter(phase);
  const bool asks = phase == Phase::Ready;
  const bool refused = !asks && route == Route::MenuItem;
  if (asks) expect_dialog(wxID_NO);
  if (refused) expect_dialog(wxID_OK);
  press(route, phase, WXK_DELETE, WXK_DELETE, false, frame().menu_item("menu_remove_card"));
  EXPECT_EQ(context_->cell->borrow()->deck.cards().size(), 3U);
  if (asks) {
    EXPECT_EQ(titles_, std::vector<std::string>{"Remove Card"});
  }
}

std::string route_and_phase_name(const testing::TestParamInfo<SharedKeysTest::ParamType>& info) {
  const std::array<const char*, 2> routes = {"FocusedControl", "MenuItem"};
  const std::array<const char*, 3> phases = {"Ready", "WaitingForGuess", "ResponseShown"};
  return std::string(routes[static_cast<int>(std::get<0>(info.param))]) +
         phases[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(RoutesAndPhases, SharedKeysTest,
                         testing::Combine(testing::Values(Route::FocusedControl, Route::MenuItem),
                                          testing::Values(Phase::Ready, Phase::WaitingForGuess,
                                                          Phase::ResponseShown)),
                         route_and_phase_name);

// The controls of the ready screen, each of which passes every menu shortcut on to its command.
std::vector<wxWindow*> ready_controls(const MainFrame& f) {
  std::vector<wxWindow*> controls = {f.text_cycle_summary.get(), f.list_ready_cards.get(),
                                     f.text_ready_card_filter.get(), f.choice_ready_card_filter.get()};
  for (const auto* button :
       {&f.button_ready_add_card, &f.button_ready_edit_card, &f.button_ready_remove_card,
        &f.button_ready_audio, &f.button_start_cycle, &f.button_force_start_cycle,
        &f.button_review_flagged_cards, &f.button_start_exam, &f.button_start_quiz, &f.button_start_quit}) {
    controls.push_back(button->get());
  }
  return controls;
}

// Every menu item with an accelerator, recursing into submenus.
void collect_shortcut_items(wxMenu& menu, std::vector<wxMenuItem*>& items) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (wxMenu* submenu = item->GetSubMenu()) {
      collect_shortcut_items(*submenu, items);
    } else if (std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel()); accel) {
      items.push_back(item);
    }
  }
}

// What a review button or its key leaves behind: the pass, the deferred cards, the status and the dialogs.
struct ReviewOutcome {
  bool in_pass = false;
  std::size_t cursor = 0;
  std::uint8_t guess = 0;
  std::uint64_t answers = 0;
  std::size_t deferred = 0;
  std::string status;
  std::vector<std::string> dialogs;

  friend bool operator==(const ReviewOutcome&, const ReviewOutcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const ReviewOutcome& o) {
  out << "pass " << o.in_pass << " cursor " << o.cursor << " guess " << int{o.guess} << " answers "
      << o.answers << " deferred " << o.deferred << " status '" << o.status << "' dialogs";
  for (const std::string& title : o.dialogs) out << " '" << title << "'";
  return out;
}

// One review button of a wired frame and the key that the key map gives the same action.
struct ReviewButtonCase {
  const char* name;
  Phase phase;
  std::function<const WindowHandle<wxButton>&(const MainFrame&)> button;
  int key_code;
  int character;
  bool ctrl;
};

// Answers every dialog with OK and keeps its title; made before a frame, so the frame's port still checks
// each.
class AnswerEveryDialog final : public wxModalDialogHook {
 public:
  AnswerEveryDialog() { Register(); }
  ~AnswerEveryDialog() override { Unregister(); }
  std::vector<std::string> titles;

 protected:
  int Enter(wxDialog* dialog) override {
    titles.push_back(dialog->GetTitle().utf8_string());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

class ReviewButtonsTest : public FrameEventsTest {
 protected:
  // The state before and after the row's button is clicked, or its key pressed on the phase's control, on a
  // fresh frame in the row's phase.
  std::pair<ReviewOutcome, ReviewOutcome> outcome_of(const ReviewButtonCase& row, bool click_button) {
    AnswerEveryDialog dialogs;
    ProgramFolder folder;
    auto started = folder.start_with_deck(kThreeCards);
    if (!started) return {};
    if (context_) destroy_frame(context_);
    context_ = *started;
    enter(row.phase);
    const ReviewOutcome before = snapshot({});
    if (click_button) {
      wxButton& button = *row.button(frame()).get();
      wxCommandEvent event(wxEVT_BUTTON, button.GetId());
      event.SetEventObject(&button);
      button.GetEventHandler()->ProcessEvent(event);
    } else {
      press_key(focused_control(row.phase), row.key_code, row.character, row.ctrl);
    }
    wxTheApp->ProcessPendingEvents();
    const ReviewOutcome after = snapshot(dialogs.titles);
    destroy_frame(context_);
    context_ = nullptr;
    return {before, after};
  }

  ReviewOutcome snapshot(std::vector<std::string> dialogs) {
    ReviewOutcome outcome;
    {
      auto state = context_->cell->borrow();
      outcome.in_pass = state->session.has_value();
      if (state->session) {
        outcome.cursor = state->session->cursor;
        outcome.guess = state->session->guess;
        outcome.answers = state->session->answers;
      }
      outcome.status = state->status_text;
    }
    outcome.deferred = deferred_count();
    outcome.dialogs = std::move(dialogs);
    return outcome;
  }
};

TEST_F(ReviewButtonsTest, EachReviewButtonDoesWhatItsKeyDoes) {
  const auto guess = [](std::size_t index) {
    return [index](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.guess_buttons[index]; };
  };
  const auto grade = [](std::size_t index) {
    return [index](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.feedback_buttons[index]; };
  };
  const std::vector<ReviewButtonCase> cases{
      {"guess 1", Phase::WaitingForGuess, guess(0), '1', '1', false},
      {"guess 4", Phase::WaitingForGuess, guess(3), '4', '4', false},
      {"reveal", Phase::WaitingForGuess,
       [](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.button_reveal_response; },
       WXK_SPACE, ' ', false},
      {"defer", Phase::WaitingForGuess,
       [](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.button_guess_defer_card; }, 'D',
       'D', true},
      {"end while guessing", Phase::WaitingForGuess,
       [](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.button_guess_0; }, '0', '0', false},
      {"grade 1", Phase::ResponseShown, grade(0), '1', '1', false},
      {"grade 3", Phase::ResponseShown, grade(2), '3', '3', false},
      {"end after the reveal", Phase::ResponseShown,
       [](const MainFrame& f) -> const WindowHandle<wxButton>& { return f.button_feedback_0; }, '0', '0',
       false},
  };
  for (const ReviewButtonCase& row : cases) {
    SCOPED_TRACE(row.name);
    const auto [before, clicked] = outcome_of(row, true);
    const ReviewOutcome keyed = outcome_of(row, false).second;
    EXPECT_NE(clicked, before);  // two that did nothing would compare equal
    EXPECT_EQ(clicked, keyed);
  }
}

TEST_F(FrameEventsTest, CtrlNOpensTheCardEditorFromEveryControlOfTheReadyScreen) {
  select_row(0);
  for (wxWindow* control : ready_controls(frame())) {
    titles_.clear();
    expect_dialog();
    EXPECT_TRUE(press_key(*control, 'N', 'N', true)) << control->GetName();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(titles_, std::vector<std::string>{"Card Editor"}) << control->GetName();
  }
}

// The response's Edit button runs the table's Edit Card: mid-pass that is the pass's card, not the selection,
// and the button has the focus again once the editor is gone.
TEST_F(FrameEventsTest, TheResponsesEditButtonEditsThePassCardAndKeepsTheFocus) {
  enter(Phase::ResponseShown);
  std::string current_prompt;
  {
    auto state = context_->cell->borrow_mut();
    const StudyItem* current = current_session_study_item(*state);
    ASSERT_NE(current, nullptr);
    current_prompt = current->datum.prompt;
    state->selected_item_key = current->key == "card:3" ? "card:2" : "card:3";
  }
  std::string edited_prompt;
  user_.answer([&](wxDialog& dialog) {
    titles_.push_back(dialog.GetTitle().utf8_string());
    if (auto* prompt = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("text_card_prompt"))) {
      edited_prompt = prompt->GetValue().utf8_string();
    }
    return wxID_CANCEL;
  });
  wxButton* edit = frame().button_feedback_edit_card.get();
  edit->SetFocus();
  wxTheApp->Yield();
  wxCommandEvent click(wxEVT_BUTTON, edit->GetId());
  click.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(click);
  wxTheApp->Yield();
  EXPECT_EQ(titles_, std::vector<std::string>{"Card Editor"});
  EXPECT_EQ(edited_prompt, current_prompt);
  EXPECT_EQ(focused_feedback_control(frame()), FeedbackFocus{FeedbackFocus::Kind::FeedbackEdit});
}

TEST_F(FrameEventsTest, EveryMenuShortcutFindsItsItemFromEveryReadyControlButDeleteStaysInTheFilterText) {
  select_row(0);
  wxMenuBar& bar = *frame().frame.get()->GetMenuBar();
  std::vector<wxMenuItem*> items;
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) collect_shortcut_items(*bar.GetMenu(i), items);
  ASSERT_GE(items.size(), 9U);
  for (wxMenuItem* item : items) {
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    for (wxWindow* control : ready_controls(frame())) {
      wxKeyEvent key(wxEVT_KEY_DOWN);
      key.m_keyCode = accel->GetKeyCode();
      key.SetControlDown((accel->GetFlags() & wxACCEL_CTRL) != 0);
      key.SetAltDown((accel->GetFlags() & wxACCEL_ALT) != 0);
      key.SetEventObject(control);
      const bool edits_text = control == frame().text_ready_card_filter.get() && accel->GetFlags() == 0;
      EXPECT_EQ(menu_shortcut_item(bar, key), edits_text ? wxID_NONE : item->GetId())
          << item->GetItemLabel().utf8_string() << " in " << control->GetName();
    }
  }
}

TEST_F(FrameEventsTest, AltTStartsThePassAtOnceSoTheNextKeysReachIt) {
  select_row(0);
  wxTheApp->Yield();
  wxKeyEvent alt_t(wxEVT_KEY_DOWN);
  alt_t.m_keyCode = 'T';
  alt_t.m_uniChar = 't';
  alt_t.SetAltDown(true);
  alt_t.SetEventObject(frame().list_ready_cards.get());
  EXPECT_TRUE(frame().list_ready_cards.get()->GetEventHandler()->ProcessEvent(alt_t));
  ASSERT_TRUE(context_->cell->borrow()->session);
  // The digits typed right after go to the pass: a guess, then a grade.
  press_key(*frame().text_prompt.get(), '3', '3');
  press_key(*frame().text_response.get(), '3', '3');
  EXPECT_EQ(context_->cell->borrow()->session->answers, 1U);
}

TEST_F(FrameEventsTest, ARightPressSelectsTheRowUnderThePointerAndTheReleaseOpensNoSecondMenu) {
  select_row(0);
  VirtualCardList* list = frame().list_ready_cards.get();
  wxTheApp->Yield();
  std::optional<wxPoint> on_third;
  for (int y = 0; y < list->GetClientSize().y && !on_third; ++y) {
    if (list->HitTest(wxPoint(10, y)) == 2) on_third = wxPoint(10, y);
  }
  ASSERT_TRUE(on_third) << "the third row is not on screen";
  wxMouseEvent press(wxEVT_RIGHT_DOWN);
  press.SetPosition(*on_third);
  press.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(press);
  ASSERT_EQ(list->GetSelection(), 2);
  EXPECT_EQ(context_->cell->borrow()->selected_item_key, "card:3");
  // The toolkit's context-menu event (sent on the press) opens the menu; the release asks for nothing more.
  wxMouseEvent release(wxEVT_RIGHT_UP);
  release.SetPosition(*on_third);
  release.SetEventObject(list);
  EXPECT_FALSE(list->GetEventHandler()->ProcessEvent(release));
}

// A real left click on the empty part of the list, below its last row: the toolkit would clear the row's
// highlight while the program keeps the card selected, and Edit or Remove would act on a card no row shows.
TEST_F(FrameEventsTest, ALeftClickBelowTheLastRowKeepsTheSelectedRowLit) {
  wxFrame& window = *frame().frame.get();
  window.Show();
  window.Raise();
  select_row(1);
  VirtualCardList* list = frame().list_ready_cards.get();
  for (int round = 0; round < 20; ++round) wxTheApp->Yield();
  const wxPoint below(10, list->GetClientSize().y - 8);
  ASSERT_EQ(list->HitTest(below), wxNOT_FOUND) << "the list must have room below its three rows";
  wxUIActionSimulator pointer;
  const wxPoint on_screen = list->ClientToScreen(below);
  pointer.MouseMove(on_screen.x, on_screen.y);
  pointer.MouseClick();
  for (int round = 0; round < 30; ++round) {
    wxTheApp->Yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(context_->cell->borrow()->selected_item_key, "card:2");
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_TRUE(list->IsSelected(1));
}

// The card menu follows every change of the shown rows, through either filter, without a menu being opened:
// a filter that hides every row disables the selected card's commands, and clearing it brings the rows back
// with the top row selected and the commands enabled.
TEST_F(FrameEventsTest, TheCardMenuFollowsTheRowsEachFilterShows) {
  wxChoice& choice = *frame().choice_ready_card_filter.get();
  const auto choose = [&](ReadyCardFilter filter) {
    const int index = static_cast<int>(filter);
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetEventObject(&choice);
    event.SetInt(index);
    choice.GetEventHandler()->ProcessEvent(event);
  };
  wxTextCtrl& text = *frame().text_ready_card_filter.get();
  const struct {
    const char* name;
    std::function<void()> hide_every_row;
    std::function<void()> show_them_again;
  } filters[] = {
      {"filter text", [&] { text.SetValue("no card says this"); }, [&] { text.SetValue(""); }},
      {"filter choice", [&] { choose(ReadyCardFilter::Flagged); }, [&] { choose(ReadyCardFilter::All); }},
  };
  const wxMenuItem& details = *frame().menu_item("menu_card_details").item();
  VirtualCardList& list = *frame().list_ready_cards.get();
  for (const auto& filter : filters) {
    SCOPED_TRACE(filter.name);
    select_row(1);
    ASSERT_TRUE(details.IsEnabled());
    filter.hide_every_row();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(details.IsEnabled());
    filter.show_them_again();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(context_->cell->borrow()->selected_item_key, "card:1");
    EXPECT_TRUE(details.IsEnabled());
  }
}

TEST_F(FrameEventsTest, RefusedCloseKeepsTheFrameAndRestartsBothTimersThenACloseSavesTheView) {
  auto& fs = folder_.failing_fs();
  fs.fail_at(FsCall::Rename, fs.count(FsCall::Rename) + 1,
             IoError{IoErrorKind::PermissionDenied, "disk on fire"});
  context_->cell->borrow_mut()->ready_card_sort = ReadyCardSort::PromptText;
  std::string message;
  user_.answer([&](wxDialog& dialog) {
    titles_.push_back(dialog.GetTitle().utf8_string());
    if (auto* box = wxDynamicCast(&dialog, wxMessageDialog)) message = box->GetMessage().utf8_string();
    return wxID_OK;
  });
  wxFrame* window = frame().frame.get();
  EXPECT_FALSE(window->Close(false));
  EXPECT_EQ(titles_, std::vector<std::string>{"Could not save view"});
  EXPECT_NE(message.find("disk on fire"), std::string::npos) << message;
  EXPECT_TRUE(frame().frame.get() != nullptr && window->IsShown());
  EXPECT_TRUE(context_->timers->running());

  EXPECT_TRUE(window->Close(false));
  wxTheApp->ProcessIdle();
  EXPECT_FALSE(context_->timers->running());
  auto saved = load_settings(SettingsStorage(folder_ / "brelin.ini", folder_.credentials()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->ready_card_sort, ReadyCardSort::PromptText);
  EXPECT_EQ(frame().frame.get(), nullptr);
}

TEST_F(FrameEventsTest, MinimisingWithoutATrayLeavesTheFrameInTheTaskBar) {
  context_->cell->borrow_mut()->options.minimize_to_tray = true;
  wxFrame* window = frame().frame.get();
  wxIconizeEvent iconize(window->GetId(), true);
  iconize.SetEventObject(window);
  EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(iconize));  // passed on to the toolkit
  EXPECT_TRUE(window->IsShown());
}

TEST_F(FrameEventsTest, PostedCommandsRunFromTheQueueAndOtherIdsAreSkipped) {
  wxFrame* window = frame().frame.get();
  for (const int id : {32003, 32010, 32018, 32019, 32036, 32039, 32048, 32049}) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(event)) << id;
  }
  wxCommandEvent add_card(wxEVT_MENU, frame().menu_item("menu_add_card").id());
  add_card.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(add_card);
  EXPECT_TRUE(titles_.empty());  // posted, not yet run
  expect_dialog();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(titles_, std::vector<std::string>{"Card Editor"});
}

}  // namespace
}  // namespace brelin::test
