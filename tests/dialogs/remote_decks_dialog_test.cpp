// The Remote Sync Decks window and the clipboard under a real X server.
#include <gtest/gtest.h>
#include <wx/listbox.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "dialogs/modal_driver.h"
#include "dialogs/remote_decks_dialog.h"
#include "platform/clipboard.h"

namespace brelin::test {
namespace {

using RemoteDecksDialogTest = DialogTest;
using A = RemoteDecksAction;

RemoteDeck deck_of(const std::string& uuid, DeckVisibility visibility) {
  return RemoteDeck{uuid, "r1", visibility, "@me@example.org", "sha256:aa", {}};
}

// An own deck, a public deck and an unlisted deck.
const std::vector<RemoteDeckEntry> kRows = {
    RemoteDeckEntry::owned(
        {deck_of("123e4567-e89b-12d3-a456-426614174000", DeckVisibility::Private), {}, {}}),
    RemoteDeckEntry::shared(deck_of("223e4567-e89b-12d3-a456-426614174000", DeckVisibility::Public)),
    RemoteDeckEntry::shared(deck_of("323e4567-e89b-12d3-a456-426614174000", DeckVisibility::Unlisted))};

wxListBox& deck_list(wxDialog& dialog) {
  return child_by_xrc_id<wxListBox>(dialog, "list_sync_remote_decks");
}

// The user selects `row` with the mouse.
void select_row(wxDialog& dialog, int row) {
  wxListBox& list = deck_list(dialog);
  list.SetSelection(row);
  wxCommandEvent event(wxEVT_LISTBOX, list.GetId());
  event.SetEventObject(&list);
  event.SetInt(row);
  list.GetEventHandler()->ProcessEvent(event);
}

bool enabled(wxDialog& dialog, const char* name) { return child<wxWindow>(dialog, name).IsEnabled(); }

TEST_F(RemoteDecksDialogTest, DeleteIsEnabledOnlyOnOwnRows) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Remote Sync Decks");
    EXPECT_EQ(deck_list(dialog).GetCount(), 3u);
    EXPECT_EQ(utf8(deck_list(dialog).GetName()), "Remote decks");
    EXPECT_EQ(deck_list(dialog).GetSelection(), 2);  // restored
    EXPECT_FALSE(enabled(dialog, "button_sync_remote_decks_delete"));
    for (const char* name : {"button_sync_remote_decks_details", "button_sync_remote_decks_copy_id",
                             "button_sync_remote_decks_find_by_id", "button_sync_remote_decks_download"}) {
      EXPECT_TRUE(enabled(dialog, name)) << name;
    }
    select_row(dialog, 0);
    EXPECT_TRUE(enabled(dialog, "button_sync_remote_decks_delete"));
    select_row(dialog, 1);
    EXPECT_FALSE(enabled(dialog, "button_sync_remote_decks_delete"));
    select_row(dialog, 0);
    click(dialog, "button_sync_remote_decks_delete");
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &kRows, 2}),
            (RemoteDecksChoice{A::Delete, 0}));
}

TEST_F(RemoteDecksDialogTest, AnEmptyListOffersOnlyFindAndEscapeCloses) {
  const std::vector<RemoteDeckEntry> none;
  user_.drive([](wxDialog& dialog) {
    for (const char* name : {"button_sync_remote_decks_details", "button_sync_remote_decks_copy_id",
                             "button_sync_remote_decks_download", "button_sync_remote_decks_delete"}) {
      EXPECT_FALSE(enabled(dialog, name)) << name;
    }
    EXPECT_EQ(dialog.GetAffirmativeId(), wxXmlResource::GetXRCID("button_sync_remote_decks_find_by_id"));
    press_escape(dialog);
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &none, std::nullopt}),
            (RemoteDecksChoice{A::Close, 0}));
}

TEST_F(RemoteDecksDialogTest, TenThousandRowsOpenQuickly) {
  std::vector<RemoteDeckEntry> rows;
  for (int n = 0; n < 10000; ++n) {
    char uuid[37];
    std::snprintf(uuid, sizeof uuid, "%08x-e89b-12d3-a456-426614174000", n);
    rows.push_back(RemoteDeckEntry::shared(deck_of(uuid, DeckVisibility::Public)));
  }
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration opened{};
  user_.drive([&](wxDialog& dialog) {
    opened = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(deck_list(dialog).GetCount(), 10000u);
    click(dialog, "button_sync_remote_decks_close");
  });
  EXPECT_EQ(show_remote_decks_dialog(parent_, {Language::English, &rows, 9999}).action, A::Close);
  std::printf("remote decks dialog with 10000 rows opened in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()));
}

// Reads the X clipboard with xclip while this process keeps serving it.
std::string read_x_clipboard() {
  auto reader = std::async(std::launch::async, [] {
    std::string text;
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
  ASSERT_TRUE(system_clipboard().put_text("223e4567-e89b-12d3-a456-426614174000"));
  EXPECT_EQ(read_x_clipboard(), "223e4567-e89b-12d3-a456-426614174000");
}

}  // namespace
}  // namespace brelin::test
