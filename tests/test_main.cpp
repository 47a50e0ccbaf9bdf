// Test entry: starts the toolkit once with the real application class, then runs every test.
#include "app/VarnokConfigurationFrmApp.h"
#include "tests/gui_fixture.h"

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(VarnokConfigurationFrmApp);

namespace
{

// A toolkit assertion is a programming error: make it fail the running test.
void FailOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "assertion in " << func.utf8_string() << ": " << cond.utf8_string()
        << (msg.empty() ? "" : " - ") << msg.utf8_string();
}

// Names every skipped test with its reason once the run is over, after
// GoogleTest's own summary, which gives their reasons only where each test
// ran and, in brief mode, not even their names.
class SkipReport : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult& result = *test.result();
        if ( !result.Skipped() )
            return;
        std::string reason;
        for ( int i = 0; i < result.total_part_count(); ++i )
            if ( result.GetTestPartResult(i).skipped() )
                reason = result.GetTestPartResult(i).message();
        m_skipped.push_back(std::string(test.test_suite_name()) + "." + test.name() + ": " + reason);
    }

    // The end of the program, not of the run: GoogleTest calls the ends of
    // the listeners in the reverse order, and this one's would come first.
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        for ( const std::string& line : m_skipped )
            printf("[  SKIPPED ] %s\n", line.c_str());
        fflush(stdout);
    }

private:
    std::vector<std::string> m_skipped;
};

} // anonymous namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no toolkit and no display.
    if ( ::testing::GTEST_FLAG(list_tests) )
        return RUN_ALL_TESTS();
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReport);

    if ( !wxEntryStart(argc, argv) )
    {
        fprintf(stderr, "cannot initialise the toolkit (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);

    // The GUI log target would show what the toolkit logs in a message box,
    // possibly at clean-up when no hook answers it any more, and the run
    // would wait for a click. Outside the window tests, which record the
    // log, it goes to the standard error stream instead.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    int result;
    {
        // The tests run inside an active event loop, as the window's code
        // does in the program. wxMSW's wxYield() hands each waiting message
        // to the active loop, and without one it dispatches none: no typed
        // key would ever reach the window. wxGTK's yield runs GTK's own loop
        // either way; there the active loop changes nothing.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        // Alive for the whole run: a dialog that no test expects is answered
        // with Cancel and fails the test that showed it.
        VarnokTestingHook unexpectedDialogs(__FILE__, __LINE__);
        result = RUN_ALL_TESTS();
    }

    wxEntryCleanup();
    return result;
}
