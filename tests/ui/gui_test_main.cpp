// Entry point of the wx test executables: a real wx application under the test's X server, with every wx log
// message sent to standard error and every error, warning or failed wx assertion failing the running test.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// wx reports XRC and layout problems through its log, which would otherwise pop up a message box.
class FailingLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    std::fprintf(stderr, "wx log: %s\n", message.utf8_string().c_str());
    if (level <= wxLOG_Warning) {
      ADD_FAILURE() << "wx logged: " << message.utf8_string();
    }
  }
};

void fail_on_wx_assert(const wxString& file, int line, const wxString& function, const wxString& condition,
                       const wxString& message) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx assertion failed in " << function.utf8_string() << ": " << condition.utf8_string() << " "
      << message.utf8_string();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests re-run the executable rather than fork a process that shares the X connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "could not initialise wx (is there an X display?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new FailingLog);
  wxSetAssertHandler(&fail_on_wx_assert);
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
