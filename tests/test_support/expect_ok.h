// EXPECT_OK / ASSERT_OK: check that a Result holds a value, and print the error's own text when it does not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "common/result.h"

namespace brelin::test {

// The text of an error for a failure message: its `text` field, or the module's `*_error_text` function
// found through the error's namespace.
template <class E>
std::string describe_error(const E& error) {
  // The first branch that compiles for E wins, so a `text` field takes precedence over any
  // function.
  if constexpr (requires { std::string(error.text); }) {
    return std::string(error.text);
  } else if constexpr (requires { review_store_error_text(error); }) {
    // The call is unqualified and depends on E, so it is looked up in the error's namespace at
    // instantiation; this header needs no include of the module, but the function must be declared
    // by then.
    return review_store_error_text(error);
  } else if constexpr (requires { deck_parse_error_text(error); }) {
    return deck_parse_error_text(error);
  } else if constexpr (requires { deck_write_error_text(error); }) {
    return deck_write_error_text(error);
  } else if constexpr (requires { settings_error_text(error); }) {
    return settings_error_text(error);
  } else if constexpr (requires { sync_error_text(error); }) {
    return sync_error_text(error);
  } else if constexpr (requires { audio_generation_error_text(error); }) {
    return audio_generation_error_text(error);
  } else if constexpr (requires { inoperative_audio_error_text(error); }) {
    return inoperative_audio_error_text(error);
  } else if constexpr (requires { tone_file_error_text(error); }) {
    return tone_file_error_text(error);
  } else if constexpr (requires { std::string(error_text(error)); }) {
    // The explicit std::string also accepts functions that return a C string or a string view.
    return std::string(error_text(error));
  } else if constexpr (std::is_convertible_v<const E&, std::string>) {
    return std::string(error);
  } else {
    // Keeps the macros usable with an error type that none of the branches above fits.
    return "(an error without a text)";
  }
}

// Gives an empty string for a result that holds a value, since error() may be read only on a
// failed one.
template <class T, class E>
std::string describe_failure(const Result<T, E>& result) {
  return result ? std::string() : describe_error(result.error());
}

}  // namespace brelin::test

// Binding to a reference evaluates the expression once and keeps a returned temporary alive for
// the message. The do/while makes the macro one statement, fit for an unbraced if. An expression
// with a comma outside parentheses needs its own pair.
#define EXPECT_OK(expression)                                                                      \
  do {                                                                                             \
    const auto& brelin_checked_result = (expression);                                              \
    EXPECT_TRUE(brelin_checked_result) << ::brelin::test::describe_failure(brelin_checked_result); \
  } while (false)

// Returns from the calling function on failure, so it fits only functions returning void.
#define ASSERT_OK(expression)                                                                      \
  do {                                                                                             \
    const auto& brelin_checked_result = (expression);                                              \
    ASSERT_TRUE(brelin_checked_result) << ::brelin::test::describe_failure(brelin_checked_result); \
  } while (false)
