// A restore killed at any point, then the next opening's recovery: the deck, its review database and its
// audio always come from one bundle. Each round forks a child that restores bundle B over deck A and dies by
// SIGKILL at a random file-system call (or, with BRELIN_RESTORE_KILL_TIMER=1, after a random delay); the
// parent then recovers as an opening does and checks every file. BRELIN_RESTORE_KILLS sets the number of
// rounds (CI runs a few dozen; tests/backups/restore_kill_runs.sh runs hundreds) and BRELIN_RESTORE_KILL_SEED
// the random seed. A second test never resets the folder between its rounds, so that journals left by kills
// meet later restores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "backups/deck_bundle.h"
#include "backups/restore_journal.h"
#include "engine/deck_paths.h"
#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_in_new_folders;

constexpr int kAudioFiles = 24;
using test::kTestNow;

// The real file system, counting its calls; ends the process with SIGKILL at call number `kill_at` (never
// when 0).
class KillingFileSystem {
 public:
  explicit KillingFileSystem(long kill_at) {
    fs_.before_every_call([this, kill_at] {
      if (++calls_ == kill_at) ::kill(::getpid(), SIGKILL);
    });
  }
  FileSystem& fs() { return fs_; }
  long calls() const { return calls_; }

 private:
  test::FailingFileSystem fs_;
  long calls_ = 0;
};

long environment_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// The seed of a test's random kills: BRELIN_RESTORE_KILL_SEED, else a fresh one.
unsigned kill_seed() {
  return static_cast<unsigned>(environment_number("BRELIN_RESTORE_KILL_SEED", std::random_device{}()));
}

std::string deck_text(char bundle) { return std::string("card\n---\n") + bundle + "\n===\n"; }
std::string audio_bytes(char bundle, int file) { return std::string(200 + file * 37, bundle); }
std::string audio_name(int file) { return "words/" + std::to_string(file) + (file % 2 ? ".opus" : ".wav"); }

// Writes deck `bundle` ('A' or 'B') into `folder`: the deck, a review database with one answer under the
// key of the bundle's letter, and its audio.
void write_deck(const fs::path& folder, char bundle) {
  const fs::path deck = folder / "words.brelin-deck";
  write_file_in_new_folders(deck, deck_text(bundle));
  {
    auto store = open_review_store(review_db_path_for_deck(deck));
    ASSERT_OK(store);
    ASSERT_OK(record_review(*store, std::string(1, bundle), PromptGuess::ProbablyKnow, RecallFeedback::Good,
                            kTestNow));
  }
  for (int file = 0; file < kAudioFiles; ++file) {
    write_file_in_new_folders(folder / audio_name(file), audio_bytes(bundle, file));
  }
}

std::size_t answers_of(const fs::path& db, std::string_view key) {
  auto store = open_review_store(db);
  if (!store) return 0;
  auto history = load_review_history(*store, key);
  return history ? history->size() : 0;
}

class RestoreKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_deck(dir_ / "pristine", 'A');
    write_deck(dir_ / "source", 'B');
    const fs::path source = dir_ / "source" / "words.brelin-deck";
    auto store = open_review_store(review_db_path_for_deck(source));
    ASSERT_OK(store);
    ASSERT_OK(
        write_deck_bundle_with_review_snapshot(source, review_db_path_for_deck(source), *store, bundle()));
    const fs::path pristine = dir_ / "pristine" / "words.brelin-deck";
    auto pristine_store = open_review_store(review_db_path_for_deck(pristine));
    ASSERT_OK(pristine_store);
    ASSERT_OK(write_deck_bundle_with_review_snapshot(pristine, review_db_path_for_deck(pristine),
                                                     *pristine_store, bundle_a()));
  }

  fs::path decks() const { return dir_ / "decks"; }
  fs::path deck() const { return decks() / "words.brelin-deck"; }
  fs::path bundle() const { return dir_ / "b.zip"; }
  fs::path bundle_a() const { return dir_ / "a.zip"; }

  void reset_to_deck_a() {
    fs::remove_all(decks());
    fs::remove_all(dir_ / "backups");
    fs::copy(dir_ / "pristine", decks(), fs::copy_options::recursive);
  }

  // The file-system calls of one whole restore of B over A.
  long calls_of_a_whole_restore() {
    reset_to_deck_a();
    KillingFileSystem counter(0);
    auto plan = open_deck_bundle(bundle(), decks(), counter.fs());
    EXPECT_OK(plan);
    if (plan)
      EXPECT_OK(restore_deck_bundle(bundle(), decks(), dir_ / "backups", kTestNow, *plan, counter.fs()));
    return counter.calls();
  }

  // The restore as a child process runs it; ends the child with status 0, or 2 when the restore failed.
  [[noreturn]] void restore_in_child(FileSystem& file_system) {
    auto plan = open_deck_bundle(bundle(), decks(), file_system);
    bool restored =
        plan && restore_deck_bundle(bundle(), decks(), dir_ / "backups", kTestNow, *plan, file_system);
    ::_exit(restored ? 0 : 2);
  }

  // Forks a child that restores; `killer` gets its pid and may kill it. Returns the wait status.
  template <class Killer>
  int run_child(long kill_at, Killer killer) {
    const pid_t child = ::fork();
    if (child == 0) {
      KillingFileSystem killing(kill_at);
      restore_in_child(killing.fs());
    }
    // Never kill(-1, ...): that would signal every process of the user.
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return -1;
    }
    killer(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  // Every file comes from one bundle, `expected` when it is not 0.
  void expect_one_bundle(const std::string& round, char expected = 0) {
    const std::string text = read_file_bytes(deck());
    const char letter = text == deck_text('A') ? 'A' : text == deck_text('B') ? 'B' : '?';
    ASSERT_NE(letter, '?') << round << ": deck holds " << text;
    if (expected != 0) {
      EXPECT_EQ(letter, expected) << round << ": the deck is not the last restore's";
    }
    const fs::path db = review_db_path_for_deck(deck());
    EXPECT_EQ(answers_of(db, std::string(1, letter)), 1u) << round << ": database of the other bundle";
    EXPECT_EQ(answers_of(db, letter == 'A' ? "B" : "A"), 0u) << round << ": database of the other bundle";
    for (int file = 0; file < kAudioFiles; ++file) {
      EXPECT_EQ(read_file_bytes(decks() / audio_name(file)), audio_bytes(letter, file))
          << round << ": " << audio_name(file) << " of the other bundle";
    }
    for (const auto& item : fs::directory_iterator(decks())) {
      EXPECT_FALSE(item.path().extension() == ".journal") << round << ": " << item.path();
    }
  }

  TempDir dir_;
};

TEST_F(RestoreKillTest, AfterAKillAnywhereTheNextOpeningHasOneBundlesFiles) {
  const long rounds = environment_number("BRELIN_RESTORE_KILLS", 40);
  const bool by_timer = environment_number("BRELIN_RESTORE_KILL_TIMER", 0) != 0;
  const unsigned seed = kill_seed();
  std::mt19937 random(seed);

  // One whole restore, to learn how many calls (and how long) it takes.
  reset_to_deck_a();
  KillingFileSystem counter(0);
  const auto started = std::chrono::steady_clock::now();
  auto plan = open_deck_bundle(bundle(), decks(), counter.fs());
  ASSERT_OK(plan);
  ASSERT_OK(restore_deck_bundle(bundle(), decks(), dir_ / "backups", kTestNow, *plan, counter.fs()));
  const auto whole = std::chrono::steady_clock::now() - started;
  expect_one_bundle("whole restore");

  for (long round = 0; round < rounds; ++round) {
    reset_to_deck_a();
    std::uniform_int_distribution<long> call(1, counter.calls());
    std::uniform_int_distribution<long> micros(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    const long kill_at = by_timer ? 0 : call(random);
    const long delay = micros(random);
    const int status = run_child(kill_at, [&](pid_t child) {
      if (!by_timer) return;
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      ::kill(child, SIGKILL);
    });
    ASSERT_FALSE(HasFailure());
    const std::string name =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) +
        (by_timer ? " delay " + std::to_string(delay) + " us" : " kill at call " + std::to_string(kill_at));
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << name;
    auto recovered = finish_interrupted_restore(deck(), dir_ / "backups", kTestNow);
    ASSERT_TRUE(recovered) << name << ": " << recovered.error().text;
    expect_one_bundle(name);
    if (HasFailure()) return;
  }
}

// Rounds that never reset the folder: one or two restores of B killed at random calls, then often a whole
// restore of A, then the opening's recovery. A journal the kills left must never be followed over the later
// restore, and two left journals of one deck must never mix.
TEST_F(RestoreKillTest, AKilledRestoreNeverReachesOverALaterOne) {
  const long rounds = environment_number("BRELIN_RESTORE_KILLS", 40) / 2;
  const unsigned seed = kill_seed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> call(1, calls_of_a_whole_restore());
  ASSERT_FALSE(HasFailure());
  std::bernoulli_distribution coin(0.5);

  for (long round = 0; round < rounds; ++round) {
    std::string name = "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": kills at";
    const int kills = coin(random) ? 2 : 1;
    for (int kill = 0; kill < kills; ++kill) {
      const long kill_at = call(random);
      name += " " + std::to_string(kill_at);
      const int status = run_child(kill_at, [](pid_t) {});
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << name;
    }
    char expected = 0;
    if (coin(random)) {
      name += ", then a whole restore of A";
      auto again = open_deck_bundle(bundle_a(), decks());
      ASSERT_OK(again);
      auto restored = restore_deck_bundle(bundle_a(), decks(), dir_ / "backups", kTestNow, *again);
      ASSERT_TRUE(restored) << name << ": " << restored.error().text;
      expected = 'A';
    }
    auto recovered = finish_interrupted_restore(deck(), dir_ / "backups", kTestNow);
    ASSERT_TRUE(recovered) << name << ": " << recovered.error().text;
    expect_one_bundle(name, expected);
    if (HasFailure()) return;
  }
}

// Killed restores whose program folder is then renamed: the next opening, in the folder's new place, still
// gives one bundle's files.
TEST_F(RestoreKillTest, AKilledRestoreIsFinishedWhereverTheProgramFolderNowIs) {
  const long rounds = environment_number("BRELIN_RESTORE_KILLS", 40) / 4;
  const unsigned seed = kill_seed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> call(1, calls_of_a_whole_restore());
  ASSERT_FALSE(HasFailure());
  const fs::path moved = dir_ / "moved";
  for (long round = 0; round < rounds; ++round) {
    reset_to_deck_a();
    const long kill_at = call(random);
    const std::string name = "seed " + std::to_string(seed) + " round " + std::to_string(round) +
                             " kill at call " + std::to_string(kill_at);
    const int status = run_child(kill_at, [](pid_t) {});
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << name;
    fs::create_directories(moved);
    fs::rename(decks(), moved / "decks");
    if (fs::exists(dir_ / "backups")) fs::rename(dir_ / "backups", moved / "backups");
    auto recovered =
        finish_interrupted_restore(moved / "decks" / "words.brelin-deck", moved / "backups", kTestNow);
    ASSERT_TRUE(recovered) << name << ": " << recovered.error().text;
    EXPECT_NE(recovered->outcome, InterruptedRestore::SetAside) << name << ": " << recovered->reason;
    fs::rename(moved / "decks", decks());
    fs::remove_all(moved);
    expect_one_bundle(name);
    if (HasFailure()) return;
  }
}

// The put-back of a safety backup, killed at its file-system calls: the next opening puts it back whole,
// never carrying on the restore it undoes.
TEST_F(RestoreKillTest, APutBackKilledAnywhereIsPutBackWholeAtTheNextOpening) {
  // Bundle B as a restore stages it.
  const fs::path staged_b = dir_ / "staged-b";
  auto staged_plan = open_deck_bundle(bundle(), staged_b);
  ASSERT_OK(staged_plan);
  ASSERT_OK(restore_deck_bundle(bundle(), staged_b, dir_ / "scratch", kTestNow, *staged_plan));
  const fs::path staging = decks() / ".brelin-restore-77-0.tmp";
  // A restore of B over A killed after its first move, with one staged file lost since.
  const auto interrupt = [&] {
    reset_to_deck_a();
    fs::create_directories(dir_ / "backups");
    fs::copy_file(bundle_a(), dir_ / "backups" / "words-1.zip");
    fs::copy(staged_b, staging, fs::copy_options::recursive);
    InstallJournal journal{"words.brelin-deck", dir_ / "backups" / "words-1.zip", {}};
    for (const auto& entry : staged_plan->entries)
      journal.steps.push_back({entry.target_path, entry.is_directory});
    fs::rename(staging / "words.brelin-deck", deck());
    fs::remove(staging / audio_name(0));
    fs::remove(decks() / audio_name(0));
    ASSERT_OK(write_file_atomically(install_journal_path(staging), encode_install_journal(journal)));
  };
  interrupt();
  KillingFileSystem counter(0);
  auto whole = finish_interrupted_restore(deck(), dir_ / "backups", kTestNow, counter.fs());
  ASSERT_OK(whole);
  ASSERT_EQ(whole->outcome, InterruptedRestore::PutBack);
  expect_one_bundle("whole put-back", 'A');

  // At most BRELIN_RESTORE_KILLS calls spread over the put-back (each call in the long run), and always its
  // last ones, between its own journal's removal and the first journal's.
  const long calls = counter.calls();
  const long stride = std::max(1L, calls / environment_number("BRELIN_RESTORE_KILLS", 40));
  for (long kill_at = 1; kill_at <= calls; kill_at += kill_at + stride > calls - 4 ? 1 : stride) {
    interrupt();
    const pid_t child = ::fork();
    if (child == 0) {
      KillingFileSystem killing(kill_at);
      ::_exit(finish_interrupted_restore(deck(), dir_ / "backups", kTestNow, killing.fs()) ? 0 : 2);
    }
    ASSERT_GT(child, 0) << "fork failed";
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string name = "put-back killed at call " + std::to_string(kill_at);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << name;
    auto recovered = finish_interrupted_restore(deck(), dir_ / "backups", kTestNow);
    ASSERT_TRUE(recovered) << name << ": " << recovered.error().text;
    expect_one_bundle(name, 'A');
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace brelin
