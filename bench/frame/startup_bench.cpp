// The program's start on the large deck (50,000 cards, 1,000,000 answers): from loading the main window to
// the wired, rendered and shown frame. Target: under 2 s.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>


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

}  // namespace
}  // namespace brelin
