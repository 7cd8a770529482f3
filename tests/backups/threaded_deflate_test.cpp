// An entry deflated piece by piece on several threads, as the archive library's own deflating sees it: the
// same data back, the same entry fields, and for data of one piece the very same bytes.
#include "backups/threaded_deflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::read_file_bytes;
using test::TempDir;

// Entry data from memory, handed out in reads of at most 5,000 bytes; the read that would pass `fail_at`
// bytes fails.
class TextData final : public ZipEntryData {
 public:
  explicit TextData(std::string text, std::size_t fail_at = std::string::npos)
      : text_(std::move(text)), fail_at_(fail_at) {}
  Result<std::uint64_t, FileOpError> size() override { return text_.size(); }
  Result<void, FileOpError> open() override {
    at_ = 0;
    return Ok{};
  }
  Result<std::size_t, FileOpError> read(std::span<char> buffer) override {
    const std::size_t count = std::min({buffer.size(), text_.size() - at_, std::size_t{5000}});
    if (at_ + count > fail_at_) return Err{FileOpError{IoErrorKind::Other, "could not read bundle file x"}};
    std::memcpy(buffer.data(), text_.data() + at_, count);
    at_ += count;
    return count;
  }
  void close() override {}

 private:
  std::string text_;
  std::size_t fail_at_;
  std::size_t at_ = 0;
};

// Words drawn at random: data that deflates about as a review database does.
std::string words(std::size_t size) {
  static const char* const kWords[] = {"card:", "1700000", "prompt", "response", " ", "\n", "42", "ok"};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  text.resize(size);
  return text;
}

// Bytes that do not deflate, as audio.
std::string noise(std::size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Where two archives first differ in bytes or length; npos when they are the same.
std::size_t first_difference(const std::string& a, const std::string& b) {
  const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (at == a.end() && a.size() == b.size()) return std::string::npos;
  return static_cast<std::size_t>(at - a.begin());
}

enum class Deflater { Library, OneThread, FourThreads };

class ThreadedDeflateTest : public ::testing::Test {
 protected:
  // An archive of one entry holding `text`, deflated by `deflater`.
  Result<std::string, ZipWriteFailure> archive(const std::string& text, Deflater deflater,
                                               std::size_t fail_at = std::string::npos) {
    const auto path = dir_ / ("archive-" + std::to_string(++archives_) + ".zip");
    auto file = system_file_system().create_new_file(path);
    EXPECT_TRUE(file);
    auto writer = ZipWriter::create(*file, system_file_system());
    EXPECT_TRUE(writer);
    auto data = std::make_unique<TextData>(text, fail_at);
    const auto added =
        deflater == Deflater::Library
            ? writer->add_file("reviews.sqlite3", std::move(data), ZipEntryMethod::Deflate)
            : writer->add_deflated_file(
                  "reviews.sqlite3",
                  std::make_unique<ThreadedDeflate>(std::move(data), deflater == Deflater::OneThread ? 1 : 4));
    EXPECT_TRUE(added);
    if (auto finished = writer->finish(); !finished) return fail(std::move(finished).error());
    return read_file_bytes(path);
  }

  // The entry's data as the archive reader inflates it, its CRC-32 and size checked.
  std::string inflated(const std::string& archive_bytes) {
    const auto path = dir_ / "read.zip";
    test::write_file_bytes(path, archive_bytes);
    auto file = system_file_system().open_for_reading(path);
    EXPECT_TRUE(file);
    auto reader = ZipReader::open(std::move(*file));
    EXPECT_TRUE(reader);
    auto entry = reader->open_entry(0);
    EXPECT_TRUE(entry);
    std::string data;
    std::string buffer(65536, '\0');
    while (true) {
      auto got = entry->read(buffer);
      EXPECT_TRUE(got) << (got ? "" : got.error());
      if (!got || *got == 0) return data;
      data.append(buffer, 0, *got);
    }
  }

  TempDir dir_;
  int archives_ = 0;
};

TEST_F(ThreadedDeflateTest, DataOfOnePieceGivesTheLibrarysOwnArchive) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, kDeflatePieceBytes}) {
    SCOPED_TRACE(size);
    const std::string text = words(size);
    const auto own = archive(text, Deflater::Library);
    ASSERT_TRUE(own);
    EXPECT_EQ(first_difference(archive(text, Deflater::FourThreads).value(), *own), std::string::npos);
  }
}

// Past one piece the stream differs from the library's, but it inflates to the data (the reader checks the
// CRC-32 and the size), its bytes do not depend on the threads, and it is hardly larger.
TEST_F(ThreadedDeflateTest, PiecesInflateToTheDataWhateverTheThreads) {
  for (const std::string& text :
       {words(kDeflatePieceBytes + 1), words(2 * kDeflatePieceBytes), words(3 * kDeflatePieceBytes + 12345),
        noise(2 * kDeflatePieceBytes + 100)}) {
    SCOPED_TRACE(text.size());
    const auto on_threads = archive(text, Deflater::FourThreads);
    ASSERT_TRUE(on_threads);
    EXPECT_EQ(inflated(*on_threads), text);
    EXPECT_EQ(first_difference(archive(text, Deflater::OneThread).value(), *on_threads), std::string::npos);
    const auto own = archive(text, Deflater::Library);
    ASSERT_TRUE(own);
    EXPECT_LT(on_threads->size(), own->size() * 101 / 100);
  }
}

TEST_F(ThreadedDeflateTest, AFailedReadFailsTheArchiveWithTheDatasWords) {
  for (const std::size_t fail_at : {std::size_t{0}, 2 * kDeflatePieceBytes + 7}) {
    SCOPED_TRACE(fail_at);
    const auto failed = archive(words(4 * kDeflatePieceBytes), Deflater::FourThreads, fail_at);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(failed.error().data_error);
    EXPECT_EQ(failed.error().data_error->text, "could not read bundle file x");
  }
}

}  // namespace
}  // namespace brelin
