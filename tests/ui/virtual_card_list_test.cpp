#include "ui/virtual_card_list.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace brelin {
namespace {

CardListRows rows_of(std::vector<std::string> rows) {
  return std::make_shared<const std::vector<std::string>>(std::move(rows));
}

// A shown frame holding one card list, and the list-box events the list sends.
class VirtualCardListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(400, 300));
    list_ = new VirtualCardList;
    list_->Create(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 200),
                  wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { selected_.push_back(event.GetInt()); });
    list_->Bind(wxEVT_LISTBOX_DCLICK,
                [this](wxCommandEvent& event) { activated_.push_back(event.GetInt()); });
    frame_->Show();
    list_->set_rows(rows_of({"first", "second", "third"}));
    wxTheApp->Yield();
  }
  void TearDown() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  // The window inside the list that takes the keys and the mouse.
  wxWindow& inner() const { return *list_->GetChildren().front(); }

  // A navigation key as the toolkit delivers it to the inner window.
  void press(int key_code) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key_code;
    event.SetEventObject(&inner());
    inner().GetEventHandler()->ProcessEvent(event);
  }

  wxFrame* frame_ = nullptr;
  VirtualCardList* list_ = nullptr;
  std::vector<int> selected_;
  std::vector<int> activated_;
};

TEST_F(VirtualCardListTest, ShowsItsRowsThroughTheListBoxCalls) {
  EXPECT_EQ(list_->GetCount(), 3u);
  EXPECT_EQ(list_->GetItemCount(), 3);
  EXPECT_EQ(list_->GetString(1).utf8_string(), "second");
  EXPECT_EQ(list_->GetItemText(2).utf8_string(), "third");
  EXPECT_EQ(list_->GetString(3).utf8_string(), "") << "a row past the end";
  EXPECT_EQ(list_->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(list_->shows(list_));
  EXPECT_TRUE(list_->shows(&inner()));
  EXPECT_FALSE(list_->shows(frame_));

  list_->Clear();
  EXPECT_EQ(list_->GetCount(), 0u);
  EXPECT_EQ(list_->GetItemCount(), 0);
}

// Selecting from code is silent, as in a list box; the user's keys send the list box's events.
TEST_F(VirtualCardListTest, OnlyTheUsersChoicesSendEvents) {
  list_->SetSelection(1);
  EXPECT_EQ(list_->GetSelection(), 1);
  EXPECT_TRUE(list_->IsSelected(1));
  list_->Deselect(1);
  EXPECT_EQ(list_->GetSelection(), wxNOT_FOUND);
  list_->SetSelection(0);
  list_->SetSelection(wxNOT_FOUND);
  EXPECT_EQ(list_->GetSelection(), wxNOT_FOUND);
  list_->SetSelection(7);
  EXPECT_EQ(list_->GetSelection(), wxNOT_FOUND) << "a row past the end is ignored";
  EXPECT_TRUE(selected_.empty());

  list_->SetSelection(1);
  press(WXK_DOWN);
  EXPECT_EQ(list_->GetSelection(), 2);
  press(WXK_RETURN);
  EXPECT_EQ(selected_, std::vector<int>{2});
  EXPECT_EQ(activated_, std::vector<int>{2});
}

// Fresh rows without a selection have no current row, from which the list's own keys would move; the first
// arrow key selects the first row, as in a list box.
TEST_F(VirtualCardListTest, AnArrowKeyInFreshRowsSelectsTheFirst) {
  list_->Clear();
  list_->set_rows(rows_of({"a", "b"}));
  press(WXK_DOWN);
  EXPECT_EQ(list_->GetSelection(), 0);
  press(WXK_DOWN);
  EXPECT_EQ(list_->GetSelection(), 1);
  EXPECT_EQ(selected_, (std::vector<int>{0, 1}));

  list_->Clear();
  press(WXK_DOWN);
  EXPECT_EQ(selected_, (std::vector<int>{0, 1})) << "no rows, nothing to select";
}

// A long row widens the column, so it scrolls sideways instead of being cut; the list's best size stays the
// same, so no row ever widens the window.
TEST_F(VirtualCardListTest, TheColumnFitsTheWidestRowAndTheBestSizeIgnoresTheRows) {
  const wxSize best = list_->GetBestSize();
  EXPECT_EQ(list_->GetColumnWidth(0), list_->GetClientSize().GetWidth()) << "short rows fill the width";

  const std::string long_row = "Wide " + std::string(150, 'W') + " ñandú 日本語";
  list_->set_rows(rows_of({"short", long_row}));
  const int drawn = list_->GetTextExtent(wxString::FromUTF8(long_row)).GetWidth();
  EXPECT_GE(list_->GetColumnWidth(0), drawn);
  EXPECT_LT(list_->GetColumnWidth(0), drawn + drawn / 4) << "not much wider than the row";
  EXPECT_EQ(list_->GetBestSize(), best);

  wxFont larger = list_->GetFont();
  larger.SetPointSize(larger.GetPointSize() * 2);
  list_->SetFont(larger);
  EXPECT_GE(list_->GetColumnWidth(0), list_->GetTextExtent(wxString::FromUTF8(long_row)).GetWidth());

  list_->set_rows(rows_of({"short"}));
  EXPECT_EQ(list_->GetColumnWidth(0), list_->GetClientSize().GetWidth());
}

}  // namespace
}  // namespace brelin
