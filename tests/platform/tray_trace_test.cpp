// The tray trace: the exact line, appending, and every reason to write nothing.
#include "platform/tray_trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

// Reads in binary mode so that line ends are compared as they were written. A file that cannot be
// opened gives an empty string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TrayTrace, AppendsSecondsTabMessageLineFeedToAnExistingFile) {
  TempDir dir;
  const auto path = dir / "trace.log";
  std::ofstream(path, std::ios::binary) << "earlier\n";
  const FixedEnvironment environment({{"BRELIN_TRAY_TRACE", path.string()}});

  // The second clock argument, just short of a full second in nanoseconds, does not round the
  // printed 1700000000 up.
  tray_trace("frame_close: requested", environment, FixedClock(1700000000, 999999999));
  // A time before the epoch is written as 0, with no minus sign.
  tray_trace("frame_close: accepted", environment, FixedClock(-5));

  EXPECT_EQ(file_text(path), "earlier\n1700000000\tframe_close: requested\n0\tframe_close: accepted\n");
}

TEST(TrayTrace, WritesNothingWithoutAUsableFileName) {
  TempDir dir;
  // A relative name would be created in the current folder, so the emptiness check at the end
  // would notice a file made there.
  const CurrentFolderGuard inside(dir.path());
  // No value means that the variable is not set at all, which is a different case from an empty
  // value.
  const struct {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"unset", std::nullopt},         {"empty", ""},
      {"a single blank", " "},         {"only white space", "\t \xE2\x80\x83"},
      {"not UTF-8", "trace-\xFF.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingFileSystem files;
    const FixedEnvironment environment =
        c.value ? FixedEnvironment({{"BRELIN_TRAY_TRACE", *c.value}}) : FixedEnvironment();
    tray_trace("frame_close: requested", environment, FixedClock(1), files);
    // A count of 0 shows that the value was turned down before an open was even tried.
    EXPECT_EQ(files.count(FsCall::OpenForAppending), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TrayTrace, AFileInAMissingFolderIsSkippedSilently) {
  TempDir dir;
  // The folder of the trace file is not created on demand, and the caller gets no sign that the
  // line was dropped.
  const FixedEnvironment environment({{"BRELIN_TRAY_TRACE", (dir / "missing" / "trace.log").string()}});
  tray_trace("frame_close: requested", environment, FixedClock(1));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace brelin::test
