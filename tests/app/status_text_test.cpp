/*
 * Checks that two status texts are joined by one space, and that an absent or empty one adds
 * neither text nor space.
 */
#include "app/status_text.h"

#include <gtest/gtest.h>

namespace brelin::test {
namespace {

TEST(JoinStatusTexts, JoinsOnlyTextsThatArePresent) {
  EXPECT_EQ(join_status_texts("A", std::nullopt), "A");
  EXPECT_EQ(join_status_texts("A", ""), "A");
  EXPECT_EQ(join_status_texts("", "B"), "B");
  EXPECT_EQ(join_status_texts("A", "B"), "A B");
  EXPECT_EQ(join_status_texts("", std::nullopt), "");
}

}  // namespace
}  // namespace brelin::test
