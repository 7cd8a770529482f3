/*
 * Turns the application state into audio requests and passes them to the player held in
 * `state.review_audio`. The session path takes a snapshot of policy, cues, current item and shown
 * side, which autoplay and the play key both act on; the card list path builds a list of requests
 * from the selected item. Player failures come back through one helper that words them in the
 * state's language.
 */
#include "app/review_audio.h"

#include "app/selection.h"
#include "app/study_session.h"
#include "audio/exam_page_audio.h"

namespace brelin {
namespace {

// The side the session shows: the response once the answer is revealed, with or without a guess.
CardSide shown_side(const ReviewSession& session) {
  return session.guess == kNoGuessYet ? CardSide::Prompt : CardSide::Response;
}

std::optional<std::string> status_for(const AppState& state, const FailurePath& failure) {
  return could_not_play_text(state.language, failure);
}

}  // namespace

ReviewScreenAudio review_screen_audio(const AppState& state) {
  ReviewScreenAudio screen;
  screen.policy = state.options.review_audio_policy;
  screen.cues = state.options.review_audio_cues;
  screen.session_running = state.session.has_value();
  // Policy and cues are already filled in here; the item fields keep their defaults without a
  // session.
  if (!state.session) return screen;
  const StudyItem* item = current_session_study_item(state);
  // Kept apart from the file look-up: an item without a file, or under the policy Off, still
  // counts as current while `shown_side` is empty.
  screen.has_current_item = item != nullptr;
  screen.shown_side = current_side_audio_file(state, item);
  return screen;
}

std::optional<AudioRequest> current_card_side_audio(const AppState& state) {
  return review_screen_audio(state).shown_side;
}

std::optional<AudioRequest> current_side_audio_file(const AppState& state, const StudyItem* current) {
  // The session test also guards the dereference of `state.session` below.
  if (!state.session || !current || state.options.review_audio_policy == ReviewAudioPolicy::Off) {
    return std::nullopt;
  }
  return find_card_side_audio_file(state.deck_path, current->key, shown_side(*state.session));
}

Result<std::optional<std::vector<AudioRequest>>, std::string> selected_card_audio_requests(
    const AppState& state) {
  return selected_card_audio_requests(state, selected_study_item(state));
}

Result<std::optional<std::vector<AudioRequest>>, std::string> selected_card_audio_requests(
    const AppState& state, const StudyItem* item) {
  using Requests = std::optional<std::vector<AudioRequest>>;
  if (state.options.review_audio_policy == ReviewAudioPolicy::Off || state.session) return Requests();
  if (item == nullptr) return Requests();
  std::vector<AudioRequest> requests;
  for (CardSide side : {CardSide::Prompt, CardSide::Response}) {
    if (auto request = find_card_side_audio_file(state.deck_path, item->key, side))
      requests.push_back(*request);
  }
  // An empty list becomes none, so a caller that gets a list can count on at least one request;
  // `selected_card_has_audio` relies on this by testing only for presence.
  if (requests.empty()) return Requests();
  return Requests(std::move(requests));
}

bool selected_card_has_audio(const AppState& state) {
  auto requests = selected_card_audio_requests(state);
  return requests && requests->has_value();
}

std::optional<std::string> autoplay_review_audio(AppState& state, const ReviewScreenAudio& screen) {
  return status_for(state, autoplay_review_audio(state.review_audio, screen));
}

std::optional<std::string> autoplay_review_audio(AppState& state) {
  return autoplay_review_audio(state, review_screen_audio(state));
}

std::optional<std::string> toggle_current_card_audio(AppState& state) {
  const ReviewScreenAudio screen = review_screen_audio(state);
  return status_for(state, toggle_current_card_audio(state.review_audio, screen));
}

std::optional<std::string> toggle_selected_card_audio(AppState& state) {
  auto requests = selected_card_audio_requests(state);
  // Comes before the early return, so it also runs when the look-up failed or found nothing to
  // play.
  drop_finished_playback(state.review_audio);
  if (!requests || !*requests) return std::nullopt;
  return status_for(state, toggle_audio_requests(state.review_audio, **requests));
}

void play_end_of_pass_audio(AppState& state) {
  // Both conditions must hold: Automatic with cues off takes the stopping branch, as does any
  // other policy.
  if (state.options.review_audio_policy == ReviewAudioPolicy::Automatic && state.options.review_audio_cues) {
    play_summary_cue(state.review_audio);
  } else {
    stop_review_audio(state.review_audio);
  }
}

void stop_review_audio(AppState& state) { stop_review_audio(state.review_audio); }

}  // namespace brelin
