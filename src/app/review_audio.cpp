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
  if (!state.session) return screen;
  const StudyItem* item = current_session_study_item(state);
  screen.has_current_item = item != nullptr;
  if (item && screen.policy != ReviewAudioPolicy::Off) {
    screen.shown_side = find_card_side_audio_file(state.deck_path, item->key, shown_side(*state.session));
  }
  return screen;
}

std::optional<AudioRequest> current_card_side_audio(const AppState& state) {
  return review_screen_audio(state).shown_side;
}

Result<std::optional<std::vector<AudioRequest>>, std::string> selected_card_audio_requests(
    const AppState& state) {
  using Requests = std::optional<std::vector<AudioRequest>>;
  if (state.options.review_audio_policy == ReviewAudioPolicy::Off || state.session) return Requests();
  const StudyItem* item = selected_study_item(state);
  if (item == nullptr) return Requests();
  std::vector<AudioRequest> requests;
  for (CardSide side : {CardSide::Prompt, CardSide::Response}) {
    if (auto request = find_card_side_audio_file(state.deck_path, item->key, side))
      requests.push_back(*request);
  }
  if (requests.empty()) return Requests();
  return Requests(std::move(requests));
}

bool selected_card_has_audio(const AppState& state) {
  auto requests = selected_card_audio_requests(state);
  return requests && requests->has_value();
}

std::optional<std::string> autoplay_review_audio(const AppState& state) {
  const ReviewScreenAudio screen = review_screen_audio(state);
  auto player = state.review_audio.borrow_mut();
  return status_for(state, autoplay_review_audio(*player, screen));
}

std::optional<std::string> toggle_current_card_audio(const AppState& state) {
  const ReviewScreenAudio screen = review_screen_audio(state);
  auto player = state.review_audio.borrow_mut();
  return status_for(state, toggle_current_card_audio(*player, screen));
}

std::optional<std::string> toggle_selected_card_audio(const AppState& state) {
  auto requests = selected_card_audio_requests(state);
  auto player = state.review_audio.borrow_mut();
  drop_finished_playback(*player);
  if (!requests || !*requests) return std::nullopt;
  return status_for(state, toggle_audio_requests(*player, **requests));
}

void play_end_of_pass_audio(const AppState& state) {
  auto player = state.review_audio.borrow_mut();
  if (state.options.review_audio_policy == ReviewAudioPolicy::Automatic && state.options.review_audio_cues) {
    play_summary_cue(*player);
  } else {
    stop_review_audio(*player);
  }
}

void stop_review_audio(const AppState& state) { stop_review_audio(*state.review_audio.borrow_mut()); }

}  // namespace brelin
