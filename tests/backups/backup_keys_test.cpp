/*
 * Checks how a deck path becomes the text that identifies it, and how that text is hashed and
 * printed as 16 hex digits.
 */
#include "backups/backup_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::TempDir;
using test::write_file_bytes;

TEST(CanonicalPathText, ResolvesExistingFilesAndKeepsOthers) {
  TempDir dir;
  // The temporary folder may itself lie behind a symlink, so expected paths start from its
  // resolved form.
  auto real_dir = std::filesystem::canonical(dir.path());
  write_file_bytes(dir / "deck.brelin-deck", "");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(real_dir / "deck.brelin-deck", dir / "link");
  EXPECT_EQ(canonical_path_text(dir / "link"), (real_dir / "deck.brelin-deck").string());
  EXPECT_EQ(canonical_path_text(dir / "sub" / ".." / "deck.brelin-deck"),
            (real_dir / "deck.brelin-deck").string());
  EXPECT_EQ(canonical_path_text("relative/missing.brelin-deck"), "relative/missing.brelin-deck");
  // A byte that is not valid UTF-8 becomes U+FFFD, written as EF BF BD.
  EXPECT_EQ(canonical_path_text("missing-\xff"), "missing-\xEF\xBF\xBD");
}

TEST(PathTextHash, KnownValues) {
  EXPECT_EQ(path_text_hash(""), 0x30406ea523c53defULL);  // the single byte 0xFF
  EXPECT_EQ(path_text_hash("abc"), 0xef09e0f4895a251dULL);
  EXPECT_EQ(hash_hex16(0x30406ea523c53defULL), "30406ea523c53def");
  EXPECT_EQ(hash_hex16(0x2aULL), "000000000000002a");
}

}  // namespace
}  // namespace brelin
