/*
 * Generates a deterministic answer history and stores it, with the schedules replayed from it, in
 * a SQLite file in a temporary folder. The events are built in memory first, inserted in order,
 * then handed to the replay, all inside one transaction. The shared instance lives until the
 * program exits, when its destructor deletes the folder.
 */
#include "review_store_bench_data.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace brelin::bench {

std::string numbered_card_key(int card) { return "card:" + std::to_string(card); }

std::vector<ReviewEvent> generated_review_events(const CardKeyNaming& key_of_card) {
  std::vector<ReviewEvent> events;
  events.reserve(large_deck_events());
  for (int i = 0; i < large_deck_events(); ++i) {
    // The busy card gets the first 1,000 answers, the other cards share the rest.
    const int card = i < kBusyCardEvents ? 0 : 1 + (i % (large_deck_cards() - 1));
    // Gives grades 1 to 4 in a pattern that repeats every 13 answers, starting 1, 4, 2.
    const auto grade = static_cast<RecallFeedback>(1 + (i * 7 % 13) % 4);
    events.push_back(
        {0, key_of_card(card), kFirstAnswerAt + std::int64_t{i} * 60, PromptGuess::ProbablyKnow, grade});
  }
  return events;
}

LargeReviewDatabase::LargeReviewDatabase(const CardKeyNaming& key_of_card) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brelin-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  path_ = folder_ / "bench.reviews.sqlite3";

  ReviewStore store = must(open_review_store(path_));
  std::vector<ReviewEvent> events = generated_review_events(key_of_card);
  auto transaction = must(WriteTransaction::begin(store.db()));
  auto insert = must(store.db().prepare(
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "VALUES (?1, ?2, ?3, ?4)"));
  for (const ReviewEvent& event : events) {
    insert.reset();
    must(insert.bind_all(std::string_view(event.datum_key), event.reviewed_at_unix_seconds,
                         prompt_guess_value(event.prompt_guess),
                         recall_feedback_value(event.recall_feedback)));
    must(insert.run());
  }
  // The events are moved away here, so nothing may read them afterwards.
  must(replace_all_card_schedules(store, replay_all_review_histories(std::move(events))));
  must(transaction.commit());
}

LargeReviewDatabase::~LargeReviewDatabase() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

const LargeReviewDatabase& large_review_database() {
  static const LargeReviewDatabase database;
  return database;
}

}  // namespace brelin::bench
