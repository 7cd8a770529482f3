// The program's start on the large deck (50,000 cards, 1,000,000 answers): from loading the main window to
// the wired, rendered and shown frame. Target: under 2 s. And a menu opening of the started window, whose
// settings name a sync login, with the desktop's credential store: run it under a session bus with a keyring
// (tests/settings/run_with_keyring.sh) to see what asking the store would cost.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <fstream>

#include "../app/large_deck_folder.h"
#include "frame/app_init.h"
#include "platform/locale.h"
#include "settings/credential_store.h"

namespace brelin {
namespace {

void BM_StartToShownFrame(benchmark::State& state) {
  const bench::LargeDeckFolder& deck = bench::large_deck_with_ids();
  // The default deck "decks/deck.brelin-deck" beside the executable is the large deck.
  FixedProgramLocation program(deck.deck_path().parent_path().parent_path() / "brelin");
  FixedClock clock(bench::kLargeDeckNow);
  FixedEnvironment environment;
  InMemoryCredentialStore credentials;
  StartupServices services;
  services.app = AppServices{&clock, &system_file_system(), &program};
  services.credentials = &credentials;
  services.environment = &environment;
  for (auto _ : state) {
    auto started = run_app_init(services);
    if (!started) return state.SkipWithError("the large deck did not open");
    wxFrame* frame = (*started)->frame.frame.get();
    if (frame == nullptr || !frame->IsShown()) return state.SkipWithError("the frame is not shown");
    state.PauseTiming();
    frame->Destroy();
    started->reset();
    wxTheApp->ProcessIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToShownFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MenuOpening(benchmark::State& state) {
  const bench::LargeDeckFolder& deck = bench::large_deck_with_ids();
  const std::filesystem::path folder = deck.deck_path().parent_path().parent_path();
  FixedProgramLocation program(folder / "brelin");
  std::ofstream(folder / "brelin.ini") << "[sync]\nsync_server_url=https://sync.example.org/\n"
                                          "sync_owner_identity=@bench@example.org\n";
  FixedClock clock(bench::kLargeDeckNow);
  FixedEnvironment environment;
  StartupServices services;
  services.app = AppServices{&clock, &system_file_system(), &program};
  services.environment = &environment;
  auto started = run_app_init(services);
  if (!started) return state.SkipWithError("the large deck did not open");
  wxFrame* frame = (*started)->frame.frame.get();
  for (auto _ : state) {
    wxMenuEvent open(wxEVT_MENU_OPEN);
    open.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(open);
  }
  frame->Destroy();
  started->reset();
  wxTheApp->ProcessIdle();
  std::filesystem::remove(folder / "brelin.ini");
}
BENCHMARK(BM_MenuOpening)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brelin
