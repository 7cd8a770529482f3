// Screenshots of the main window for the documentation: the ready view and the guess and response views of
// a small deck. Runs only when BRELIN_SCREENSHOT_DIR names the folder for the PNG files.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "app/session_starts.h"
#include "deck_view/ready_screen.h"
#include "deck_view/ready_view_fixture.h"

namespace brelin::test {
namespace {

constexpr std::string_view kSmallDeck =
    "deck_version=2\n:::\n\nla casa\n---\nthe house\n=1=\n\nel perro\n---\nthe dog\n=2=\n\nel gato\n---\nthe "
    "cat\n=3=\n\nel árbol\n---\nthe tree\n=4=\n\nel río\n---\nthe river\n=5=\n";

void save_window(wxWindow& window, const std::filesystem::path& path) {
  for (int round = 0; round < 20; ++round) {
    wxYield();
    wxMilliSleep(10);
  }
  const wxSize size = window.GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  wxClientDC screen(&window);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  memory.SelectObject(wxNullBitmap);
  ASSERT_TRUE(bitmap.SaveFile(path.string(), wxBITMAP_TYPE_PNG));
}

TEST_F(ReadyViewTest, Screenshots) {
  const char* folder = std::getenv("BRELIN_SCREENSHOT_DIR");
  if (folder == nullptr) GTEST_SKIP() << "BRELIN_SCREENSHOT_DIR is not set";
  wxInitAllImageHandlers();
  open_in_cell(kSmallDeck);
  wxFrame& window = *frame_.frame.get();
  window.SetSize(1000, 760);
  window.Show();
  draw_after_change();
  save_window(window, std::filesystem::path(folder) / "ready.png");

  start_scheduled_review(*cell_->borrow_mut());
  draw();
  save_window(window, std::filesystem::path(folder) / "guess.png");

  cell_->borrow_mut()->session->guess = 3;
  cell_->borrow_mut()->status_text = "Response shown.";
  draw();
  save_window(window, std::filesystem::path(folder) / "response.png");
  window.Hide();
}

}  // namespace
}  // namespace brelin::test
