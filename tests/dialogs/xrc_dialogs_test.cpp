// The dialogs' XRC resources held to the object lists beside each dialog, their loaders and the roles of
// their buttons.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "dialogs/card_batch_dialog_xrc.h"
#include "dialogs/card_editor_dialog_xrc.h"
#include "dialogs/deck_properties_editor_dialog_xrc.h"
#include "dialogs/duplicate_prompt_dialog_xrc.h"
#include "dialogs/exam_answer_dialogs_xrc.h"
#include "dialogs/exam_question_dialog_xrc.h"
#include "dialogs/exam_setup_dialog_xrc.h"
#include "dialogs/learning_dashboard_dialog_xrc.h"
#include "dialogs/options_dialog_xrc.h"
#include "dialogs/remote_decks_dialog_xrc.h"
#include "dialogs/report_dialogs_xrc.h"
#include "ui/xrc_document.h"
#include "ui/xrc_resource.h"
#include "ui/xrc_texts.h"

namespace brelin {
namespace {

using test::named_objects_in_document;
using test::replace_all;
using test::XrcObject;

// Holds each dialog's XRC text, its loader and its button roles to one table of cases. A row is
// built by macros from the dialog's object list, so the expected names and classes and the windows
// collected from the loader come from the same list and match by index. One test reads the texts
// as plain documents; the fixture tests load real dialogs under a parent frame and look at
// classes, sizes, selections and roles. The death tests give the loaders damaged texts in child
// processes and compare the message printed on the way out.
struct ExpectedObject {
  std::string name;
  std::string class_name;
  wxClassInfo* class_info;
};

// What the differing record types of the loaders are reduced to, so one loop can handle them. The
// windows stand in the order of the object list, and index i here belongs to index i of
// DialogCase::objects. The struct does not own the dialog; the tests hand it to a ScopedDialog.
struct LoadedDialog {
  wxDialog* dialog = nullptr;
  wxXmlResource* resource = nullptr;
  std::vector<wxWindow*> objects;
};

struct DialogCase {
  std::string resource;
  std::string_view text;
  // Written by hand rather than derived. The expected and the loaded objects both come from the
  // object list, so an entry dropped from the list and the text together would go unnoticed
  // without this separate count.
  std::size_t named_objects;  // as counted in the table of loaders
  std::string title;
  wxSize size;
  std::vector<ExpectedObject> objects;
  // A plain function pointer is enough because the lambda in DIALOG_CASE captures nothing.
  LoadedDialog (*load)(wxWindow* parent);
};

// Passed to an object list, which calls it once per control with class and name. It turns both
// into strings and adds the wx class info for the runtime type check; the trailing comma makes the
// expansions a brace initializer.
#define EXPECTED_OBJECT(cls, name) ExpectedObject{#name, #cls, wxCLASSINFO(cls)},
// Passed to the same list inside the loader lambda. It relies on locals called loaded and record
// there, and on the record having a member for each listed name, so a list entry the record lacks
// does not compile.
#define COLLECT_OBJECT(cls, name) loaded.objects.push_back(record.name);
// Uses the resource name in three ways: dialog_stats becomes the string "dialog_stats", the text
// xrc_texts::dialog_stats and the call load_xrc_dialog_stats(parent). The object list is expanded
// twice, once for the expectations and once to collect the loaded windows, which keeps both in one
// order.
#define DIALOG_CASE(resource_name, OBJECTS, count, title, width, height)               \
  DialogCase {                                                                         \
#resource_name, xrc_texts::resource_name, count, title, wxSize(width, height),       \
        {OBJECTS(EXPECTED_OBJECT)}, [](wxWindow* parent) {                               \
          auto record = load_xrc_##resource_name(parent);                                \
          LoadedDialog loaded{record.dialog, record.resource, {}};                       \
          OBJECTS(COLLECT_OBJECT)                                                        \
          return loaded;                                                                 \
        } \
  }

const std::vector<DialogCase>& dialog_cases() {
  // Built on the first call and kept for the whole run, so references to its rows, such as those
  // dialog_case returns, stay valid.
  static const std::vector<DialogCase> cases = {
      DIALOG_CASE(dialog_card_editor, BRELIN_DIALOG_CARD_EDITOR_OBJECTS, 9, "Card Editor", 760, 620),
      DIALOG_CASE(dialog_card_batch, BRELIN_DIALOG_CARD_BATCH_OBJECTS, 8, "Add Card Batch", 760, 620),
      DIALOG_CASE(dialog_duplicate_prompt, BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS, 9,
                  "Resolve Duplicate Prompt", 760, 420),
      DIALOG_CASE(dialog_card_details, BRELIN_DIALOG_CARD_DETAILS_OBJECTS, 5, "Card Details", 900, 680),
      DIALOG_CASE(dialog_learning_dashboard, BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS, 30,
                  "Learning Dashboard", 980, 760),
      DIALOG_CASE(dialog_stats, BRELIN_DIALOG_STATS_OBJECTS, 5, "Review Statistics", 820, 560),
      // Taller and wider than on Windows: GTK's controls need the room for fifteen rows.
      DIALOG_CASE(dialog_options, BRELIN_DIALOG_OPTIONS_OBJECTS, 34, "Options", 800, 840),
      DIALOG_CASE(dialog_deck_properties_editor, BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS, 24,
                  "Edit Deck Properties", 720, 560),
      DIALOG_CASE(dialog_exam_grade, BRELIN_DIALOG_EXAM_GRADE_OBJECTS, 10, "Grade Exam Answer", 760, 640),
      DIALOG_CASE(dialog_exam_setup, BRELIN_DIALOG_EXAM_SETUP_OBJECTS, 14, "Start Exam", 560, 500),
      DIALOG_CASE(dialog_exam_question, BRELIN_DIALOG_EXAM_QUESTION_OBJECTS, 8, "Exam Mode", 760, 520),
      DIALOG_CASE(dialog_exam_summary, BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS, 5, "Exam Summary", 680, 500),
      DIALOG_CASE(dialog_exam_timeout, BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS, 3, "Time Is Out", 520, 260),
      DIALOG_CASE(dialog_quiz_setup, BRELIN_DIALOG_QUIZ_SETUP_OBJECTS, 10, "Start Quiz", 560, 320),
      DIALOG_CASE(dialog_quiz_question, BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS, 8, "Quiz Mode", 680, 560),
      DIALOG_CASE(dialog_sync_remote_decks, BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS, 9, "Remote Sync Decks",
                  760, 520),
  };
  return cases;
}

// A hidden frame as the dialogs' parent, destroyed with everything left on it after each test.
class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Destroying a top-level window only queues it for deletion. The idle pass afterwards lets wx
    // carry that out, so the frame does not linger into the next test.
    parent_->Destroy();
    wxTheApp->ProcessIdle();
  }
  // A raw pointer, since wx windows are released through Destroy and not by an owner in the
  // fixture. gtest makes a new fixture for each test, and with it a new frame.
  wxFrame* parent_ = new wxFrame(nullptr, wxID_ANY, "parent");
};

class DialogResourceTest : public DialogTest {};

void set_shown_text(wxWindow& window, const wxString& text) {
  // A text field keeps its content as its value and not as its label, so it needs its own branch
  // here and in shown_text. ChangeValue, unlike SetValue, sends no text event, so handlers do not
  // react to the test's edit.
  if (auto* field = wxDynamicCast(&window, wxTextCtrl)) {
    field->ChangeValue(text);
  } else {
    window.SetLabel(text);
  }
}

wxString shown_text(const wxWindow& window) {
  if (const auto* field = wxDynamicCast(&window, wxTextCtrl)) {
    return field->GetValue();
  }
  return window.GetLabel();
}

// Needs no fixture, because it only parses the text and creates no window.
TEST(DialogResourceDocument, EachHoldsOneDialogWithItsNamedObjectsInOrder) {
  for (const DialogCase& dialog : dialog_cases()) {
    SCOPED_TRACE(dialog.resource);
    EXPECT_TRUE(dialog.text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(dialog.text.ends_with("</resource>\n"));
    // The main window's text serves as the reference, so a version change has to be made in the
    // dialogs and the main window together.
    EXPECT_EQ(test::xrc_resource_version(dialog.text), test::xrc_resource_version(xrc_texts::main_window));

    const std::vector<XrcObject> found = named_objects_in_document(dialog.text);
    // Fatal on purpose: front() and begin() + 1 below are undefined on an empty list.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), (XrcObject{"wxDialog", dialog.resource}));
    std::vector<XrcObject> expected;
    for (const ExpectedObject& object : dialog.objects) {
      expected.push_back({object.class_name, object.name});
    }
    // Skips the dialog itself, checked just above, and compares the rest as a sequence: a missing,
    // additional or reordered object fails, as does a wrong class.
    EXPECT_EQ(std::vector<XrcObject>(found.begin() + 1, found.end()), expected);
    EXPECT_EQ(dialog.objects.size(), dialog.named_objects);
    // The root panel's name follows from the resource name: dialog_stats loses the 7 characters of
    // "dialog_", leaving "stats", and gives "panel_stats_root". Other tests rely on this panel
    // being the first object.
    EXPECT_EQ(dialog.objects.front().name,
              "panel_" + dialog.resource.substr(std::string("dialog_").size()) + "_root");
  }
}

TEST_F(DialogResourceTest, LoadersFindEveryNamedObjectWithItsClass) {
  for (const DialogCase& dialog : dialog_cases()) {
    SCOPED_TRACE(dialog.resource);
    const LoadedDialog loaded = dialog.load(parent_);
    ASSERT_NE(loaded.dialog, nullptr);
    // Takes over the dialog right after the null check, so a failing ASSERT further down, which
    // returns from the test, still leaves it with an owner.
    ScopedDialog owner(loaded.dialog);
    EXPECT_EQ(loaded.dialog->GetName(), dialog.resource);
    EXPECT_EQ(loaded.dialog->GetParent(), parent_);
    // The loader has to work through wx's global resource object, the one on which a later test
    // unloads the documents.
    EXPECT_EQ(loaded.resource, wxXmlResource::Get());
    EXPECT_FALSE(loaded.dialog->IsShown());
    EXPECT_EQ(loaded.dialog->GetTitle(), dialog.title);
    EXPECT_EQ(loaded.dialog->GetSize(), dialog.size);
    EXPECT_TRUE(loaded.dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(loaded.dialog->HasFlag(wxTAB_TRAVERSAL));
    // Fatal, because the loop indexes both vectors with one counter.
    ASSERT_EQ(loaded.objects.size(), dialog.objects.size());
    for (std::size_t i = 0; i < dialog.objects.size(); ++i) {
      const ExpectedObject& expected = dialog.objects[i];
      ASSERT_NE(loaded.objects[i], nullptr) << expected.name;
      EXPECT_EQ(loaded.objects[i]->GetName(), expected.name);
      // Accepts derived classes as well, so a control may be a subclass of the listed class.
      EXPECT_TRUE(loaded.objects[i]->IsKindOf(expected.class_info))
          << expected.name << " is not a " << expected.class_name;
    }
  }
}

TEST_F(DialogResourceTest, ChoicesShowNoSelectionUnlessTheResourceGivesOne) {
  // The choices whose resource sets a selection, with the expected index. A choice not named here
  // must report wxNOT_FOUND, so a new preset selection in a resource needs an entry.
  const std::map<std::string, int> resource_selections = {{"choice_exam_size_mode", 0},
                                                          {"choice_exam_study_direction", 2}};
  for (const DialogCase& dialog : dialog_cases()) {
    const LoadedDialog loaded = dialog.load(parent_);
    ScopedDialog owner(loaded.dialog);
    for (std::size_t i = 0; i < loaded.objects.size(); ++i) {
      if (auto* choice = wxDynamicCast(loaded.objects[i], wxChoice)) {
        const auto given = resource_selections.find(dialog.objects[i].name);
        EXPECT_EQ(choice->GetSelection(), given == resource_selections.end() ? wxNOT_FOUND : given->second)
            << dialog.objects[i].name;
      }
    }
  }
}

TEST_F(DialogResourceTest,
       GrowingADialogKeepsControlHeightsAndGivesTheSpaceToItsScrolledAreaOrBelowTheButtons) {
  for (const DialogCase& dialog : dialog_cases()) {
    SCOPED_TRACE(dialog.resource);
    const LoadedDialog loaded = dialog.load(parent_);
    ScopedDialog owner(loaded.dialog);
    // Lets the sizers settle first, so the heights recorded next are those of a finished layout
    // and the later difference comes from the resize alone.
    loaded.dialog->Layout();
    std::vector<int> heights;
    for (wxWindow* object : loaded.objects) {
      heights.push_back(object->GetSize().y);
    }

    // Grows both directions by 300: dialog_stats goes from 820 by 560 to 1120 by 860. The
    // comparisons below depend on this same 300.
    loaded.dialog->SetSize(dialog.size + wxSize(300, 300));
    loaded.dialog->Layout();
    const wxWindow* root_panel = loaded.objects.front();
    // A dialog with a scrolled area gives it the new height; the others leave it below the buttons.
    bool scrolls = false;
    // Starts at 1 because object 0 is the root panel, which grows with the dialog. The index also
    // picks the matching entry in heights, which includes the panel.
    for (std::size_t i = 1; i < loaded.objects.size(); ++i) {
      if (wxDynamicCast(loaded.objects[i], wxScrolledWindow) != nullptr) {
        scrolls = true;
        EXPECT_EQ(loaded.objects[i]->GetSize().y, heights[i] + 300) << dialog.objects[i].name;
      } else {
        EXPECT_EQ(loaded.objects[i]->GetSize().y, heights[i]) << dialog.objects[i].name;
      }
    }
    // Relies on the object list ending with a button; a control appended after the buttons would
    // change what is measured here.
    const wxWindow* last_button = loaded.objects.back();
    if (scrolls) {
      // Allows less than 40 pixels below the button: in a panel 800 high its bottom edge must lie
      // beyond 760. Without a scrolled area the opposite is required, more than 300 pixels left
      // free, so the edge must lie above 500.
      EXPECT_GT(last_button->GetRect().GetBottom() + 40, root_panel->GetClientSize().y)
          << "the buttons stay at the bottom";
    } else {
      EXPECT_LT(last_button->GetRect().GetBottom() + 300, root_panel->GetClientSize().y)
          << "space left below the buttons";
    }
  }
}

TEST_F(DialogResourceTest, EveryOpeningBuildsAFreshDialogFromTheOneLoadedDocument) {
  for (const DialogCase& dialog : dialog_cases()) {
    SCOPED_TRACE(dialog.resource);
    const LoadedDialog first = dialog.load(parent_);
    // The first dialog stays open until the end of the round. The second is therefore loaded while
    // a changed one exists, and comparing the two pointers is meaningful because both objects are
    // alive.
    ScopedDialog first_owner(first.dialog);
    // The first control after the root panel: the status label, or the notice text of dialog_exam_timeout.
    set_shown_text(*first.objects[1], "changed in the first dialog");

    const LoadedDialog second = dialog.load(parent_);
    ScopedDialog second_owner(second.dialog);
    EXPECT_NE(first.dialog, second.dialog);
    EXPECT_NE(shown_text(*second.objects[1]), "changed in the first dialog");

    // Both openings used one copy of the document: once it is unloaded there is no second one left.
    const wxString document_name = "embedded_xrc:" + dialog.resource;
    // The first Unload must find the document and the second must not, although the dialog was
    // opened twice. A loader that added the text again on each opening would leave another copy
    // and make the second call succeed. The name is the prefix plus the resource, as in
    // "embedded_xrc:dialog_stats".
    EXPECT_TRUE(wxXmlResource::Get()->Unload(document_name));
    EXPECT_FALSE(wxXmlResource::Get()->Unload(document_name));
    // After the unload the loader has to add the document again by itself, so it may not merely
    // remember that it once did.
    ScopedDialog reloaded(dialog.load(parent_).dialog);
    EXPECT_NE(reloaded.get(), nullptr);
  }
}

// One use of a dialog and the roles it expects. Several flows can share a resource with different
// roles, so the flow name, not the resource, identifies the row in a failure. A null
// default_button means that the dialog must have no default item.
struct ButtonRolesCase {
  std::string flow;
  std::string resource;
  DialogButtonRoles roles;
  const char* affirmative;  // nullptr: left as wx has it (wxID_OK)
  const char* escape;       // nullptr: left as wx has it (wxID_ANY)
  const char* default_button;
};

// Finds a row by resource name. A name that is not in the table throws, which gtest reports as a
// failure of the calling test, so callers need no null check.
const DialogCase& dialog_case(const std::string& resource) {
  for (const DialogCase& dialog : dialog_cases()) {
    if (dialog.resource == resource) {
      return dialog;
    }
  }
  throw std::logic_error("no dialog " + resource);
}

class DialogButtonRolesTest : public DialogTest {};

TEST_F(DialogButtonRolesTest, EachFlowSetsTheAffirmativeEscapeAndDefaultButtonsOfItsDialog) {
  // Shared resources are the reason for one row per flow: dialog_exam_grade has three, and only
  // the first sets affirmative and escape buttons. The remote decks roles depend on an argument:
  // with entries the default is the download button, without them it is the button to find a deck
  // by id.
  const std::vector<ButtonRolesCase> cases = {
      {"card batch", "dialog_card_batch", card_batch_button_roles, nullptr, "button_card_batch_close",
       nullptr},
      {"text report", "dialog_card_details", text_report_button_roles, "button_card_details_close",
       "button_card_details_close", "button_card_details_close"},
      {"card editor", "dialog_card_editor", card_editor_button_roles, "button_card_save",
       "button_card_cancel", nullptr},
      {"deck properties", "dialog_deck_properties_editor", deck_properties_button_roles,
       "button_deck_properties_save", "button_deck_properties_cancel", nullptr},
      {"duplicate prompt", "dialog_duplicate_prompt", duplicate_prompt_button_roles,
       "button_duplicate_prompt_choose", "button_duplicate_prompt_cancel", "button_duplicate_prompt_choose"},
      {"exam grade", "dialog_exam_grade", exam_grade_button_roles, "button_exam_grade_yes",
       "button_exam_grade_no", "button_exam_grade_yes"},
      {"inexact exam review", "dialog_exam_grade", inexact_exam_review_button_roles, nullptr, nullptr,
       "button_exam_grade_yes"},
      {"quiz answer review", "dialog_exam_grade", quiz_answer_review_button_roles, nullptr, nullptr,
       "button_exam_grade_yes"},
      {"exam question", "dialog_exam_question", exam_question_button_roles, "button_exam_submit",
       "button_exam_end", "button_exam_submit"},
      {"exam setup", "dialog_exam_setup", exam_setup_button_roles, "button_exam_setup_start",
       "button_exam_setup_cancel", "button_exam_setup_start"},
      {"exam summary", "dialog_exam_summary", exam_summary_button_roles, "button_exam_summary_ok",
       "button_exam_summary_ok", "button_exam_summary_ok"},
      {"quiz summary", "dialog_exam_summary", quiz_summary_button_roles, "button_exam_summary_ok", nullptr,
       "button_exam_summary_ok"},
      {"exam notice", "dialog_exam_timeout", exam_notice_button_roles, nullptr, nullptr,
       "button_exam_timeout_next"},
      {"learning dashboard", "dialog_learning_dashboard", learning_dashboard_button_roles,
       "button_learning_dashboard_close", "button_learning_dashboard_close",
       "button_learning_dashboard_close"},
      {"options", "dialog_options", options_button_roles, "button_options_ok", "button_options_cancel",
       "button_options_ok"},
      {"quiz question", "dialog_quiz_question", quiz_question_button_roles, "button_quiz_submit",
       "button_quiz_end", "button_quiz_submit"},
      {"quiz setup", "dialog_quiz_setup", quiz_setup_button_roles, "button_quiz_setup_start",
       "button_quiz_setup_cancel", "button_quiz_setup_start"},
      {"session summary", "dialog_stats", session_summary_button_roles, "button_continue", "button_continue",
       "button_continue"},
      {"remote decks with entries", "dialog_sync_remote_decks", sync_remote_decks_button_roles(true),
       "button_sync_remote_decks_download", "button_sync_remote_decks_close",
       "button_sync_remote_decks_download"},
      {"remote decks without entries", "dialog_sync_remote_decks", sync_remote_decks_button_roles(false),
       "button_sync_remote_decks_find_by_id", "button_sync_remote_decks_close",
       "button_sync_remote_decks_find_by_id"},
  };
  for (const ButtonRolesCase& row : cases) {
    SCOPED_TRACE(row.flow);
    // Loads a new dialog for each row, so roles set for an earlier flow on the same resource
    // cannot carry over and hide a missing one.
    ScopedDialog dialog(dialog_case(row.resource).load(parent_).dialog);
    apply_dialog_button_roles(*dialog, row.roles);
    EXPECT_EQ(dialog->GetAffirmativeId(),
              row.affirmative ? wxXmlResource::GetXRCID(row.affirmative) : wxID_OK);
    // Button names become numeric ids through GetXRCID, the mapping XRC uses when it creates the
    // controls. For the card batch flow this expects the close button's id, while its null
    // affirmative falls back to wxID_OK above.
    EXPECT_EQ(dialog->GetEscapeId(), row.escape ? wxXmlResource::GetXRCID(row.escape) : wxID_ANY);
    wxWindow* expected_default = row.default_button ? dialog->FindWindow(row.default_button) : nullptr;
    EXPECT_EQ(dialog->GetDefaultItem(), expected_default);
  }
}

// The failures end the process; each runs in a child process that first plants a faulty text under the
// resource's name, so the loader finds that text instead of the compiled-in one.
TEST(XrcDialogLoaderDeathTest, AMissingOrMisclassedObjectIsReportedByTheNameTheLoaderExpects) {
  // Each row makes one replacement in an otherwise good text. The first two rename an object, so
  // the lookup by name finds nothing; the last keeps the name and changes the class, so the lookup
  // has to check the type as well.
  const struct {
    std::string resource;
    std::string_view from;
    std::string_view to;
    std::string expected_message;
  } cases[] = {
      // A missing root panel is reported before any control.
      {"dialog_exam_timeout", "name=\"panel_exam_timeout_root\"", "name=\"panel_exam_timeout\"",
       "^Failed to find XRC child: panel_exam_timeout_root\n"},
      {"dialog_card_editor", "name=\"text_card_prompt\"", "name=\"text_card_question\"",
       "^Failed to find XRC child: text_card_prompt\n"},
      // A control of another class is not accepted.
      {"dialog_stats", "class=\"wxButton\" name=\"button_continue\"",
       "class=\"wxStaticText\" name=\"button_continue\"", "^Failed to find XRC child: button_continue\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.resource);
    const DialogCase& dialog = dialog_case(row.resource);
    const std::string text = replace_all(dialog.text, row.from, row.to);
    // The statement runs in a child process, so the planted document never reaches this process's
    // resources. The document must be added before the load, under the same resource name. The
    // message is a regular expression matched against stderr, and its leading ^ allows no output
    // ahead of it.
    EXPECT_DEATH(
        {
          (void)add_xrc_document(row.resource, text);
          (void)dialog.load(nullptr);
        },
        row.expected_message);
  }
}

TEST(XrcDialogLoaderDeathTest, TextsThatDoNotLoadOrLackTheDialogEndTheProgramWithTheirOwnMessage) {
  // Puts a zero byte at index 10, inside the word "version" of the XML declaration. The string
  // keeps its full length, so the loader gets the whole text with the zero in it rather than one
  // cut short there.
  const std::string with_zero_byte = std::string(xrc_texts::dialog_stats).insert(10, 1, '\0');
  EXPECT_DEATH((void)load_xrc_dialog_root(nullptr, "dialog_broken", with_zero_byte),
               "^Failed to load XRC data: Invalid XRC data\n");
  // Cut off within a tag, so parsing fails. This has a different message from the zero byte case,
  // which tells the two causes apart.
  EXPECT_DEATH((void)load_xrc_dialog_root(nullptr, "dialog_broken", "<resource><object"),
               "^Failed to load XRC data: Failed to load XRC from string\n");
  // The text is well formed, but its dialog is called dialog_stats. Loading it succeeds and only
  // the search for dialog_broken fails, which gives the third message, with the name that was
  // asked for.
  EXPECT_DEATH((void)load_xrc_dialog_root(nullptr, "dialog_broken", xrc_texts::dialog_stats),
               "^Failed to load XRC root object: dialog_broken\n");
}

}  // namespace
}  // namespace brelin
