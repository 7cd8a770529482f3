/*
 * Builds quizzes from small made-up decks and checks which items take part, how many questions
 * there are, their order, and that the result depends on the seed and not on threads. A build
 * takes study items, or shared QuizResponseTables made from them, with the indexes that may be
 * asked, a setup and a seed, and returns a session together with a queue of study item indexes.
 * The first question is ready when the build returns; others may still be ranked on threads, which
 * the tests control by passing in a ThreadStarter that holds them back or refuses them.
 */
#include "exams/quiz_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "exams/exam_fixtures.h"
#include "test_support/failing_thread_starter.h"

namespace brelin::test {
namespace {

// In Count mode the number is a number of questions; in Percentage mode the same field is a share
// of the eligible items.
QuizSetup count_setup(std::uint64_t count, StudyDirection direction = StudyDirection::Both) {
  return {count, direction, ExamSizeMode::Count};
}

// The numbered prompts are all different. With reversed set they become the responses of the
// reverse items, so that direction has as many distinct responses as there are cards.
std::vector<CardSides> cards_with_responses(const std::vector<std::string>& responses,
                                            bool reversed = false) {
  std::vector<CardSides> cards;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    cards.push_back({"prompt " + std::to_string(i), responses[i], reversed});
  }
  return cards;
}

std::vector<std::string> numbered(const std::string& stem, std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(stem + " " + std::to_string(i));
  return texts;
}

// Lets all items take part and uses the call that is given no tables. Tests that leave items out
// or share tables call build_quiz_session themselves.
Result<QuizBuild, QuizBuildError> build(const std::vector<StudyItem>& items, const QuizSetup& setup,
                                        std::uint64_t seed = 42) {
  return build_quiz_session(items, all_indices(items.size()), setup, seed, 1'700'000'000);
}

// The sessionable items of `direction`: a quiz's items when both directions offer four responses.
std::vector<std::size_t> items_in_direction(const std::vector<StudyItem>& items,
                                            std::span<const std::size_t> sessionable,
                                            StudyDirection direction) {
  std::vector<std::size_t> kept;
  std::copy_if(sessionable.begin(), sessionable.end(), std::back_inserter(kept),
               [&](std::size_t index) { return is_in_study_direction(direction, items[index].is_reverse); });
  return kept;
}

// Starts real threads that wait before their work until the gate opens, or at the latest after a few
// seconds, so that a build waiting for them ends late rather than never.
class GatedThreadStarter final : public ThreadStarter {
 public:
  ~GatedThreadStarter() override { open(); }

  std::thread start(std::function<void()> work) const override {
    // The thread keeps a pointer to this starter, so the starter must outlive the wait. The inner
    // block frees the mutex before work() runs; otherwise the threads would rank one after another
    // and open() would block.
    return std::thread([this, work = std::move(work)] {
      {
        std::unique_lock lock(mutex_);
        // wait_for returns false when three seconds pass with the gate still closed. The thread
        // then opens the gate itself, which leaves a trace: is_open() is true although the test
        // has not called open().
        if (!opened_.wait_for(lock, std::chrono::seconds(3), [this] { return open_; })) open_ = true;
      }
      work();
    });
  }
  void open() const {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  // Whether the gate is open, opened by open() or by a thread tired of waiting.
  bool is_open() const {
    const std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  // Mutable because start() is const in the interface, while the wait and open() change this
  // state. The mutex guards open_.
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  mutable bool open_ = false;
};

TEST(BuildQuizSession, RefusesDecksWithoutFourDistinctResponsesInOneDirection) {
  // Seven cards but three distinct responses: the limit counts responses, not cards. The error
  // carries 3, the count of the standard direction, although the reverse direction has none.
  const std::vector<StudyItem> three =
      study_items_of(cards_with_responses({"a", "b", "c", "a", "b", "c", "a"}));
  const QuizBuildError too_few_three{QuizBuildError::Kind::TooFewAnswerChoices, 3};
  const auto refused = build(three, count_setup(5));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), too_few_three);

  const std::vector<StudyItem> standard = study_items_of(cards_with_responses(numbered("r", 6)));
  // Cards exist here, but none in the wanted direction, so the error is about choices, with a
  // count of 0. The empty index list further down gives NoQuizCards instead.
  const auto reverse_only = build(standard, count_setup(5, StudyDirection::ReverseOnly));
  ASSERT_FALSE(reverse_only);
  EXPECT_EQ(reverse_only.error(), (QuizBuildError{QuizBuildError::Kind::TooFewAnswerChoices, 0}));

  const auto nothing = build_quiz_session(standard, {}, count_setup(5), 1, 0);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().kind, QuizBuildError::Kind::NoQuizCards);
}

TEST(BuildQuizSession, ErrorTextsNameTheCount) {
  EXPECT_EQ(quiz_build_error_text(Language::English, {QuizBuildError::Kind::TooFewAnswerChoices, 3}),
            "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has 3.");
  EXPECT_EQ(quiz_build_error_text(Language::English, {QuizBuildError::Kind::NoQuizCards, 0}),
            "No cards are available to start a study session.");
  EXPECT_EQ(quiz_build_error_text(Language::Spanish, {QuizBuildError::Kind::NoQuizCards, 0}),
            "No hay cartas disponibles para iniciar una sesión de estudio.");
}

TEST(BuildQuizSession, ADirectionWithFewerThanFourResponsesTakesNoPart) {
  // Ten distinct standard responses; the reverse items' responses are the prompts, only two distinct.
  std::vector<CardSides> cards = cards_with_responses(numbered("answer", 10), true);
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i].prompt = i % 2 == 0 ? "even" : "odd";
  const std::vector<StudyItem> items = study_items_of(cards);
  // Asks for 50. There are 20 study items, but the reverse ones offer two responses, so the quiz
  // ends up with the 10 standard ones.
  const auto built = build(items, count_setup(50));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->session.questions.size(), 10u);
  for (const QuizQuestion& question : every_question(built->session.questions)) {
    EXPECT_FALSE(question.item_key.ends_with(":reverse")) << question.item_key;
  }
}

TEST(BuildQuizSession, SizeFollowsTheModeAndTheEligibleItems) {
  const std::vector<StudyItem> twelve = study_items_of(cards_with_responses(numbered("r", 12)));
  struct Case {
    const char* name;
    QuizSetup setup;
    std::size_t expected;
  };
  // A count is cut to the 12 items there are. A percentage rounds up: 1 percent of 12 is 0.12 and
  // gives 1 question, 34 percent is 4.08 and gives 5.
  const Case cases[] = {
      {"number above the items", count_setup(50), 12},
      {"1 percent", {1, StudyDirection::Both, ExamSizeMode::Percentage}, 1},
      {"34 percent (4.08)", {34, StudyDirection::Both, ExamSizeMode::Percentage}, 5},
  };
  for (const Case& c : cases) {
    const auto built = build(twelve, c.setup);
    ASSERT_TRUE(built) << c.name;
    EXPECT_EQ(built->session.questions.size(), c.expected) << c.name;
    EXPECT_EQ(built->queue.size(), c.expected) << c.name;
  }
}

TEST(BuildQuizSession, AsksEveryCardOnceBeforeAnySecondDirection) {
  // Five cards in both directions make ten items. Of seven questions the first five must name five
  // different cards, and the last two the other direction of cards already asked. base_key is the
  // same for both directions, item_key is not.
  const std::vector<StudyItem> items = study_items_of(cards_with_responses(numbered("answer", 5), true));
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const auto built = build(items, count_setup(7), seed);
    ASSERT_TRUE(built);
    const std::vector<QuizQuestion> questions = every_question(built->session.questions);
    ASSERT_EQ(questions.size(), 7u);
    std::set<std::string> first_five;
    for (std::size_t i = 0; i < 5; ++i) first_five.insert(questions[i].base_key);
    EXPECT_EQ(first_five.size(), 5u) << seed;
    for (std::size_t i = 5; i < 7; ++i) {
      EXPECT_TRUE(first_five.contains(questions[i].base_key)) << seed;
      for (std::size_t j = 0; j < 5; ++j) EXPECT_NE(questions[i].item_key, questions[j].item_key) << seed;
    }
  }
}

TEST(BuildQuizSession, TheQueueNamesEachQuestionsStudyItemAndTheSeedFixesEverything) {
  std::vector<CardSides> cards = cards_with_responses(numbered("answer", 9), true);
  const std::vector<StudyItem> items = study_items_of(cards);
  // Item 4 is suspended.
  std::vector<std::size_t> sessionable = all_indices(items.size());
  sessionable.erase(sessionable.begin() + 4);
  const auto built = build_quiz_session(items, sessionable, count_setup(12), 9, 1234);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->session.started_at, 1234);
  ASSERT_EQ(built->queue.size(), built->session.questions.size());
  for (std::size_t i = 0; i < built->queue.size(); ++i) {
    EXPECT_NE(built->queue[i], 4u);
    // The queue holds indexes into the whole item list, not positions among the sessionable ones.
    // With item 4 taken out, position 4 of the sessionable list holds index 5, so mixing the two
    // up would show here.
    EXPECT_EQ(items[built->queue[i]].key, built->session.questions[i].item_key);
    EXPECT_EQ(items[built->queue[i]].datum.prompt, built->session.questions[i].prompt);
  }
  const auto again = build_quiz_session(items, sessionable, count_setup(12), 9, 1234);
  ASSERT_TRUE(again);
  EXPECT_EQ(every_question(again->session.questions), every_question(built->session.questions));
  EXPECT_EQ(again->queue, built->queue);
}

// A quiz long enough to rank on several threads is ranked all the same when no thread can be had, or only
// some: the questions that would have gone to a thread are ranked on the calling thread.
TEST(BuildQuizSession, RanksOnTheCallingThreadWhereNoThreadCanBeHad) {
  const std::vector<StudyItem> items = study_items_of(cards_with_responses(numbered("answer", 40), true));
  const auto tables = std::make_shared<const QuizResponseTables>(items);
  const auto sessionable = all_indices(items.size());
  const auto threaded = build_quiz_session(tables, sessionable, count_setup(30), 5, 0);
  ASSERT_TRUE(threaded);
  // The starter is given 0 and then 1 as the number of threads to be had. The check on starts() at
  // the end proves that the build asked for more than that, so the fallback did run.
  for (const std::size_t threads : {0u, 1u}) {
    const FailingThreadStarter starter(threads);
    const auto built = build_quiz_session(tables, sessionable, count_setup(30), 5, 0, starter);
    ASSERT_TRUE(built) << threads;
    EXPECT_EQ(every_question(built->session.questions), every_question(threaded->session.questions))
        << threads;
    EXPECT_EQ(built->queue, threaded->queue) << threads;
    EXPECT_GT(starter.starts(), threads);
  }
}

// The first question is ranked before the build returns, the rest while it is answered; however the
// threads go and wherever the asking stops, every question asked is the one ranking them all up front gives.
TEST(BuildQuizSession, RanksTheFirstQuestionAtTheBuildAndTheRestBesideTheAsking) {
  const std::vector<StudyItem> items = study_items_of(cards_with_responses(numbered("answer", 40), true));
  const auto tables = std::make_shared<const QuizResponseTables>(items);
  std::vector<std::size_t> sessionable = all_indices(items.size());
  // Leaves 79 of the 80 items, which is why one case below asks for 79 questions.
  sessionable.erase(sessionable.begin() + 7);
  struct Case {
    const char* name;
    std::uint64_t questions;
    std::size_t asked;
    std::optional<std::size_t> threads;  // none: every thread asked for starts
  };
  const Case cases[] = {
      {"every question asked", 30, 30, std::nullopt}, {"ended after the second", 30, 2, std::nullopt},
      {"ended after the first", 79, 1, std::nullopt}, {"fewer questions than choices", 3, 3, std::nullopt},
      {"one question", 1, 1, std::nullopt},           {"no thread to be had", 30, 30, 0},
      {"no thread, ended early", 30, 4, 0},           {"one thread to be had", 30, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::uint64_t seed : {5u, 901u}) {
      // Must stay declared before the build result: locals are destroyed in reverse order, so the
      // gate outlives the session whose threads may still be waiting on it.
      const GatedThreadStarter gate;
      const FailingThreadStarter failing(c.threads.value_or(0));
      const ThreadStarter& threads = c.threads ? static_cast<const ThreadStarter&>(failing) : gate;
      const auto built = build_quiz_session(tables, sessionable, count_setup(c.questions), seed, 0, threads);
      // A build that waited for its threads would return after one of them had given up and opened
      // the gate. A closed gate shows that it did not wait.
      EXPECT_FALSE(gate.is_open()) << "the build waited for the ranking threads";
      ASSERT_TRUE(built);
      ASSERT_EQ(built->session.questions.size(), c.questions);
      // Checks the first question while the gate is still closed, so it cannot have come from a
      // held thread. The later call, after open(), goes as far as the case asks.
      expect_questions_ranked_on_their_own(items, sessionable, *built, seed, 1);
      gate.open();
      expect_questions_ranked_on_their_own(items, sessionable, *built, seed, c.asked);
    }
  }
}

// The tables are built once for all of a deck's items and serve quizzes of any part of them: each question
// is the one built from the quiz's own eligible items alone, also where the first item carrying a response,
// or every item carrying one, takes no part.
TEST(BuildQuizSession, TablesOfTheWholeDeckGiveTheQuestionsOfTheQuizsOwnItems) {
  std::vector<CardSides> cards;
  // Prompts repeat after 9 cards and responses after 6, so many items share a response. Every
  // third card is reversed; with the two cards added below there are 22 study items.
  for (std::size_t i = 0; i < 14; ++i) {
    cards.push_back({"p" + std::to_string(i % 9), "shared " + std::to_string(i % 6), i % 3 == 0});
  }
  cards.push_back({"lone prompt", "only an excluded item says this", true});
  cards.push_back({"last prompt", "shared 1", false});
  const std::vector<StudyItem> items = study_items_of(cards);
  const auto tables = std::make_shared<const QuizResponseTables>(items);
  const std::vector<std::vector<std::size_t>> sessionables = {
      all_indices(items.size()),
      {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},  // the first carriers of responses left out
      {0, 2, 4, 6, 8, 10, 12, 14, 16, 18},
  };
  for (const std::vector<std::size_t>& sessionable : sessionables) {
    // The quiz asks for 40 questions in the standard direction, more than there are, so its size
    // must equal this count of standard items.
    const auto standard = std::count_if(sessionable.begin(), sessionable.end(),
                                        [&](std::size_t index) { return !items[index].is_reverse; });
    for (const std::uint64_t seed : {3u, 77u}) {
      const auto built =
          build_quiz_session(tables, sessionable, count_setup(40, StudyDirection::StandardOnly), seed, 0);
      ASSERT_TRUE(built);
      ASSERT_EQ(built->queue.size(), static_cast<std::size_t>(standard));
      expect_questions_ranked_on_their_own(
          items, items_in_direction(items, sessionable, StudyDirection::StandardOnly), *built, seed);
    }
  }
}

// Tables made ahead serve the quiz exactly as those made on its first use; a build asked to stop leaves
// nothing half made behind, and tables whose build ahead is still running can go at once.
TEST(QuizResponseTables, TablesMadeAheadGiveTheSameQuizAndAStoppedBuildLeavesNothing) {
  std::vector<CardSides> cards;
  for (std::size_t i = 0; i < 5000; ++i)
    cards.push_back({"p" + std::to_string(i), "r" + std::to_string(i), i % 4 == 0});
  const std::vector<StudyItem> items = study_items_of(cards);
  {
    // The inner block destroys the tables right after build_ahead() is called, while items, which
    // they were made from, lives on.
    const QuizResponseTables going(items);
    going.build_ahead();
  }
  const auto ahead = std::make_shared<const QuizResponseTables>(items);
  ahead->build_ahead();
  // Nothing waits for build_ahead(), so the quiz may be asked for while the tables are still being
  // made. The start times of the two builds differ, so questions and queue are compared and not
  // whole sessions.
  const auto built = build_quiz_session(ahead, all_indices(items.size()), count_setup(20), 5, 0);
  const auto on_first_use = build(items, count_setup(20), 5);
  ASSERT_TRUE(built);
  ASSERT_TRUE(on_first_use);
  EXPECT_EQ(every_question(built->session.questions), every_question(on_first_use->session.questions));
  EXPECT_EQ(built->queue, on_first_use->queue);

  std::vector<QuizItemView> views;
  for (const StudyItem& item : items) views.push_back(quiz_item_view(item));
  std::stop_source stop;
  // The stop is requested before the constructor runs, so the test does not depend on timing. A
  // constructor that throws leaves no object, so no half-made table can be used.
  stop.request_stop();
  EXPECT_THROW(QuizResponseTable(views, QuizItemDirection::Standard, stop.get_token()),
               QuizResponseTable::Stopped);
}

TEST(QuizItemFromStudyItem, StripsTheReverseSuffixForTheCardKey) {
  // One reversed card gives two items: index 0 asks "dog" and index 1 asks "perro", with prompt
  // and response swapped. Both keep card:1 as base key.
  const std::vector<StudyItem> items = study_items_of({{"dog", "perro", true}});
  EXPECT_EQ(quiz_item_from_study_item(items, 1),
            (QuizItem{"card:1:reverse", "card:1", "perro", "dog", 1, QuizItemDirection::Reverse}));
  EXPECT_EQ(quiz_item_from_study_item(items, 0),
            (QuizItem{"card:1", "card:1", "dog", "perro", 0, QuizItemDirection::Standard}));
  // Index 2 is one past the last item and must give an empty result.
  EXPECT_FALSE(quiz_item_from_study_item(items, 2));
}

}  // namespace
}  // namespace brelin::test
