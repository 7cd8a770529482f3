/*
 * Pins the exact wording of the message functions in English, Spanish and Galician. Fixed texts go
 * as rows of name, actual and expected string to expect_cases, which compares them and names the
 * row that differs. Properties that span many inputs are checked with loops, find or substr
 * instead: the choice of plural, the shortening of outside values and the replacement of invalid
 * path bytes. The message functions take the language first and return a finished string, so the
 * tests share no state and can run in any order.
 */
#include "settings/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/text.h"

namespace brelin {
namespace {

constexpr Language kEn = Language::English;
constexpr Language kEs = Language::Spanish;
constexpr Language kGl = Language::Galician;

// A row is complete once the table is built: the message function has already run and actual owns
// its result, so expect_cases has only strings to compare.
struct Case {
  const char* name;
  std::string actual;
  std::string expected;
};

void expect_cases(const std::vector<Case>& cases) {
  // EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(StudyMessages, EnglishTexts) {
  // Beyond plain wording, the rows cover edge values. 4294967295 and 18446744073709551615 are the
  // largest unsigned 32-bit and 64-bit numbers and must print in full, an attempt id may be
  // negative, and a line break inside a response preview is kept. In the bulk questions the noun
  // follows the second number: 1 of 1 shown card, but 1 of 5 shown cards.
  expect_cases({
      {"card added", message_card_added(kEn, 12), "Card added. 12 cards."},
      {"card added in deck", message_card_added_cards_in_deck(kEn, 0), "Card added. 0 cards in deck."},
      {"preview", message_card_number_response_preview(kEn, 3, "line one\nline two"),
       "Card 3: line one\nline two"},
      {"due now", message_cards_due_now_status(kEn, 40, 7), "Cards: 40 total; due: 7; cards due now."},
      {"next review", message_cards_next_review_in(kEn, 40, "3 hours"),
       "Cards: 40 total; due: 0; next scheduled review in 3 hours."},
      {"recorded attempt", message_recorded_attempt_for_card(kEn, 981, 4, 20),
       "Recorded attempt 981 for card 4 of 20."},
      {"negative attempt id", message_recorded_attempt_completed_all(kEn, -17, 20),
       "Recorded attempt -17 and completed all 20 cards."},
      {"lapses", message_lapses_relearned(kEn, 4294967295u),
       "4294967295 lapses recorded; repeatedly relearned"},
      {"largest count", message_card_saved(kEn, 18446744073709551615ull),
       "Card saved. 18446744073709551615 cards."},
      {"removed card", message_removed_card(kEn, 1, 0), "Removed card 1. 0 cards."},
      {"session status",
       message_session_card_status(kEn, "Response shown.", 2, 9, "1-4 feedback. 0 ends session."),
       "Response shown. Card 2 of 9. 1-4 feedback. 0 ends session."},
      {"time ago", message_time_ago(kEn, "2 days", "2023-11-14 22:13:20 UTC"),
       "2 days ago (2023-11-14 22:13:20 UTC)"},
      {"time in future", message_time_in_future(kEn, "1 hour", "2023-11-14 22:13:20 UTC"),
       "in 1 hour (2023-11-14 22:13:20 UTC)"},
      {"time now", message_time_now(kEn, "1970-01-01 00:00:00 UTC"), "now (1970-01-01 00:00:00 UTC)"},
      {"record failure",
       message_could_not_record_answer(kEn, "/d/deck.reviews.sqlite3", "database is locked"),
       "Could not record the answer in review database /d/deck.reviews.sqlite3: database is locked\n\nThe "
       "answer was "
       "not recorded and the current card remains in the study session."},
      {"bulk flag question, one shown", message_bulk_shown_cards_question(kEn, kFlagShownCardsQuestion, 1, 1),
       "Flag 1 of 1 currently shown card? Cards already flagged will be left unchanged."},
      {"bulk unsuspend question, many shown",
       message_bulk_shown_cards_question(kEn, kUnsuspendShownCardsQuestion, 1, 5),
       "Unsuspend 1 of 5 currently shown cards? Cards not suspended will be left unchanged."},
  });
}

TEST(StudyMessages, CountChoosesSingularOnlyForOne) {
  // A count can change more than its noun. For 1 the duplicate prompt hint drops the number and
  // says "The other card", while 3 gives "The other 3 cards". Spanish and Galician change the verb
  // as well: suspendió for 1, suspendieron for 4.
  expect_cases({
      {"flagged 0", message_flagged_shown_cards(kEn, 0), "Flagged 0 shown cards."},
      {"flagged 1", message_flagged_shown_cards(kEn, 1), "Flagged 1 shown card."},
      {"flagged 2", message_flagged_shown_cards(kEn, 2), "Flagged 2 shown cards."},
      {"hint 1", message_duplicate_prompt_choice_hint(kEn, 1),
       "Choose the card to keep, skip this prompt, or cancel resolution. The other card with this prompt "
       "will be "
       "removed."},
      {"hint 3", message_duplicate_prompt_choice_hint(kEn, 3),
       "Choose the card to keep, skip this prompt, or cancel resolution. The other 3 cards with this prompt "
       "will be "
       "removed."},
      {"warning 1", message_duplicate_prompt_warning(kEn, 1),
       "Warning: this deck has 1 card with a duplicate prompt. Use the duplicate prompts filter to find and "
       "edit it."},
      {"flagged session 1", message_started_flagged_study_session(kEn, 1),
       "Started an unscheduled study session through 1 flagged card."},
      {"resolved 0", message_resolved_duplicate_prompts(kEn, 0),
       "Resolved duplicate prompts. Removed 0 cards."},
      {"Spanish 1", message_suspended_shown_cards(kEs, 1), "Se suspendió 1 carta visible."},
      {"Spanish 4", message_suspended_shown_cards(kEs, 4), "Se suspendieron 4 cartas visibles."},
      {"Galician 1", message_unflagged_shown_cards(kGl, 1), "Desmarcouse 1 carta visible."},
      {"Galician 0", message_unflagged_shown_cards(kGl, 0), "Desmarcáronse 0 cartas visibles."},
  });
}

// Every text whose count stands before a counted word, at 0, 1 and 2: the singular only for 1, in each
// language (Spanish and Galician at 0 and 2 take the plural, as English does).
TEST(CountTexts, TheSingularOnlyForOne) {
  // Reduces one message to a function of language and count, with its other arguments fixed in the
  // lambda, so messages of different signatures can share the loops below. English is spelled out
  // at three counts. Spanish and Galician give only the text for 1, and their plurals are tested
  // by how they differ from it.
  struct Row {
    const char* name;
    std::function<std::string(Language, std::uint64_t)> text;
    std::vector<std::string> english;  // at 0, 1, 2
    std::string spanish_one;
    std::string galician_one;
  };
  // Where a message takes two numbers, the lambda decides which of them follows n. The backup
  // message inflects its two counts separately and so has three rows: both equal to n, 5 kept, and
  // 5 deleted. For n = 1 with 5 kept it must read "Deleted 1 obsolete backup. Kept 5 backups." The
  // English progress rows have no counted noun, so just their numbers change, while Spanish and
  // Galician do inflect there.
  const std::vector<Row> rows{
      {"card added", [](Language l, std::uint64_t n) { return message_card_added(l, n); },
       {"Card added. 0 cards.", "Card added. 1 card.", "Card added. 2 cards."}, "Carta añadida. 1 carta.",
       "Carta engadida. 1 carta."},
      {"card added in deck", [](Language l, std::uint64_t n) { return message_card_added_cards_in_deck(l, n); },
       {"Card added. 0 cards in deck.", "Card added. 1 card in deck.", "Card added. 2 cards in deck."},
       "Carta añadida. 1 carta en el mazo.", "Carta engadida. 1 carta no mazo."},
      {"card saved", [](Language l, std::uint64_t n) { return message_card_saved(l, n); },
       {"Card saved. 0 cards.", "Card saved. 1 card.", "Card saved. 2 cards."}, "Carta guardada. 1 carta.",
       "Carta gardada. 1 carta."},
      {"removed card", [](Language l, std::uint64_t n) { return message_removed_card(l, 5, n); },
       {"Removed card 5. 0 cards.", "Removed card 5. 1 card.", "Removed card 5. 2 cards."},
       "Carta 5 eliminada. 1 carta.", "Carta 5 eliminada. 1 carta."},
      {"ended early", [](Language l, std::uint64_t n) { return message_ended_session_early(l, 0, n); },
       {"Ended the session early after studying 0 of 0 cards.",
        "Ended the session early after studying 0 of 1 card.",
        "Ended the session early after studying 0 of 2 cards."},
       "Sesión terminada antes de tiempo tras estudiar 0 de 1 carta.",
       "Sesión rematada antes de tempo tras estudar 0 de 1 carta."},
      {"force started", [](Language l, std::uint64_t n) { return message_force_started_study_session(l, n); },
       {"Force started a study session through all 0 cards.", "Force started a study session through 1 card.",
        "Force started a study session through all 2 cards."},
       "Se forzó el inicio de una sesión de estudio con 1 carta.",
       "Forzouse o inicio dunha sesión de estudo con 1 carta."},
      {"loaded", [](Language l, std::uint64_t n) { return message_loaded_cards(l, n, "Go."); },
       {"Loaded 0 cards. Go.", "Loaded 1 card. Go.", "Loaded 2 cards. Go."}, "Se cargó 1 carta. Go.",
       "Cargouse 1 carta. Go."},
      {"ready to start", [](Language l, std::uint64_t n) { return message_ready_to_start_study_session(l, n); },
       {"Ready to start a new study session through 0 cards.",
        "Ready to start a new study session through 1 card.",
        "Ready to start a new study session through 2 cards."},
       "Listo para iniciar una nueva sesión de estudio con 1 carta.",
       "Listo para iniciar unha nova sesión de estudo con 1 carta."},
      {"started", [](Language l, std::uint64_t n) { return message_started_study_session(l, n); },
       {"Started a study session through 0 cards.", "Started a study session through 1 card.",
        "Started a study session through 2 cards."},
       "Se inició una sesión de estudio con 1 carta.", "Iniciouse unha sesión de estudo con 1 carta."},
      {"completed all",
       [](Language l, std::uint64_t n) { return message_recorded_attempt_completed_all(l, 7, n); },
       {"Recorded attempt 7 and completed all 0 cards.", "Recorded attempt 7 and completed 1 card.",
        "Recorded attempt 7 and completed all 2 cards."},
       "Intento 7 registrado; se completó 1 carta.", "Intento 7 rexistrado; completouse 1 carta."},
      {"recent recall",
       [](Language l, std::uint64_t n) { return message_recent_recall_rate(l, n, n, "100.0%"); },
       {"0 of last 0 recalled (100.0%)", "1 of 1 recent answer recalled (100.0%)",
        "2 of last 2 recalled (100.0%)"},
       "1 de 1 respuesta reciente recordada (100.0%)", "1 de 1 resposta recente recordada (100.0%)"},
      {"scheduled progress",
       [](Language l, std::uint64_t n) { return message_scheduled_session_progress(l, 0, n); },
       {"Scheduled study session: 0 of 0 studied.", "Scheduled study session: 0 of 1 studied.",
        "Scheduled study session: 0 of 2 studied."},
       "Sesión de estudio programada: 0 de 1 carta estudiada.",
       "Sesión de estudo programada: 0 de 1 carta estudada."},
      {"unscheduled progress",
       [](Language l, std::uint64_t n) { return message_unscheduled_session_progress(l, n, n); },
       {"Unscheduled study session: 0 of 0 studied.", "Unscheduled study session: 1 of 1 studied.",
        "Unscheduled study session: 2 of 2 studied."},
       "Sesión de estudio no programada: 1 de 1 carta estudiada.",
       "Sesión de estudo non programada: 1 de 1 carta estudada."},
      {"exam progress", [](Language l, std::uint64_t n) { return message_exam_progress(l, n, n); },
       {"Exam: 0 of 0 answered.", "Exam: 1 of 1 answered.", "Exam: 2 of 2 answered."},
       "Examen: 1 de 1 pregunta respondida.", "Exame: 1 de 1 pregunta respondida."},
      {"quiz progress", [](Language l, std::uint64_t n) { return message_quiz_progress(l, 0, n); },
       {"Quiz: 0 of 0 answered.", "Quiz: 0 of 1 answered.", "Quiz: 0 of 2 answered."},
       "Cuestionario: 0 de 1 pregunta respondida.", "Cuestionario: 0 de 1 pregunta respondida."},
      {"deleted backups, kept as many",
       [](Language l, std::uint64_t n) { return message_deleted_obsolete_backups(l, n, n); },
       {"Deleted 0 obsolete backups. Kept 0 backups.", "Deleted 1 obsolete backup. Kept 1 backup.",
        "Deleted 2 obsolete backups. Kept 2 backups."},
       "Se eliminó 1 copia de seguridad obsoleta. Se conservó 1 copia de seguridad.",
       "Eliminouse 1 copia de seguranza obsoleta. Conservouse 1 copia de seguranza."},
      {"deleted backups, kept 5",
       [](Language l, std::uint64_t n) { return message_deleted_obsolete_backups(l, n, 5); },
       {"Deleted 0 obsolete backups. Kept 5 backups.", "Deleted 1 obsolete backup. Kept 5 backups.",
        "Deleted 2 obsolete backups. Kept 5 backups."},
       "Se eliminó 1 copia de seguridad obsoleta. Se conservaron 5 copias de seguridad.",
       "Eliminouse 1 copia de seguranza obsoleta. Conserváronse 5 copias de seguranza."},
      {"deleted 5 backups", [](Language l, std::uint64_t n) { return message_deleted_obsolete_backups(l, 5, n); },
       {"Deleted 5 obsolete backups. Kept 0 backups.", "Deleted 5 obsolete backups. Kept 1 backup.",
        "Deleted 5 obsolete backups. Kept 2 backups."},
       "Se eliminaron 5 copias de seguridad obsoletas. Se conservó 1 copia de seguridad.",
       "Elimináronse 5 copias de seguranza obsoletas. Conservouse 1 copia de seguranza."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // n is also the index into english, so each row needs three texts in the order 0, 1, 2.
    for (std::uint64_t n = 0; n < 3; ++n) EXPECT_EQ(row.text(kEn, n), row.english[n]) << n;
    EXPECT_EQ(row.text(kEs, 1), row.spanish_one);
    EXPECT_EQ(row.text(kGl, 1), row.galician_one);
    // English is left out here because its texts for 0 and 2 are already compared in full above.
    for (const Language language : {kEs, kGl}) {
      // The plural form: not the singular text with its count changed.
      for (const std::uint64_t n : {0, 2}) {
        // Takes the text for 1 and turns each digit 1 into n. For n = 2, "Se cargó 1 carta. Go."
        // becomes "Se cargó 2 carta. Go.", a wrong plural that the real text must not equal.
        std::string singular_form = row.text(language, 1);
        for (char& c : singular_form) {
          if (c == '1') c = static_cast<char>('0' + n);
        }
        EXPECT_NE(row.text(language, n), singular_form) << n;
      }
    }
  }
  // The summary runs over several lines, so just the part before the first line break is compared.
  // The minimum is 3 in both calls, so the singular here has to come from the deck count and not
  // from the other number.
  const std::string deck_one = message_ready_screen_deck_summary(kEn, 1, 3, std::nullopt, "/d/r.sqlite3");
  EXPECT_EQ(deck_one.substr(0, deck_one.find('\n')), "Deck: 1 card.");
  const std::string deck_two = message_ready_screen_deck_summary(kGl, 2, 3, std::nullopt, "/d/r.sqlite3");
  EXPECT_EQ(deck_two.substr(0, deck_two.find('\n')), "Mazo: 2 cartas.");
}

TEST(StudyMessages, ReadyScreenSummaryHasFourScheduledLines) {
  // Holds 30 cards, a minimum of 10 and the database path fixed, so that two summaries can differ
  // only through the scheduled counts.
  const auto summary = [](const std::optional<ScheduledNowSummary>& now) {
    return message_ready_screen_deck_summary(kEn, 30, 10, now, "/d/deck.reviews.sqlite3");
  };
  // Builds the whole expected text around the scheduled line, so a case also fails if the schedule
  // disturbs anything before or after that line.
  const auto with_line = [](const std::string& line) {
    return "Deck: 30 cards.\nMinimum per session: 10.\n" + line +
           "\nReview database: /d/deck.reviews.sqlite3.\n\nStart: due cards, filled to minimum.\nForce "
           "Start: all "
           "cards not suspended or deferred, random order.";
  };
  // The two numbers are the cards scheduled and how many are due. 10 with 1 due prints both, 12
  // with 12 due prints 12 alone, and 0 adds that no cards are due. A missing summary prints
  // unknown, which is kept apart from 0.
  expect_cases({
      {"unknown", summary(std::nullopt), with_line("Scheduled now: unknown.")},
      {"none", summary(ScheduledNowSummary{0, 0}), with_line("Scheduled now: 0. No cards are due.")},
      {"filled up", summary(ScheduledNowSummary{10, 1}), with_line("Scheduled now: 10 (1 due).")},
      {"all due", summary(ScheduledNowSummary{12, 12}), with_line("Scheduled now: 12.")},
  });
  // The adjective follows the due count and not the scheduled one: 10 scheduled with 1 due gives
  // the singular pendiente.
  EXPECT_EQ(
      message_ready_screen_deck_summary(kEs, 30, 10, ScheduledNowSummary{10, 1}, "x"),
      "Mazo: 30 cartas.\nMínimo por sesión: 10.\nProgramadas ahora: 10 (1 pendiente).\nBase de datos de "
      "repasos: x.\n\nIniciar: cartas pendientes y, si no llegan al mínimo, otras hasta completarlo.\nForzar "
      "inicio: todas las "
      "cartas no suspendidas ni aplazadas, en orden aleatorio.");
  // The plural side of the same rule: 3 due gives pendentes. Comparing with npos means the line
  // may stand anywhere in the text.
  EXPECT_NE(message_ready_screen_deck_summary(kGl, 30, 10, ScheduledNowSummary{10, 3}, "x")
                .find("Programadas agora: 10 (3 pendentes)."),
            std::string::npos);
}

TEST(StudyMessages, QuestionsBuiltInSteps) {
  // The undo and reversible questions consist of a first line that depends on the count, a fixed
  // paragraph, and a backup note added when the last argument is true. With false the text must
  // end at the paragraph, with no blank lines left over. The no-cards message instead picks one of
  // two texts: a minimum of 0 leads to advice on raising it, while 5 is reported back.
  expect_cases({
      {"undo without note", message_undo_bulk_reversal_question(kEn, 2, false),
       "Remove 2 reverse cards from the last bulk reversal?\n\nParent cards and review history will be "
       "kept."},
      {"undo with note", message_undo_bulk_reversal_question(kEn, 1, true),
       "Remove 1 reverse card from the last bulk reversal?\n\nParent cards and review history will be "
       "kept.\n\nThe "
       "retained review database backup will be overwritten before this change."},
      {"reversible", message_make_cards_reversible_question(kEn, 1, false),
       "Make 1 card reversible?\n\nCards already reversible, cards marked non-reversible, and cards with "
       "duplicate "
       "responses are excluded."},
      {"reversible in Galician", message_make_cards_reversible_question(kGl, 3, true),
       "Facer reversibles 3 cartas?\n\nExclúense as cartas que xa son reversibles, as marcadas como non "
       "reversibles "
       "e as que teñen respostas duplicadas.\n\nA copia de seguranza conservada da base de datos de repasos "
       "sobrescribirase antes deste cambio."},
      {"no cards, minimum 0", message_no_cards_scheduled(kEn, 0),
       "No cards are currently due. Increase the minimum cards per session in Options to study extra cards."},
      {"no cards, minimum 5", message_no_cards_scheduled(kEn, 5),
       "No cards could be scheduled for this study session. Minimum cards per session is 5."},
  });
  // Two numbers choose two nouns, and each must follow its own count: 1 prompt across 3 cards
  // here, 2 enunciados in 1 carta in the Spanish call below. Swapping the counts in the wording
  // would fail one or both.
  const std::string resolve = message_resolve_duplicate_prompts_question(kEn, 1, 3);
  EXPECT_EQ(resolve.substr(0, resolve.find('\n')), "Resolve 1 duplicate prompt across 3 cards?");
  const std::string resolve_many = message_resolve_duplicate_prompts_question(kEs, 2, 1);
  EXPECT_EQ(resolve_many.substr(0, resolve_many.find('\n')), "¿Resolver 2 enunciados duplicados en 1 carta?");
}

// Outside values are cut to 300 characters; the question around them stays whole, whatever their length.
TEST(OutsideValues, AreShortenedAndTheProgramsOwnWordsAreNot) {
  // The last three bytes are the UTF-8 ellipsis that marks the cut. It comes on top of the 300
  // kept characters, so a shortened ASCII value is 303 bytes long.
  const std::string shortened = std::string(300, 't') + "\xE2\x80\xA6";
  // 2500 characters go in, and 300 plus the ellipsis come out. Comparing the whole question also
  // shows that the sentences after the value are untouched.
  EXPECT_EQ(message_delete_synced_deck_question(kEn, std::string(2'500, 't')),
            "Delete this deck from the sync server?\n\n" + shortened +
                "\n\nThis deletes the remote deck metadata and all stored sync bundles for this deck. It does not "
                "delete your local deck.");
  // Both revisions are far over the limit, and they use different letters so that each can be
  // matched to its own label.
  const std::string conflict =
      message_sync_revision_conflict_question(kEn, std::string(5'000, 'l'), std::string(100'000, 't'));
  // The line break straight after the ellipsis is part of the search, so nothing of the cut
  // remainder may follow it.
  EXPECT_NE(conflict.find("Local last-seen revision: " + std::string(300, 'l') + "\xE2\x80\xA6\n"),
            std::string::npos);
  EXPECT_NE(conflict.find("Remote revision: " + shortened + "\n"), std::string::npos);
  // A limit applied to the finished question would lose its last sentence first, so that sentence
  // must stand at the very end. A failure prints the size, which tells whether the long values got
  // through uncut.
  EXPECT_TRUE(conflict.ends_with("Choose Cancel to do nothing.")) << conflict.size();
  const std::string missing_deck = "/" + std::string(400, 'p');
  // The call with an empty path measures the words around it. What the long path adds must be
  // exactly the size of its shortened form, so the check depends neither on the Galician wording
  // nor on the display length.
  EXPECT_EQ(
      message_create_missing_deck_question(kGl, missing_deck).size(),
      message_create_missing_deck_question(kGl, "").size() + shorten_path_for_display(missing_deck).size());
  // A path is shortened for display in the middle, not cut at the limit.
  const std::string long_path = "/" + std::string(299, 'r');
  // With the slash this path has 300 characters, so it is not over the limit for other outside
  // values. The expected text is built with shorten_path_for_display itself, so the test follows
  // whatever length that function allows.
  EXPECT_EQ(message_saved_quiz_report(kEn, long_path),
            "Saved quiz report: " + shorten_path_for_display(long_path));
}

TEST(FileMessages, EnglishTexts) {
  // The restore message receives its last paragraph ready-made: message_backup_of_overwritten_deck
  // runs first and its result is passed in as the final argument. The about text contains the
  // version number, so this row and the Galician one further down have to change together with it.
  expect_cases({
      {"about", message_about_text(kEn),
       "Brelin\n\nCurrent version: 0.1.10\nStatus: beta\n\nAuthor: Brelin developers\nSupport: Brelin "
       "developers"},
      {"read", message_could_not_read_file(kEn, "/home/u/brelin.ini", "Permission denied (os error 13)"),
       "Could not read /home/u/brelin.ini: Permission denied (os error 13)"},
      {"obsolete", message_deleted_obsolete_backups(kEn, 4, 2),
       "Deleted 4 obsolete backups. Kept 2 backups."},
      {"exported", message_exported_deck_bundle(kEn, "/b/deck.zip", 3),
       "Exported the full deck bundle to:\n\n/b/deck.zip\n\nFiles included: 3"},
      {"restored",
       message_restored_deck_bundle(kEn, "/d/deck.brelin-deck", 10, 2, "included",
                                    message_backup_of_overwritten_deck(kEn, "/b/old.brelin-deck")),
       "Restored the full deck bundle into:\n\n/d/deck.brelin-deck\n\nCards: 10\nAudio files: 2\nStudy "
       "history: "
       "included\n\nBackup of overwritten deck: /b/old.brelin-deck"},
      {"saved report", message_saved_quiz_report(kEn, "/r/quiz.txt"), "Saved quiz report: /r/quiz.txt"},
      {"startup", message_startup_failed_question(kEn, "boom"),
       "Brelin could not finish startup.\n\nboom\n\nChoose Yes to open a deck, or No to quit Brelin."},
      {"entries 1", message_deleted_backup_directory_entries(kEn, 1),
       "Deleted 1 file or folder from the backup directory."},
      {"entries 0", message_deleted_backup_directory_entries(kEn, 0),
       "Deleted 0 files or folders from the backup directory."},
      {"scrubbed 1", message_scrubbed_review_database(kEn, 1),
       "Scrubbed review database and removed 1 dormant row."},
      {"scrubbed 7", message_scrubbed_review_database(kEn, 7),
       "Scrubbed review database and removed 7 dormant rows."},
  });
}

TEST(FileMessages, MaintenanceQuestionsCarryAtMostOneNote) {
  constexpr const char* kScrub =
      "Delete dormant review database data for removed cards and inactive reverse cards?";
  constexpr const char* kReclaim =
      "Reclaim unused space in the review database? This rewrites the database file and may take some time.";
  // The first flag of the scrub question says that backups are off, the second that a retained
  // backup will be overwritten. The first one wins: with both true the text equals that for the
  // first alone, so the user never reads two notes that contradict each other. The reclaim
  // question has a single flag and a note of its own.
  expect_cases({
      {"scrub alone", message_scrub_review_database_question(kEn, false, false), kScrub},
      {"scrub, backups off", message_scrub_review_database_question(kEn, true, false),
       std::string(kScrub) + "\n\nReview database backups are off. This process is irreversible."},
      {"scrub, both flags", message_scrub_review_database_question(kEn, true, true),
       std::string(kScrub) + "\n\nReview database backups are off. This process is irreversible."},
      {"scrub, overwrite", message_scrub_review_database_question(kEn, false, true),
       std::string(kScrub) +
           "\n\nThe retained review database backup will be overwritten before this change."},
      {"reclaim alone", message_reclaim_database_space_question(kEn, false), kReclaim},
      {"reclaim, backups off", message_reclaim_database_space_question(kEn, true),
       std::string(kReclaim) +
           "\n\nReview database backups are off. Make sure you have a backup if you are concerned."},
      {"Spanish reclaim", message_reclaim_database_space_question(kEs, false),
       "¿Recuperar el espacio sin usar de la base de datos de repasos? Esto reescribe el archivo de la base "
       "de datos "
       "y puede tardar un poco."},
  });
}

TEST(FileMessages, PathsShowInvalidBytesAsReplacementCharacters) {
  // The bytes 0xFF and 0xFE never occur in valid UTF-8, yet a Linux file name may contain them,
  // and std::filesystem::path keeps them there as given.
  const std::filesystem::path bad("/d/bad\xff\xfe.brelin-deck");
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. Two bad bytes give two of
  // them, and the valid text on either side stays as it is.
  const std::string shown = "/d/bad\xEF\xBF\xBD\xEF\xBF\xBD.brelin-deck";
  const std::vector<std::string> texts = {
      message_could_not_read_file(kEn, bad, "e"),
      message_could_not_write_file(kEn, bad, "e"),
      message_could_not_parse_deck_file(kEn, bad, "e"),
      message_could_not_read_deck_file(kEn, bad, "e"),
      message_could_not_create_deck_file(kEn, bad, "e"),
      message_could_not_open_review_database(kEn, bad, "e"),
      message_no_deck_open(kEn, "e", bad, bad),
      message_user_guide_not_found(kEn, bad),
      message_could_not_open_user_guide(kEn, bad),
      message_could_not_write_automatic_backup_warning(kEn, bad, bad, "e"),
  };
  for (const std::string& text : texts) {
    // For a message given two paths, this search proves that at least one was converted. The next
    // check covers the rest, since a raw 0xFF left over from either path would be found.
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    EXPECT_EQ(text.find("\xff"), std::string::npos) << text;
  }
}

TEST(FileMessages, SpanishAndGalicianTexts) {
  // The Spanish row keeps the path and the reason as passed in and translates just the words
  // around them. In the Galician row, 2 takes the plural in the verb and in both nouns.
  expect_cases({
      {"about in Galician", message_about_text(kGl),
       "Brelin\n\nVersión actual: 0.1.10\nEstado: beta\n\nAutoría: os desenvolvedores de Brelin\nAsistencia: os "
       "desenvolvedores de Brelin"},
      {"read in Spanish", message_could_not_read_file(kEs, "/x", "boom"), "No se pudo leer /x: boom"},
      {"entries in Galician", message_deleted_backup_directory_entries(kGl, 2),
       "Elimináronse 2 ficheiros ou cartafoles do directorio de copias de seguranza."},
  });
}

TEST(SyncMessages, EnglishTexts) {
  // Clearing a login without an owner selects a different text, so no label is left with nothing
  // after it. The calibration line is put together from smaller messages: message_value_range
  // turns 0% and 40% into "0% to 40%" before the outer call sees it, and message_over_confident_by
  // supplies the ending. The exam endings inflect the verb along with the noun: 0 answers have, 1
  // answer has. In the four-choices text the 4 belongs to the wording and just the 3 is an
  // argument.
  expect_cases({
      {"result correct", message_quiz_review_question_result(kEn, 2, 5, true), "Question 2 of 5: correct."},
      {"result incorrect", message_quiz_review_question_result(kEn, 5, 5, false),
       "Question 5 of 5: incorrect."},
      {"cleared, no owner", message_cleared_sync_login(kEn, std::nullopt), "No sync login was stored."},
      {"cleared", message_cleared_sync_login(kEn, "@me@example.social"),
       "Brelin has cleared the stored sync login.\n\nPrevious owner: @me@example.social"},
      {"invalidated all, no owner", message_invalidated_all_sync_tokens(kEn, std::nullopt),
       "No sync login was stored."},
      {"audio failure names the Linux programs", message_could_not_generate_audio(kEn, "missing"),
       "Brelin could not generate audio: missing\n\nCheck that voice is beside brelin and that the current "
       "deck file "
       "is available."},
      {"quiz session 1", message_started_quiz_session(kEn, 1), "Started a quiz session with 1 question."},
      {"quiz session 0", message_started_quiz_session(kEn, 0), "Started a quiz session with 0 questions."},
      {"exam answers 1", message_completed_exam_session(kEn, 1), "Completed exam session with 1 answer."},
      {"quiz answers 2", message_completed_quiz_session(kEn, 2), "Completed quiz session with 2 answers."},
      {"time out 0", message_exam_time_is_out(kEn, 0), "Time is out.\n\n0 answers have been submitted."},
      {"finished 0", message_exam_is_finished(kEn, 0), "Exam is finished.\n\n0 answers have been submitted."},
      {"finished 1", message_exam_is_finished(kEn, 1), "Exam is finished.\n\n1 answer has been submitted."},
      {"four choices", message_quiz_needs_four_choices(kEn, 3),
       "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has 3."},
      {"calibration",
       message_calibration_line(kEn, "1. Don't know", message_value_range(kEn, "0%", "40%"), "55%", 20,
                                message_over_confident_by(kEn, "15 percentage points")),
       "1. Don't know: target 0% to 40%; observed 55%; answers: 20; over-confident by 15 percentage points"},
      {"uploaded",
       message_uploaded_deck(kEn, "0b9f2c1e-aaaa-4bbb-8ccc-123456789abc", "r7", "https://sync.example"),
       "Uploaded the deck to the sync target.\n\nRevision: r7\nSync target: "
       "https://sync.example\n\nTechnical "
       "details:\nDeck UUID: 0b9f2c1e-aaaa-4bbb-8ccc-123456789abc"},
  });
}

TEST(SyncMessages, ChoicesFilledBeforeTheTemplate) {
  // An absent revision is shown as a word, so its label is never followed by nothing.
  const std::string conflict = message_sync_revision_conflict_question(kEn, std::nullopt, std::nullopt);
  EXPECT_NE(conflict.find("Local last-seen revision: none\nRemote revision: none\n"), std::string::npos);
  // One revision is present and one absent, so each must be decided on its own. The Spanish word
  // agrees with the feminine revisión, hence ninguna.
  const std::string conflict_es = message_sync_revision_conflict_question(kEs, "r1", std::nullopt);
  EXPECT_NE(conflict_es.find("Última revisión vista localmente: r1\nRevisión remota: ninguna\n"),
            std::string::npos);

  // The optional backup path selects the closing paragraph: a path is named as the backup, and
  // nullopt says that no deck was overwritten. The bool before it switches the study history
  // between included and not included. In the replace question, false gives the sentence that the
  // review database will be kept.
  expect_cases({
      {"downloaded with backup",
       message_downloaded_and_restored_deck(kEn, "/d/a.brelin-deck", "r3", true, "/b/a.bak"),
       "Downloaded and restored the deck from the sync target.\n\nDeck file: /d/a.brelin-deck\nRevision: "
       "r3\nStudy "
       "history: included\n\nBackup of overwritten deck: /b/a.bak"},
      {"downloaded without backup",
       message_downloaded_and_restored_deck(kEn, "/d/a.brelin-deck", "r3", false, std::nullopt),
       "Downloaded and restored the deck from the sync target.\n\nDeck file: /d/a.brelin-deck\nRevision: "
       "r3\nStudy "
       "history: not included\n\nNo existing deck was overwritten."},
      {"replace keeps database", message_replace_local_deck_from_sync_question(kEn, "S", "D", false),
       "Download and restore this deck from the sync target?\n\nSync target: S\n\nLocal deck to replace: "
       "D\n\nThis "
       "will replace the local deck file and audio files for that deck. The local review database will be "
       "kept. "
       "Brelin will write a full compressed backup before replacing existing deck files."},
      {"result in Galician", message_quiz_review_question_result(kGl, 1, 2, false),
       "Pregunta 1 de 2: incorrecta."},
  });
}

TEST(SyncMessages, GeneratedAudioReportSkipsZeroLines) {
  // The nonzero counts all differ, so two lines with their numbers swapped would show up in the
  // comparison. Two of the three zeros are set by name further down.
  GeneratedAudioCounts counts{5, 8, 0, 0, 0, 1, 2, 3, 4};
  const std::string tail =
      "Existing untracked audio files preserved: 1\nSkipped already tracked audio files: 2\nSkipped cards "
      "without "
      "stable IDs: 3\nSkipped empty card sides: 4\n\nOutput report: /r/audio.txt";
  // At 0 the lines for regenerated and overwritten files are left out whole, and the tail follows
  // the new-files line directly, without a blank line in their place.
  EXPECT_EQ(message_generated_audio_report(kEn, counts, "/r/audio.txt"),
            "Brelin finished generating audio for the current deck.\n\nCards with generated audio: 5\nNew "
            "audio files "
            "generated: 8\n" +
                tail);
  // With 6 and 7 set, the two lines appear between the new-files line and the unchanged tail. The
  // remaining zero still gets no line.
  counts.regenerated_changed_files = 6;
  counts.overwritten_files = 7;
  EXPECT_EQ(
      message_generated_audio_report(kEn, counts, "/r/audio.txt"),
      "Brelin finished generating audio for the current deck.\n\nCards with generated audio: 5\nNew audio "
      "files "
      "generated: 8\nManaged audio files regenerated or converted: 6\nFiles force-regenerated by explicit "
      "overwrite: 7\n" +
          tail);
}

}  // namespace
}  // namespace brelin
