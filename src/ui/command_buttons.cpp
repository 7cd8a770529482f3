/*
 * Ties MainFrame button fields to menu command kinds in one constant table. The rows are member
 * pointers, so a caller applies them to its own MainFrame to reach a window.
 */
#include "ui/command_buttons.h"

#include <array>

namespace brelin {
namespace {

using K = MenuCommandKind;

// The ready screen's ten first.
const auto kButtons = std::to_array<CommandButton>({
    {&MainFrame::button_ready_add_card, K::AddCard},
    {&MainFrame::button_ready_edit_card, K::EditCard},
    {&MainFrame::button_ready_remove_card, K::RemoveCard},
    {&MainFrame::button_ready_audio, K::PlaySelectedCardAudio},
    {&MainFrame::button_start_cycle, K::StartScheduled},
    {&MainFrame::button_force_start_cycle, K::ForceStart},
    {&MainFrame::button_review_flagged_cards, K::ReviewFlaggedCards},
    {&MainFrame::button_start_exam, K::StartExam},
    {&MainFrame::button_start_quiz, K::StartQuiz},
    {&MainFrame::button_start_quit, K::Quit},
    {&MainFrame::button_feedback_edit_card, K::EditCard},
});

}  // namespace

std::span<const CommandButton> command_buttons() { return kButtons; }

// The count takes the rows up to Quit and leaves out the feedback edit button, so it must change
// with them.
std::span<const CommandButton> ready_screen_command_buttons() { return command_buttons().first(10); }

}  // namespace brelin
