// The in-memory key map of a large move: each old key finds its own new key, among many and with near names.
#include "engine/moved_key_function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/review_store_maintenance.h"

namespace brelin {
namespace {

TEST(MovedKeyTableTest, EachOldKeyFindsTheNewKeyOfItsFirstRename) {
  std::vector<DatumKeyRename> renames = {{"a", "A"}, {"ab", ""}, {"a", "second"}, {"", "was empty"}};
  // Enough keys that probes run past occupied slots.
  for (int i = 0; i < 1000; ++i) renames.push_back({"old:" + std::to_string(i), "new:" + std::to_string(i)});
  const MovedKeyTable table(renames);

  struct Case {
    std::string key;
    std::string new_key;
  };
  for (const Case& expected : std::vector<Case>{{"a", "A"},
                                                {"", "was empty"},
                                                {"old:0", "new:0"},
                                                {"old:999", "new:999"},
                                                {"old:500", "new:500"}}) {
    EXPECT_EQ(table.find(expected.key), expected.new_key) << expected.key;
  }
  const std::string_view to_empty = table.find("ab");
  EXPECT_NE(to_empty.data(), nullptr) << "a move to the empty key is still a move";
  EXPECT_TRUE(to_empty.empty());
  for (const std::string absent : {"b", "A", "old:1000", "old:", "abc", "a "}) {
    EXPECT_EQ(table.find(absent).data(), nullptr) << absent;
  }
}

}  // namespace
}  // namespace brelin
