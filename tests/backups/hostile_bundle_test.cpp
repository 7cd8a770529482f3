// Bundles made to hurt the reader: names the library rewrites, sizes that lie, too many entries, and
// entries that inflate far beyond what they occupy. Archives are built byte by byte here, so every field
// is what the test says.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "backups/deck_bundle.h"
#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"

// The largest single request of this test program, to show that a declared size is not allocated up front.
// GCC takes the replaced pair for a mismatch when it inlines a new-expression next to them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::size_t> largest_allocation{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largest_allocation.load();
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::folder_listing;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;
using test::write_file_in_new_folders;

constexpr const char* kDeckText = "hola\n---\nhello\n===\n";
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// One entry as it lies in the archive: `data` as stored, `size` the uncompressed size it declares.
struct RawEntry {
  std::string name;
  std::string data;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
};

std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

RawEntry stored(std::string name, std::string data) {
  const auto crc = crc_of(data);
  const auto size = static_cast<std::uint32_t>(data.size());
  return RawEntry{std::move(name), std::move(data), 0, crc, size};
}

RawEntry folder(std::string name) { return stored(std::move(name), ""); }

// Raw DEFLATE of `length` zero bytes at `level`, declared with its true size and CRC.
RawEntry deflated_zeros(std::string name, std::size_t length, int level) {
  const std::string zeros(length, '\0');
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, length), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return RawEntry{std::move(name), std::move(out), 8, crc_of(zeros), static_cast<std::uint32_t>(length)};
}

// An entry that declares `size` bytes but holds an empty DEFLATE stream.
RawEntry declaring(std::string name, std::uint32_t size) {
  return RawEntry{std::move(name), std::string("\x03\x00", 2), 8, 0, size};
}

void put16(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void put32(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void put64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The fields that local and central headers share, from "version needed" to the name length.
void put_common_fields(std::string& out, const RawEntry& entry) {
  put16(out, 20);
  put16(out, 0);
  put16(out, entry.method);
  put16(out, 0x0000);  // 00:00:00
  put16(out, 0x0021);  // 1980-01-01
  put32(out, entry.crc);
  put32(out, entry.data.size());
  put32(out, entry.size);
  put16(out, entry.name.size());
  put16(out, 0);
}

// A ZIP archive of the entries; past 65,535 entries the end records are those of ZIP64.
std::string raw_zip(const std::vector<RawEntry>& entries) {
  std::string out;
  std::string central;
  for (const auto& entry : entries) {
    const auto offset = out.size();
    put32(out, 0x04034b50);
    put_common_fields(out, entry);
    out += entry.name;
    out += entry.data;

    put32(central, 0x02014b50);
    put16(central, 0x0314);  // made by Unix
    put_common_fields(central, entry);
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    const bool directory = !entry.name.empty() && entry.name.back() == '/';
    put32(central, std::uint64_t{directory ? 040755u : 0100644u} << 16);
    put32(central, offset);
    central += entry.name;
  }
  const auto central_offset = out.size();
  out += central;
  const bool zip64 = entries.size() > 0xffff;
  if (zip64) {
    const auto record_offset = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, entries.size());
    put64(out, entries.size());
    put64(out, central.size());
    put64(out, central_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record_offset);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xffff : entries.size());
  put16(out, zip64 ? 0xffff : entries.size());
  put32(out, zip64 ? 0xffffffff : central.size());
  put32(out, zip64 ? 0xffffffff : central_offset);
  put16(out, 0);
  return out;
}

class HostileBundleTest : public ::testing::Test {
 protected:
  fs::path bundle(const std::string& label, const std::vector<RawEntry>& entries) {
    auto path = dir_.path() / (label + ".zip");
    write_file_bytes(path, raw_zip(entries));
    return path;
  }

  Result<RestoreOutcome, FileOpError> open_and_restore(const fs::path& path) {
    auto plan = open_deck_bundle(path, decks_);
    if (!plan) return Err{plan.error()};
    return restore_deck_bundle(path, decks_, dir_.path() / "backups", 0, *plan);
  }

  TempDir dir_;
  fs::path decks_ = dir_.path() / "decks";
};

TEST_F(HostileBundleTest, WellFormedRawBundleRestores) {
  auto path = bundle("plain", {stored("deck.brelin-deck", kDeckText), folder("deck/"),
                               stored("deck/a b.wav", "wav"), deflated_zeros("deck/quiet.wav", 1 << 20, 1)});
  auto restored = open_and_restore(path);
  ASSERT_OK(restored);
  EXPECT_EQ(folder_listing(decks_),
            (std::vector<std::string>{"deck", "deck.brelin-deck", "deck/a b.wav", "deck/quiet.wav"}));
  EXPECT_EQ(read_file_bytes(decks_ / "deck/quiet.wav"), std::string(1 << 20, '\0'));
}

// The library reads a NUL in a stored name as a space; the name checks must see the NUL.
TEST_F(HostileBundleTest, NulInAnEntryNameIsRefused) {
  using namespace std::string_literals;
  // The texts show the NUL escaped, so that a message box does not end at it.
  const struct {
    std::string name;
    std::string shown;
  } rows[] = {{"deck/a\0b.wav"s, "deck/a\\x00b.wav"},
              {"deck/a.wav\0"s, "deck/a.wav\\x00"},
              {"deck/\0/a.wav"s, "deck/\\x00/a.wav"}};
  for (const auto& row : rows) {
    auto path = bundle("nul", {stored("deck.brelin-deck", kDeckText), stored(row.name, "wav")});
    auto plan = open_deck_bundle(path, decks_);
    ASSERT_FALSE(plan) << row.shown;
    EXPECT_EQ(plan.error().kind, IoErrorKind::InvalidData) << row.shown;
    EXPECT_EQ(plan.error().text, "archive entry has an unsafe path: " + row.shown);
  }
  auto nul_deck = open_deck_bundle(bundle("nul-deck", {stored("m\0.brelin-deck"s, kDeckText)}), decks_);
  ASSERT_FALSE(nul_deck);
  EXPECT_EQ(nul_deck.error().text, "archive entry has an unsafe path: m\\x00.brelin-deck");
  EXPECT_FALSE(fs::exists(decks_));
}

TEST_F(HostileBundleTest, DeclaredDeckSizeIsNotAllocatedBeforeTheDataArrives) {
  auto path = bundle("liar", {declaring("deck.brelin-deck", 200u << 20)});
  EXPECT_LT(fs::file_size(path), 200u);
  largest_allocation = 0;
  auto plan = open_deck_bundle(path, decks_);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().kind, IoErrorKind::Other);
  EXPECT_EQ(plan.error().text, "entry data is smaller than its declared size");
  EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);
}

TEST_F(HostileBundleTest, BundlesDeclaringMoreThanEightGibibytesAreRefusedBeforeAnyRead) {
  const auto deck = stored("deck.brelin-deck", kDeckText);
  // Sizes below 0xffffffff, which would call for a ZIP64 field. The sidecar entries are never read while
  // the plan is made.
  const std::uint64_t rest = 8 * kGiB - deck.size - 0xfffffffe - 0x80000000;
  const auto with_last = [&](std::uint64_t last) {
    return std::vector<RawEntry>{deck, declaring("deck/a.wav", 0xfffffffe),
                                 declaring("deck/b.wav", 0x80000000),
                                 declaring("deck/c.wav", static_cast<std::uint32_t>(last))};
  };
  auto at_limit = bundle("at-limit", with_last(rest));
  auto plan = open_deck_bundle(at_limit, decks_);
  ASSERT_OK(plan);

  auto over = bundle("over", with_last(rest + 1));
  auto refused = open_deck_bundle(over, decks_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(refused.error().text, "the bundle's entries declare more than 8 GiB in total");
  // The restore checks again, in case the bundle changed after its plan was made.
  fs::copy_file(over, at_limit, fs::copy_options::overwrite_existing);
  auto restored = restore_deck_bundle(at_limit, decks_, dir_.path() / "backups", 0, *plan);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().text, "the bundle's entries declare more than 8 GiB in total");
  EXPECT_TRUE(folder_listing(decks_).empty());
}

// Checked on the archive as it opens, before any entry is looked at one by one.
TEST_F(HostileBundleTest, BundlesWithMoreEntriesThanTheLimitAreRefused) {
  std::vector<RawEntry> entries = {stored("deck.brelin-deck", kDeckText), folder("deck/")};
  entries.reserve(kMaxBundleEntries + 1);
  for (int i = 0; entries.size() < kMaxBundleEntries; ++i)
    entries.push_back(folder("deck/" + std::to_string(i) + "/"));
  auto archive = open_bundle_archive(bundle("at-limit", entries));
  ASSERT_OK(archive);
  EXPECT_EQ(archive->entry_count(), kMaxBundleEntries);

  entries.push_back(folder("deck/last/"));
  auto refused = open_deck_bundle(bundle("over", entries), decks_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(refused.error().text, "the bundle has more than 250000 entries");
}

// 16 MiB of zeros at the strongest level take 16 KB, an inflation of about 1,030 times.
TEST_F(HostileBundleTest, EntryInflatingPastAThousandTimesItsSizeIsStopped) {
  auto bomb = deflated_zeros("deck/bomb.wav", 16u << 20, 9);
  ASSERT_GT(std::uint64_t{bomb.size}, 1000 * bomb.data.size());
  auto path = bundle("bomb", {stored("deck.brelin-deck", kDeckText), bomb});
  auto restored = open_and_restore(path);
  ASSERT_FALSE(restored);
  EXPECT_TRUE(restored.error().text.starts_with("could not write restore staging file "))
      << restored.error().text;
  EXPECT_TRUE(restored.error().text.ends_with(": entry data inflates past 1000 times its compressed size"))
      << restored.error().text;
  EXPECT_TRUE(folder_listing(decks_).empty());

  // The deck entry, read whole into memory, is stopped the same way.
  auto deck_bomb = bundle("deck-bomb", {deflated_zeros("deck.brelin-deck", 16u << 20, 9)});
  auto plan = open_deck_bundle(deck_bomb, decks_);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().kind, IoErrorKind::Other);
  EXPECT_EQ(plan.error().text, "entry data inflates past 1000 times its compressed size");
}

// The review database beside the deck is checked while the bundle is extracted; a refusal then leaves no
// log or index of that check behind.
TEST_F(HostileBundleTest, ARestoreRefusedDuringExtractionLeavesTheReplacedDeckAsItWas) {
  write_file_in_new_folders(decks_ / "deck.brelin-deck", kDeckText);
  ASSERT_OK(open_review_store(decks_ / "deck.reviews.sqlite3"));
  const auto before = folder_listing(decks_);
  ASSERT_EQ(before, (std::vector<std::string>{"deck.brelin-deck", "deck.reviews.sqlite3"}));
  auto path = bundle("bomb", {stored("deck.brelin-deck", kDeckText), stored("deck.reviews.sqlite3", "x"),
                              deflated_zeros("deck/bomb.wav", 16u << 20, 9)});
  ASSERT_FALSE(open_and_restore(path));
  EXPECT_EQ(folder_listing(decks_), before);
}

}  // namespace
}  // namespace brelin
