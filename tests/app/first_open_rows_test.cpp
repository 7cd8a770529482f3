// The first opening of a deck without ids moves the history of every card to its card key: every table must
// then hold exactly the rows it held before, with each moved key replaced, and the first-seen times added.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/app_fixtures.h"
#include "engine/study_item.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

using Rows = std::vector<std::string>;
// A table or index: its stored CREATE text and its rows.
struct Stored {
  std::string definition;
  bool sorted = false;  // rows sorted, not in rowid order
  Rows rows;

  friend bool operator==(const Stored&, const Stored&) = default;
};
using Dump = std::map<std::string, Stored>;

void PrintTo(const Stored& stored, std::ostream* out) {
  *out << stored.definition;
  for (const std::string& row : stored.rows) *out << "\n  " << row;
}

constexpr int kCards = 24;

Datum card_texts(int card) {
  return Datum{.prompt = "Q" + std::to_string(card), .response = "A" + std::to_string(card)};
}

std::string sql_text(const std::string& text) { return "'" + text + "'"; }

// Every table's rows as quoted values joined by "|": by id where the rowid is the table's own id column
// (its value must stay), else sorted, since a hidden rowid is no part of the data.
Dump dump_database(RawDb& db) {
  Dump dump;
  for (const std::string& name :
       db.column("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_auto%'"))
    dump[name].definition = db.definition(name);
  for (const std::string& table : db.column("SELECT name FROM sqlite_master WHERE type = 'table'")) {
    std::string row = "quote(rowid)";
    for (const std::string& column : db.column("SELECT name FROM pragma_table_info('" + table + "')"))
      row += " || '|' || quote(" + column + ")";
    const bool own_id = db.count("SELECT COUNT(*) FROM pragma_table_info('" + table +
                                 "') WHERE pk = 1 AND name = 'id' AND type = 'INTEGER'") == 1;
    if (!own_id) row = "substr(" + row + ", length(quote(rowid)) + 2)";
    Rows rows = db.column("SELECT " + row + " FROM " + table + " ORDER BY rowid");
    if (!own_id) std::sort(rows.begin(), rows.end());
    dump[table].sorted = !own_id;
    dump[table].rows = std::move(rows);
  }
  return dump;
}

// `dump` with every value equal to a key of `moved` replaced by its new key, and a first-seen row at
// `seen_at` added for each of `deck_keys` that has none.
Dump expected_after_move(Dump dump, const std::map<std::string, std::string>& moved,
                         const std::vector<std::string>& deck_keys, std::int64_t seen_at) {
  for (auto& [name, stored] : dump) {
    Rows& rows = stored.rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      std::string mapped;
      std::size_t start = 0;
      while (start <= rows[row].size()) {
        const std::size_t end = std::min(rows[row].find('|', start), rows[row].size());
        const std::string value = rows[row].substr(start, end - start);
        const auto found = moved.find(value);
        mapped += (start == 0 ? "" : "|") + (found != moved.end() ? found->second : value);
        start = end + 1;
      }
      rows[row] = mapped;
    }
  }
  Rows& first_seen = dump.at("card_first_seen").rows;
  std::set<std::string> seen;
  for (const std::string& row : first_seen) seen.insert(row.substr(0, row.find('|')));
  for (const std::string& key : deck_keys) {
    if (!seen.contains(sql_text(key))) first_seen.push_back(sql_text(key) + "|" + std::to_string(seen_at));
  }
  for (auto& [name, stored] : dump) {
    if (stored.sorted) std::sort(stored.rows.begin(), stored.rows.end());
  }
  return dump;
}

class FirstOpenRowsTest : public AppStateTest {
 protected:
  // A deck of kCards cards without ids whose database holds history under their content keys in every table,
  // answers of the cards interleaved with a removed card's, a reverse key's and another card key's.
  void write_deck_with_history() {
    std::string deck;
    for (int card = 0; card < kCards; ++card) {
      const Datum texts = card_texts(card);
      deck += texts.prompt + "\n---\n" + texts.response + "\n===\n\n";
      // "card:7" below has history, so the new ids begin past it.
      deck_keys_.push_back("card:" + std::to_string(card + 8));
      moved_[sql_text(content_datum_key(texts))] = sql_text(deck_keys_.back());
    }
    write_deck(deck);
    std::filesystem::create_directories(db_path().parent_path());
    expect_ok(open_review_store(db_path()));
    RawDb db(db_path());
    const auto content = [](int card) { return sql_text(content_datum_key(card_texts(card))); };
    std::string answers;
    for (int round = 0; round < 3; ++round) {
      for (int card = 0; card < kCards; ++card) {
        answers += "(" + content(card) + ", " + std::to_string(1000 + round * 100 + card) + ", 0, " +
                   std::to_string(1 + (card + round) % 4) + "),";
      }
      answers += "(" + content(kCards + 1) + ", 5, 1, 2), ('" + content_datum_key(card_texts(2)) +
                 ":reverse', 6, 2, 3), ('card:7', 7, 0, 4),";
    }
    answers.back() = ';';
    db.exec(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "VALUES " +
        answers +
        "DELETE FROM review_events WHERE id = 3;"  // a gap in the ids
        "INSERT INTO card_schedules (datum_key, memory_state, due_at_unix_seconds, stability_days, "
        "difficulty, elapsed_days, scheduled_days, interval_seconds, repetitions, lapses) "
        "SELECT DISTINCT datum_key, 'review', 2000, 1.5, 5, 0, 1, 86400, 3, 0 FROM review_events;"
        "INSERT INTO card_states VALUES (" +
        content(1) + ", 'flag', NULL), (" + content(4) +
        ", 'suspended', NULL);"
        "INSERT INTO card_first_seen VALUES (" +
        content(0) + ", 50), (" + content(7) +
        ", 70);"
        "INSERT INTO card_reversal_batches (created_at_unix_seconds) VALUES (90);"
        "INSERT INTO card_reversals VALUES (" +
        content(2) + ", 'bulk', 1, 90), (" + content(3) +
        ", 'manual', NULL, NULL);"
        "INSERT INTO review_passes (started_at_unix_seconds, finished_at_unix_seconds, was_scheduled, "
        "ended_early, initial_questions, total_questions, unique_cards_reviewed) "
        "VALUES (1000, 1100, 1, 0, 2, 2, 2);"
        "INSERT INTO review_pass_items VALUES (1, 1, 1, 0), (1, 2, 2, 0);");
  }
  Dump stored() {
    RawDb db(db_path());
    return dump_database(db);
  }
  Dump expected_after(const Dump& before) const {
    return expected_after_move(before, moved_, deck_keys_, kTestNow);
  }

  std::map<std::string, std::string> moved_;
  std::vector<std::string> deck_keys_;
};

TEST_F(FirstOpenRowsTest, EveryTableHoldsItsRowsWithTheMovedKeysAndNothingElseChanges) {
  write_deck_with_history();
  const Dump before = stored();

  must_open(open());

  EXPECT_EQ(stored(), expected_after(before));
}

// The deck file takes its ids before the history moves. When the database cannot be replaced by its moved
// copy, it keeps its history under the content keys, and the next opening moves it to the ids the deck has.
TEST_F(FirstOpenRowsTest, AMoveThatFailsAfterTheDeckTookItsIdsIsDoneByTheNextOpening) {
  write_deck_with_history();
  const Dump before = stored();
  FailingFileSystem fs;
  // The first rename puts the deck file in place, the second the moved database.
  fs.fail_at(FsCall::Rename, 2, IoError{IoErrorKind::Other, "No space left on device"});
  services_.fs = &fs;
  SettingsSection no_backups;
  no_backups.deck_backup_policy = DeckBackupPolicy::None;

  auto failed = open(no_backups);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Could not open review database " + db_path().native() +
                                         ": review database error: could not replace the review database "))
      << failed.error();
  EXPECT_NE(failed.error().find("The deck file was updated (header and card ids)"), std::string::npos);
  EXPECT_EQ(deck_text().substr(0, deck_text().find(":::")), "deck_version=2\nnext_card_id=32\n");
  EXPECT_EQ(stored(), before);

  services_.fs = &system_file_system();
  must_open(open(no_backups));
  EXPECT_EQ(stored(), expected_after(before));
}

}  // namespace
}  // namespace brelin::test
