// Builders of study sessions, card operations, the deck view and the card details.
#include "settings/messages.h"

#include "settings/message_arguments.h"

namespace brelin {

using namespace message_detail;

namespace {

// The English sentence doubles as the key that with_note passes to translated, so rewording it
// also changes the key. The two questions built through wrapped_counted_question share it.
constexpr std::string_view kRetainedBackupNote =
    "The retained review database backup will be overwritten before this change.";

// "<text>\n\n<translated note>" when the flag is set, else the text unchanged.
std::string with_note(Language language, std::string text, bool add_note, std::string_view note_key) {
  // The blank line is added here rather than inside the note, so the note can follow a text of any
  // length as its own paragraph. The note has no placeholders, which is why plain translated is
  // enough.
  if (add_note) text.append("\n\n").append(translated(language, note_key));
  return text;
}

// A question in two steps: the counted opening, then the row that wraps it, then the optional backup note.
std::string wrapped_counted_question(Language language, std::uint64_t card_count, std::string_view singular,
                                     std::string_view plural, std::string_view wrapper,
                                     bool retained_backup_overwritten) {
  // The counted sentence is finished first because only it depends on card_count. The longer
  // wrapper then needs a single form instead of a singular and a plural copy. With the reversible
  // question, 1 gives "Make 1 card reversible?" and 3 gives "Make 3 cards reversible?" in English.
  const std::string opening = translate_message(language, counted(language, singular, plural, card_count),
                                                {count_arg("card_count", card_count)});
  // The wrapper must contain {opening}, since this is the only value supplied to it. A wrapper
  // that needs the number has to get it through the opening.
  std::string text = translate_message(language, wrapper, {text_arg("opening", opening)});
  // The note goes on last, so it stays the final paragraph whatever the wrapper says. text is
  // moved from here and must not be read afterwards.
  return with_note(language, std::move(text), retained_backup_overwritten, kRetainedBackupNote);
}

// Turns the optional summary into one full sentence for the ready screen. The order of the checks
// matters: no summary, then nothing scheduled, then scheduled and due counts that differ, and
// finally equal counts. A missing summary means the numbers are not known, which is reported
// differently from a known zero.
std::string scheduled_now_line(Language language, const std::optional<ScheduledNowSummary>& scheduled_now) {
  // This has to come before the other checks, because they dereference the optional and doing so
  // on an empty one is undefined behaviour.
  if (!scheduled_now) return std::string(translated(language, "Scheduled now: unknown."));
  // due_cards is not read on this path, so the sentence relies on it being zero whenever
  // scheduled_cards is zero.
  if (scheduled_now->scheduled_cards == 0) {
    return std::string(translated(language, "Scheduled now: 0. No cards are due."));
  }
  // The two counts can differ because a session takes due cards and is then filled to the minimum.
  // With 20 scheduled and 12 due the English line reads "Scheduled now: 20 (12 due)."
  if (scheduled_now->scheduled_cards != scheduled_now->due_cards) {
    // The number and its word are joined by hand, so the number comes before the word in every
    // language.
    std::string due_text = std::to_string(scheduled_now->due_cards);
    due_text.push_back(' ');
    // English uses "due" for one and for many, hence the repeated argument. The language and the
    // count are still passed so that the choice of form stays with counted.
    due_text.append(counted(language, "due", "due", scheduled_now->due_cards));
    // due_cards is filled as text, not as a count, because due_text already holds both the number
    // and the word.
    return translate_message(
        language, "Scheduled now: {scheduled_cards} ({due_cards}).",
        {count_arg("scheduled_cards", scheduled_now->scheduled_cards), text_arg("due_cards", due_text)});
  }
  // Both counts are equal here, so a bracket would only repeat the number: 8 scheduled and 8 due
  // gives "Scheduled now: 8."
  return translate_message(language, "Scheduled now: {scheduled_cards}.",
                           {count_arg("scheduled_cards", scheduled_now->scheduled_cards)});
}

}  // namespace

std::string message_available_now_scheduled_at(Language language, std::string_view scheduled_at) {
  return translate_message(language, "available now; scheduled {scheduled_at}",
                           {text_arg("scheduled_at", scheduled_at)});
}

// The wording comes from the caller as a singular and plural pair, which lets one builder serve
// several bulk operations. The form follows shown_card_count, not affected_card_count: 1 affected
// out of 10 shown uses the plural template in English.
std::string message_bulk_shown_cards_question(Language language, const CountedTemplate& question,
                                              std::uint64_t affected_card_count,
                                              std::uint64_t shown_card_count) {
  // Both numbers are supplied whichever template is chosen, so the caller's texts may use these
  // two placeholder names and no others.
  return translate_message(language, counted(language, question.singular, question.plural, shown_card_count),
                           {count_arg("affected_card_count", affected_card_count),
                            count_arg("shown_card_count", shown_card_count)});
}

// fill_counted suits messages with a single number, since the same count selects the form and
// fills the placeholder. The name passed as a string must match the one in braces in both forms.
// Messages with more values pair counted with translate_message instead.
std::string message_card_added(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Card added. {total_cards} card.", "Card added. {total_cards} cards.",
                      "total_cards", total_cards);
}

std::string message_card_added_cards_in_deck(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Card added. {total_cards} card in deck.",
                      "Card added. {total_cards} cards in deck.", "total_cards", total_cards);
}

// card_number is printed as received, with no offset added, so the caller passes the number the
// user should see.
std::string message_card_number_response_preview(Language language, std::uint64_t card_number,
                                                 std::string_view response_preview) {
  return translate_message(
      language, "Card {card_number}: {response_preview}",
      {count_arg("card_number", card_number), text_arg("response_preview", response_preview)});
}

std::string message_card_saved(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Card saved. {total_cards} card.", "Card saved. {total_cards} cards.",
                      "total_cards", total_cards);
}

// One template covers every count because the numbers follow labels and no noun has to agree with
// them. The closing words state that cards are due, so this fits only a nonzero due_cards; the
// next builder covers the case of none due.
std::string message_cards_due_now_status(Language language, std::uint64_t total_cards,
                                         std::uint64_t due_cards) {
  return translate_message(language, "Cards: {total_cards} total; due: {due_cards}; cards due now.",
                           {count_arg("total_cards", total_cards), count_arg("due_cards", due_cards)});
}

// The zero is part of the text and not an argument, so the caller must already know that nothing
// is due. duration arrives formatted and is placed after "in".
std::string message_cards_next_review_in(Language language, std::uint64_t total_cards,
                                         std::string_view duration) {
  return translate_message(language,
                           "Cards: {total_cards} total; due: 0; next scheduled review in {duration}.",
                           {count_arg("total_cards", total_cards), text_arg("duration", duration)});
}

// Says that the schedule is known and holds no review. When the schedule itself could not be
// obtained, message_cards_schedule_unavailable is the one to use.
std::string message_cards_no_review_scheduled(Language language, std::uint64_t total_cards) {
  return translate_message(language, "Cards: {total_cards} total; no review scheduled.",
                           {count_arg("total_cards", total_cards)});
}

std::string message_cards_schedule_unavailable(Language language, std::uint64_t total_cards) {
  return translate_message(language, "Cards: {total_cards} total; schedule unavailable.",
                           {count_arg("total_cards", total_cards)});
}

// The error is inserted as ordinary text after the translated sentence. It is not looked up for
// translation here, so it appears in whatever language the caller supplies.
std::string message_could_not_build_study_queue(Language language, std::string_view error) {
  return translate_message(language, "Could not build the study queue: {error}", {text_arg("error", error)});
}

std::string message_could_not_preview_scheduled_cards(Language language, std::string_view error) {
  return translate_message(language, "Warning: could not preview scheduled cards: {error}",
                           {text_arg("error", error)});
}

// The text promises that nothing was stored and that the card is still current, so it may be shown
// only when the session has not advanced. The path goes through shown_path_arg instead of
// text_arg, as database paths do in the other builders here.
std::string message_could_not_record_answer(Language language, std::string_view review_db_path,
                                            std::string_view error) {
  return translate_message(
      language,
      "Could not record the answer in review database {review_db_path}: {error}\n\nThe answer "
      "was not recorded and the current card remains in the study session.",
      {shown_path_arg("review_db_path", review_db_path), text_arg("error", error)});
}

// Unlike the failure to record an answer, this is worded as a warning: the single answers are
// already stored and only the session summary is lost. It therefore belongs after the answers have
// been written.
std::string message_could_not_record_session_summary_warning(Language language,
                                                             std::string_view review_db_path,
                                                             std::string_view error) {
  return translate_message(language,
                           "Warning: could not record the study session summary in {review_db_path}: "
                           "{error}\n\nIndividual card answers "
                           "were recorded, but the session-level summary may be missing from later analysis.",
                           {shown_path_arg("review_db_path", review_db_path), text_arg("error", error)});
}

std::string message_could_not_start_scheduled_session(Language language, std::string_view error) {
  return translate_message(language, "Could not start the scheduled study session: {error}",
                           {text_arg("error", error)});
}

// remove_count is the number of cards that will go, not the size of the group. Four cards sharing
// a prompt give 3, and the text speaks of "the other 3 cards". For a pair the count is 1 and the
// singular form says "the other card", which is why that form has no placeholder.
std::string message_duplicate_prompt_choice_hint(Language language, std::uint64_t remove_count) {
  return fill_counted(language,
                      "Choose the card to keep, skip this prompt, or cancel resolution. The other "
                      "card with this prompt will be "
                      "removed.",
                      "Choose the card to keep, skip this prompt, or cancel resolution. The other "
                      "{remove_count} cards with this "
                      "prompt will be removed.",
                      "remove_count", remove_count);
}

// The two forms differ in more than the noun, down to "it" and "them" at the end, so each is a
// complete sentence. Nothing here suppresses the warning for a count of zero; the caller decides
// whether it is needed.
std::string message_duplicate_prompt_warning(Language language, std::uint64_t card_count) {
  return fill_counted(language,
                      "Warning: this deck has {card_count} card with a duplicate prompt. Use the duplicate "
                      "prompts filter to find and edit it.",
                      "Warning: this deck has {card_count} cards with duplicate prompts. Use the duplicate "
                      "prompts filter to find and edit them.",
                      "card_count", card_count);
}

// The form follows total_cards because that is the number standing before the noun. Stopping after
// 1 of 5 reads "1 of 5 cards", although only one was studied.
std::string message_ended_session_early(Language language, std::uint64_t reviewed_cards,
                                        std::uint64_t total_cards) {
  return translate_message(
      language,
      counted(language, "Ended the session early after studying {reviewed_cards} of {total_cards} card.",
              "Ended the session early after studying {reviewed_cards} of {total_cards} cards.", total_cards),
      {count_arg("reviewed_cards", reviewed_cards), count_arg("total_cards", total_cards)});
}

// card_count should be the number of cards that were flagged. This is the report after the
// operation, while message_bulk_shown_cards_question asks before it.
std::string message_flagged_shown_cards(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Flagged {card_count} shown card.", "Flagged {card_count} shown cards.",
                      "card_count", card_count);
}

// The singular leaves out "all", which would read oddly with one card. Translations need the same
// freedom, so the forms are whole sentences and not a shared text with a swapped noun.
std::string message_force_started_study_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Force started a study session through {total_cards} card.",
                      "Force started a study session through all {total_cards} cards.", "total_cards",
                      total_cards);
}

// How many lapses count as repeated relearning is not checked here. The caller decides when the
// remark applies and passes the number only for display.
std::string message_lapses_relearned(Language language, std::uint32_t lapses) {
  return translate_message(language, "{lapses} lapses recorded; repeatedly relearned",
                           {count_arg("lapses", lapses)});
}

// For a learning step whose time has come. message_learning_step_scheduled_at omits "available
// now" and gives just the time, so the caller compares the time with the clock before choosing.
// The pair for other cards is message_available_now_scheduled_at and message_scheduled_at.
std::string message_learning_step_available_now(Language language, std::string_view scheduled_at) {
  return translate_message(language, "learning step available now; scheduled {scheduled_at}",
                           {text_arg("scheduled_at", scheduled_at)});
}

std::string message_learning_step_scheduled_at(Language language, std::string_view scheduled_at) {
  return translate_message(language, "learning step {scheduled_at}",
                           {text_arg("scheduled_at", scheduled_at)});
}

// phase_instruction is a separate sentence that the caller has already prepared. It is a
// placeholder inside the template, not appended afterwards, so a translation controls its position
// and the spacing around it.
std::string message_loaded_cards(Language language, std::uint64_t total_cards,
                                 std::string_view phase_instruction) {
  return translate_message(
      language,
      counted(language, "Loaded {total_cards} card. {phase_instruction}",
              "Loaded {total_cards} cards. {phase_instruction}", total_cards),
      {count_arg("total_cards", total_cards), text_arg("phase_instruction", phase_instruction)});
}

// card_count should already leave out the cards that the second paragraph lists as excluded, since
// the question states how many will change. With 3 cards and the flag set, the result has three
// paragraphs: "Make 3 cards reversible?", the exclusions, and the backup note.
std::string message_make_cards_reversible_question(Language language, std::uint64_t card_count,
                                                   bool retained_backup_overwritten) {
  return wrapped_counted_question(
      language, card_count, "Make {card_count} card reversible?", "Make {card_count} cards reversible?",
      "{opening}\n\nCards already reversible, cards marked non-reversible, and cards "
      "with duplicate responses are excluded.",
      retained_backup_overwritten);
}

std::string message_marked_cards_reversible(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Marked {card_count} card reversible.",
                      "Marked {card_count} cards reversible.", "card_count", card_count);
}

// An empty session has two explanations. With a minimum of zero only due cards are taken, so
// raising the minimum can help. With a nonzero minimum, filling up was allowed and still found
// nothing, so that advice would be no use and the current setting is shown instead.
std::string message_no_cards_scheduled(Language language, std::uint64_t minimum_cards_per_session) {
  if (minimum_cards_per_session == 0) {
    // This sentence has no placeholders, so it is looked up directly and copied into the returned
    // string.
    return std::string(translated(language,
                                  "No cards are currently due. Increase the minimum cards per session in "
                                  "Options to study extra cards."));
  }
  return translate_message(language,
                           "No cards could be scheduled for this study session. Minimum cards per session is "
                           "{minimum_cards_per_session}.",
                           {count_arg("minimum_cards_per_session", minimum_cards_per_session)});
}

// Only total_cards stands before a noun, so it alone selects the form; the minimum follows a label
// and reads the same for any value. The two templates repeat the whole screen text, so a change to
// one must be made in the other as well.
std::string message_ready_screen_deck_summary(Language language, std::uint64_t total_cards,
                                              std::uint64_t minimum_cards_per_session,
                                              const std::optional<ScheduledNowSummary>& scheduled_now,
                                              std::string_view review_db_path) {
  // scheduled_text is filled with a finished sentence from scheduled_now_line, including its full
  // stop, so the template adds none after that placeholder. The line has its own cases and would
  // otherwise multiply the templates.
  return translate_message(
      language,
      counted(language,
              "Deck: {total_cards} card.\nMinimum per session: "
              "{minimum_cards_per_session}.\n{scheduled_text}\nReview "
              "database: {review_db_path}.\n\nStart: due cards, filled to minimum.\nForce "
              "Start: all cards not suspended or deferred, random order.",
              "Deck: {total_cards} cards.\nMinimum per session: "
              "{minimum_cards_per_session}.\n{scheduled_text}\nReview "
              "database: {review_db_path}.\n\nStart: due cards, filled to minimum.\nForce "
              "Start: all cards not suspended or deferred, random order.",
              total_cards),
      {count_arg("total_cards", total_cards),
       count_arg("minimum_cards_per_session", minimum_cards_per_session),
       text_arg("scheduled_text", scheduled_now_line(language, scheduled_now)),
       shown_path_arg("review_db_path", review_db_path)});
}

// Describes a session that has not begun. Once it runs, message_started_study_session gives the
// matching report.
std::string message_ready_to_start_study_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Ready to start a new study session through {total_cards} card.",
                      "Ready to start a new study session through {total_cards} cards.", "total_cards",
                      total_cards);
}

// considered selects the form, since it is the number of answers looked at. The singular is worded
// differently because "last 1" would be awkward. percent comes in already formatted and is not
// checked against the two counts: 9, 10 and "90%" give "9 of last 10 recalled (90%)".
std::string message_recent_recall_rate(Language language, std::uint64_t recalled, std::uint64_t considered,
                                       std::string_view percent) {
  return translate_message(
      language,
      counted(language, "{recalled} of {considered} recent answer recalled ({percent})",
              "{recalled} of last {considered} recalled ({percent})", considered),
      {count_arg("recalled", recalled), count_arg("considered", considered), text_arg("percent", percent)});
}

// review_id is an identifier with a signed type, so it uses signed_arg and plays no part in the
// choice of form. That choice rests on total_cards, and the singular again drops "all".
std::string message_recorded_attempt_completed_all(Language language, std::int64_t review_id,
                                                   std::uint64_t total_cards) {
  return translate_message(language,
                           counted(language, "Recorded attempt {review_id} and completed {total_cards} card.",
                                   "Recorded attempt {review_id} and completed all {total_cards} cards.",
                                   total_cards),
                           {signed_arg("review_id", review_id), count_arg("total_cards", total_cards)});
}

// Used while cards remain; message_recorded_attempt_completed_all is for the last one. No noun
// follows total_cards, so one template is enough. completed_index is shown unchanged and should
// therefore count from one.
std::string message_recorded_attempt_for_card(Language language, std::int64_t review_id,
                                              std::uint64_t completed_index, std::uint64_t total_cards) {
  return translate_message(language,
                           "Recorded attempt {review_id} for card {completed_index} of {total_cards}.",
                           {signed_arg("review_id", review_id), count_arg("completed_index", completed_index),
                            count_arg("total_cards", total_cards)});
}

// The plain question, for a card without a generated reverse. The caller has to tell the three
// removal questions apart, because each describes different consequences and nothing here inspects
// the card.
std::string message_remove_card_question(Language language, std::string_view prompt_preview) {
  return translate_message(language, "Remove the selected card?\n\n{prompt_preview}",
                           {text_arg("prompt_preview", prompt_preview)});
}

// For a parent card: removing it takes the reverse card along. The text ties recovery of the
// reverse review data to restoring a deck backup, so it must stay in step with how removal treats
// that data.
std::string message_remove_card_with_reverse_question(Language language, std::string_view prompt_preview) {
  return translate_message(language,
                           "Remove the selected card?\n\n{prompt_preview}\n\nThis card has a generated "
                           "reverse card. Removing the parent "
                           "card removes the reverse card from the prompt list too. The reverse review data "
                           "remains in the database and "
                           "can be recovered by restoring a deck backup that contains this parent card.",
                           {text_arg("prompt_preview", prompt_preview)});
}

// For the reverse card alone. The parent stays, so recovery here means making it reversible again
// and needs no deck backup.
std::string message_remove_reverse_card_question(Language language, std::string_view prompt_preview) {
  return translate_message(language,
                           "Remove the selected reverse card?\n\n{prompt_preview}\n\nThis removes only the "
                           "generated reverse direction. "
                           "Its review data remains in the database and can be recovered by making the "
                           "parent card reversible again.",
                           {text_arg("prompt_preview", prompt_preview)});
}

// Reports the result of the operation that message_undo_bulk_reversal_question asks about.
std::string message_removed_bulk_reversal_cards(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Removed {card_count} reverse card from the last bulk reversal.",
                      "Removed {card_count} reverse cards from the last bulk reversal.", "card_count",
                      card_count);
}

// The card number is a label and does not influence the form. Removing card 1 and leaving five
// gives "Removed card 1. 5 cards."
std::string message_removed_card(Language language, std::uint64_t removed_card_number,
                                 std::uint64_t total_cards) {
  return translate_message(
      language,
      counted(language, "Removed card {removed_card_number}. {total_cards} card.",
              "Removed card {removed_card_number}. {total_cards} cards.", total_cards),
      {count_arg("removed_card_number", removed_card_number), count_arg("total_cards", total_cards)});
}

// Two nouns depend on two independent counts, so a single singular and plural choice cannot cover
// the sentence. Each part is built with its own count and then inserted, which avoids four copies
// of the long text.
std::string message_resolve_duplicate_prompts_question(Language language, std::uint64_t prompt_group_count,
                                                       std::uint64_t duplicate_card_count) {
  // With 1 prompt and 3 cards the parts are "1 duplicate prompt" and "3 cards", giving "Resolve 1
  // duplicate prompt across 3 cards?".
  const std::string group_text =
      fill_counted(language, "{prompt_group_count} duplicate prompt",
                   "{prompt_group_count} duplicate prompts", "prompt_group_count", prompt_group_count);
  const std::string card_text =
      fill_counted(language, "{duplicate_card_count} card", "{duplicate_card_count} cards",
                   "duplicate_card_count", duplicate_card_count);
  // duplicate_card_count covers all cards in the groups, including those that will be kept. Two
  // prompts shared by 5 cards mean at most 3 removals, one card being kept for each prompt.
  return translate_message(
      language,
      "Resolve {group_text} across {card_text}?\n\nFor each duplicate prompt, you will choose the response "
      "to keep. "
      "The other cards with that prompt will be removed from the deck. Their review data will remain dormant "
      "in the "
      "review database unless you later scrub the database.\n\nYou can skip any prompt to leave that prompt "
      "unchanged and continue with later duplicate prompts. You can cancel resolution to stop entirely. "
      "Prompts "
      "already resolved stay changed.",
      {text_arg("group_text", group_text), text_arg("card_text", card_text)});
}

// Takes the number of cards really removed, which can be lower than the question suggested because
// prompts may be skipped or the resolution cancelled.
std::string message_resolved_duplicate_prompts(Language language, std::uint64_t removed_card_count) {
  return fill_counted(language, "Resolved duplicate prompts. Removed {removed_card_count} card.",
                      "Resolved duplicate prompts. Removed {removed_card_count} cards.", "removed_card_count",
                      removed_card_count);
}

std::string message_scheduled_at(Language language, std::string_view scheduled_at) {
  return translate_message(language, "scheduled {scheduled_at}", {text_arg("scheduled_at", scheduled_at)});
}

std::string message_scheduled_session_progress(Language language, std::uint64_t studied_cards,
                                               std::uint64_t total_cards) {
  // One constant serves as singular and plural, since no English noun here agrees with the count.
  // total_cards is still passed as the count that governs the form.
  constexpr std::string_view kText = "Scheduled study session: {studied_cards} of {total_cards} studied.";
  return translate_counted_message(language, kText, kText, total_cards,
                                   {count_arg("studied_cards", studied_cards), count_arg("total_cards", total_cards)});
}

// The parts are separated only by single spaces, so last_status and phase_instruction should each
// be a complete sentence with its own punctuation. card_number is shown as given and should count
// from one.
std::string message_session_card_status(Language language, std::string_view last_status,
                                        std::uint64_t card_number, std::uint64_t total_cards,
                                        std::string_view phase_instruction) {
  return translate_message(
      language, "{last_status} Card {card_number} of {total_cards}. {phase_instruction}",
      {text_arg("last_status", last_status), count_arg("card_number", card_number),
       count_arg("total_cards", total_cards), text_arg("phase_instruction", phase_instruction)});
}

// total_cards is the size of this session, meaning the flagged cards in it and not the whole deck.
std::string message_started_flagged_study_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Started an unscheduled study session through {total_cards} flagged card.",
                      "Started an unscheduled study session through {total_cards} flagged cards.",
                      "total_cards", total_cards);
}

std::string message_started_study_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Started a study session through {total_cards} card.",
                      "Started a study session through {total_cards} cards.", "total_cards", total_cards);
}

std::string message_suspended_shown_cards(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Suspended {card_count} shown card.", "Suspended {card_count} shown cards.",
                      "card_count", card_count);
}

// The direction is in the wording, so duration must be a plain length of time without a sign or
// "ago". The caller compares the times and picks this builder, message_time_in_future or
// message_time_now, which takes no duration at all.
std::string message_time_ago(Language language, std::string_view duration, std::string_view timestamp) {
  return translate_message(language, "{duration} ago ({timestamp})",
                           {text_arg("duration", duration), text_arg("timestamp", timestamp)});
}

std::string message_time_in_future(Language language, std::string_view duration, std::string_view timestamp) {
  return translate_message(language, "in {duration} ({timestamp})",
                           {text_arg("duration", duration), text_arg("timestamp", timestamp)});
}

std::string message_time_now(Language language, std::string_view timestamp) {
  return translate_message(language, "now ({timestamp})", {text_arg("timestamp", timestamp)});
}

// Goes through the same steps as the question for making cards reversible, so both place the
// backup note in the same way. The count is of reverse cards to be removed; parent cards are not
// part of it.
std::string message_undo_bulk_reversal_question(Language language, std::uint64_t card_count,
                                                bool retained_backup_overwritten) {
  return wrapped_counted_question(
      language, card_count, "Remove {card_count} reverse card from the last bulk reversal?",
      "Remove {card_count} reverse cards from the last bulk reversal?",
      "{opening}\n\nParent cards and review history will be kept.", retained_backup_overwritten);
}

std::string message_unflagged_shown_cards(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Unflagged {card_count} shown card.", "Unflagged {card_count} shown cards.",
                      "card_count", card_count);
}

std::string message_unscheduled_session_progress(Language language, std::uint64_t studied_cards,
                                                 std::uint64_t total_cards) {
  // As in the scheduled variant, one text stands for both forms. The two sentences are kept whole,
  // without inserting the differing word, so each can be translated on its own.
  constexpr std::string_view kText = "Unscheduled study session: {studied_cards} of {total_cards} studied.";
  return translate_counted_message(language, kText, kText, total_cards,
                                   {count_arg("studied_cards", studied_cards), count_arg("total_cards", total_cards)});
}

// The counterpart of message_suspended_shown_cards, with the same single count for choosing the
// form and filling the text.
std::string message_unsuspended_shown_cards(Language language, std::uint64_t card_count) {
  return fill_counted(language, "Unsuspended {card_count} shown card.",
                      "Unsuspended {card_count} shown cards.", "card_count", card_count);
}

}  // namespace brelin
