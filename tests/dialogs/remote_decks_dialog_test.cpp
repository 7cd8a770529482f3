// The Remote Sync Decks window and the clipboard under a real X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "dialogs/modal_driver.h"
#include "dialogs/remote_decks_dialog.h"
#include "platform/clipboard.h"
#include "ui/virtual_text_list.h"

namespace brelin::test {
namespace {

using RemoteDecksDialogTest = DialogTest;
using A = RemoteDecksAction;

// Only the id and the visibility vary between decks; the other fields are fixed, so a test that
// compares rows depends on those two and on whether the entry is owned or shared.
RemoteDeck deck_of(const std::string& uuid, DeckVisibility visibility) {
  return RemoteDeck{uuid, "r1", visibility, "@me@example.org", "sha256:aa", {}};
}

// An own deck, a public deck and an unlisted deck.
const std::vector<RemoteDeckEntry> kRows = {
    RemoteDeckEntry::owned(
        {deck_of("123e4567-e89b-12d3-a456-426614174000", DeckVisibility::Private), {}, {}}),
    RemoteDeckEntry::shared(deck_of("223e4567-e89b-12d3-a456-426614174000", DeckVisibility::Public)),
    RemoteDeckEntry::shared(deck_of("323e4567-e89b-12d3-a456-426614174000", DeckVisibility::Unlisted))};

// Looks the list up by its XRC id because the window name does not match the resource name: the
// first test below expects GetName() to give "Remote decks".
VirtualTextList& deck_list(wxDialog& dialog) {
  return child_by_xrc_id<VirtualTextList>(dialog, "list_sync_remote_decks");
}

// The user selects `row` with the mouse.
void select_row(wxDialog& dialog, int row) {
  VirtualTextList& list = deck_list(dialog);
  // The selection changes before the event goes out, so a handler that asks the list for its
  // selected row finds the new one, not the row left behind.
  list.select_row(static_cast<std::size_t>(row));
  wxListEvent event(wxEVT_LIST_ITEM_SELECTED, list.GetId());
  event.SetEventObject(&list);
  event.m_itemIndex = row;
  list.GetEventHandler()->ProcessEvent(event);
}

bool enabled(wxDialog& dialog, const char* name) { return child<wxWindow>(dialog, name).IsEnabled(); }

// Opens on row 2, the unlisted deck, where Delete is off. It turns on at row 0, the own deck, and
// off again at row 1, the public one, so the button has to follow each selection event and not
// just the state at opening.
TEST_F(RemoteDecksDialogTest, DeleteIsEnabledOnlyOnOwnRows) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Remote Sync Decks");
    EXPECT_EQ(deck_list(dialog).row_count(), 3u);
    EXPECT_EQ(utf8(deck_list(dialog).GetItemText(1)), remote_deck_list_label(kRows[1], Language::English));
    EXPECT_EQ(utf8(deck_list(dialog).GetName()), "Remote decks");
    EXPECT_EQ(deck_list(dialog).selected_row(), 2u);  // restored
    EXPECT_FALSE(enabled(dialog, "button_sync_remote_decks_delete"));
    // These four need a row but not an own one, so they are on while the unlisted deck is
    // selected.
    for (const char* name : {"button_sync_remote_decks_details", "button_sync_remote_decks_copy_id",
                             "button_sync_remote_decks_find_by_id", "button_sync_remote_decks_download"}) {
      EXPECT_TRUE(enabled(dialog, name)) << name;
    }
    select_row(dialog, 0);
    EXPECT_TRUE(enabled(dialog, "button_sync_remote_decks_delete"));
    select_row(dialog, 1);
    EXPECT_FALSE(enabled(dialog, "button_sync_remote_decks_delete"));
    // Goes back to the own row, since Delete is off on row 1 and the expected choice names row 0.
    select_row(dialog, 0);
    click(dialog, "button_sync_remote_decks_delete");
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &kRows, 2}),
            (RemoteDecksChoice{A::Delete, 0}));
}

// The dialog opens on row 0 and the script moves to row 1 before Enter, so a result of row 1 shows
// that the selection at the time of the key counts, not the one passed in.
TEST_F(RemoteDecksDialogTest, EnterOnARowDownloadsIt) {
  user_.drive([](wxDialog& dialog) {
    select_row(dialog, 1);
    // The keys go to the list's inner window (its only child without a header), which holds the rows.
    for (wxWindow* inner : deck_list(dialog).GetChildren()) {
      wxKeyEvent enter(wxEVT_CHAR);
      enter.m_keyCode = WXK_RETURN;
      enter.SetEventObject(inner);
      // Follows the order of real keys: the char event is sent only when no handler consumed the
      // key-down. Sending both regardless could handle one Enter twice.
      if (!press_key(*inner, WXK_RETURN, WXK_RETURN)) inner->GetEventHandler()->ProcessEvent(enter);
    }
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &kRows, 0}),
            (RemoteDecksChoice{A::Download, 1}));
}

TEST_F(RemoteDecksDialogTest, AnEmptyListOffersOnlyFindAndEscapeCloses) {
  const std::vector<RemoteDeckEntry> none;
  user_.drive([](wxDialog& dialog) {
    for (const char* name : {"button_sync_remote_decks_details", "button_sync_remote_decks_copy_id",
                             "button_sync_remote_decks_download", "button_sync_remote_decks_delete"}) {
      EXPECT_FALSE(enabled(dialog, name)) << name;
    }
    // With no rows the default action moves to Find by ID, the one row-independent action, so
    // Enter would not land on a disabled button.
    EXPECT_EQ(dialog.GetAffirmativeId(), wxXmlResource::GetXRCID("button_sync_remote_decks_find_by_id"));
    press_escape(dialog);
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &none, std::nullopt}),
            (RemoteDecksChoice{A::Close, 0}));
}

// The time is printed and not checked, so a slow machine does not fail the test. What can fail is
// the row count, the restored selection of the last row, 9999, or the way the dialog closes.
TEST_F(RemoteDecksDialogTest, TenThousandRowsOpenQuickly) {
  std::vector<RemoteDeckEntry> rows;
  for (int n = 0; n < 10000; ++n) {
    // Room for the 36 characters of a UUID and the terminating zero. The eight hex digits come
    // from the row number, so row 9999 gets 0000270f and no two rows share an id.
    char uuid[37];
    std::snprintf(uuid, sizeof uuid, "%08x-e89b-12d3-a456-426614174000", n);
    rows.push_back(RemoteDeckEntry::shared(deck_of(uuid, DeckVisibility::Public)));
  }
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration opened{};
  user_.drive([&](wxDialog& dialog) {
    // Taken first in the script, which starts from the event queue once the modal loop runs, so
    // the span covers building and filling the dialog but not the checks below.
    opened = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(deck_list(dialog).row_count(), 10000u);
    EXPECT_EQ(deck_list(dialog).selected_row(), 9999u);
    click(dialog, "button_sync_remote_decks_close");
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &rows, 9999}).action, A::Close);
  std::printf("remote decks dialog with 10000 rows opened in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()));
}

// Reads the X clipboard with xclip while this process keeps serving it.
std::string read_x_clipboard() {
  // xclip asks the owner of the clipboard for its text, and that owner is this process, which
  // answers from its event loop. A blocking read on the GUI thread would wait for itself, so the
  // read runs on another thread while this one yields every 10 ms until the result is ready.
  auto reader = std::async(std::launch::async, [] {
    std::string text;
    // The timeout ends xclip after five seconds without an answer. That closes the pipe, ends the
    // read loop and makes the test fail on the text instead of hanging.
    if (FILE* pipe = popen("timeout 5 xclip -o -selection clipboard", "r")) {
      char buffer[256];
      while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
      pclose(pipe);
    }
    return text;
  });
  while (reader.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wxTheApp->Yield(true);
  return reader.get();
}

TEST_F(RemoteDecksDialogTest, CopiedDeckIdReachesTheXClipboard) {
  // Stops here if the text was not accepted, since reading back would then compare whatever the
  // clipboard held before.
  ASSERT_TRUE(system_clipboard().put_text("223e4567-e89b-12d3-a456-426614174000"));
  EXPECT_EQ(read_x_clipboard(), "223e4567-e89b-12d3-a456-426614174000");
}

}  // namespace
}  // namespace brelin::test
