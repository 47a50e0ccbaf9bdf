// Shared test helpers: the dialog hook, a log that records, a temporary current directory and the window fixture.
#ifndef VARNOK_TESTS_GUI_FIXTURE_H
#define VARNOK_TESTS_GUI_FIXTURE_H

#include <wx/button.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "window/VarnokConfigurationFrm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// Modal hook of the tests: a failed expectation becomes a GoogleTest
/// failure, and a dialog that nobody expected is answered with Cancel, so a
/// surprise fails the test instead of blocking it.
class VarnokTestingHook;
#define wxTEST_DIALOG_HOOK_CLASS VarnokTestingHook
#include <wx/testing.h>

class VarnokTestingHook : public wxTestingModalHook
{
public:
    VarnokTestingHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func), m_file(file ? file : "?"), m_line(line)
    {
    }

protected:
    int Enter(wxDialog* dlg) override
    {
        const int answer = wxTestingModalHook::Enter(dlg);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }

    void ReportFailure(const wxString& msg) override
    {
        ADD_FAILURE_AT(m_file, m_line) << msg.utf8_string();
    }

private:
    const char* m_file;
    int m_line;
};

/// What a message box showed.
struct ShownMessage
{
    wxString text;
    wxString caption;
    long style;
};

/// Expects one message box, records what it showed and answers it.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    /// The answer of a user who presses Enter: the box's default button.
    static constexpr int DefaultButton = wxID_NONE;

    explicit ExpectMessage(std::vector<ShownMessage>& seen, int answer = wxID_OK)
        : m_seen(&seen), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        const long style = dlg->GetMessageDialogStyle();
        m_seen->push_back({dlg->GetMessage(), dlg->GetTitle(), style});
        if ( m_answer != DefaultButton )
            return m_answer;
        if ( style & wxYES_NO )
            return style & wxNO_DEFAULT ? wxID_NO : wxID_YES;
        return style & wxCANCEL_DEFAULT ? wxID_CANCEL : wxID_OK;
    }

private:
    std::vector<ShownMessage>* m_seen;
    int m_answer;
};

/// A log target that keeps every record instead of showing it, so that the
/// toolkit's own error reports can be checked and never pop up a box.
class RecordingLog : public wxLog
{
public:
    struct Record
    {
        wxLogLevel level;
        wxString text;
    };

    const std::vector<Record>& Records() const { return m_records; }
    std::vector<wxString> Errors() const
    {
        std::vector<wxString> errors;
        for ( const Record& r : m_records )
            if ( r.level <= wxLOG_Error )
                errors.push_back(r.text);
        return errors;
    }
    void Clear() { m_records.clear(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        m_records.push_back({level, msg});
    }

private:
    std::vector<Record> m_records;
};

/// Makes a fresh temporary directory the current one for its lifetime, then
/// goes back and removes it with everything in it.
class ScopedTempCwd
{
public:
    ScopedTempCwd();
    ~ScopedTempCwd();
    ScopedTempCwd(const ScopedTempCwd&) = delete;
    ScopedTempCwd& operator=(const ScopedTempCwd&) = delete;

    /// The temporary directory, without a trailing separator.
    const wxString& Path() const { return m_path; }

private:
    wxString m_previous;
    wxString m_path;
};

/// A name as the file system takes it, for std::filesystem and the streams.
std::filesystem::path FileSystemPath(const wxString& name);
/// The whole content of a file as bytes, or an empty string when it cannot be read.
std::string ReadFileBytes(const wxString& name);
/// Replaces a file's content with the given bytes.
void WriteFileBytes(const wxString& name, const std::string& bytes);
/// Names of everything in a directory (files and folders, hidden ones too), sorted.
std::vector<wxString> DirectoryEntries(const wxString& path);
/// True when the tests run as root, where permission bits stop no write.
bool RunningAsRoot();
/// True when the tests run under Wine rather than on Windows itself.
bool RunningUnderWine();

/// The six command fields, push 1 to 6.
const int CommandIds[] = {VarnokConfigurationFrm::ID_COMMAND1, VarnokConfigurationFrm::ID_COMMAND2,
                          VarnokConfigurationFrm::ID_COMMAND3, VarnokConfigurationFrm::ID_COMMAND4,
                          VarnokConfigurationFrm::ID_COMMAND5, VarnokConfigurationFrm::ID_COMMAND6};

/// What the window says when a preset's file cannot be written.
const char* const CreateMessage = "Error Saving profile ..! Could not create data file ";

/// The file system's root as the current directory names it once "/" has
/// been entered, its separator included. Wine maps drive Z: to Unix's root.
#ifdef __WINDOWS__
const char* const RootDirectory = "Z:\\";
#else
const char* const RootDirectory = "/";
#endif
/// True where the system may refuse to set up what a test needs for reasons
/// of its own (a current directory past the classic path limit, removing the
/// current directory, a symbolic link): the test then skips and names the
/// refusal. Linux refuses none of these, so there a refusal fails the test.
#ifdef __WINDOWS__
constexpr bool SystemMayRefuseSetUp = true;
#else
constexpr bool SystemMayRefuseSetUp = false;
#endif
/// Full path of a file in the test program's own folder (the build folder),
/// where the program under test and its helpers are built.
wxString BesideTestProgram(const wxString& name);

/// The user and group ("nobody") that RunUnprivileged() switches to when the
/// tests run as root.
constexpr unsigned UnprivilegedId = 65534;

/// Gives a file or folder to UnprivilegedId (owner and group) when the tests
/// run as root, so that RunUnprivileged()'s body owns it; nothing otherwise.
void GiveToUnprivilegedUser(const wxString& path);

/// Runs body as a user whom permission bits bind: right here when the tests
/// do not run as root, otherwise in a child process that has switched to
/// UnprivilegedId as user and group, with no supplementary groups. The
/// child's failures are reported as this test's, at their own file and line.
/// The body must not touch the display, whose connection the child shares.
void RunUnprivileged(const std::function<void()>& body);


/// A fresh window per test, started as the application starts it (shown,
/// top window, preset 1 shown), in a fresh temporary current directory with
/// the store's variables as at process start. Every log record is kept.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The window, or null once the toolkit has deleted it.
    VarnokConfigurationFrm* Frame() const;
    wxTextCtrl* Text(int id) const;
    wxButton* Button(int id) const;

    /// Clicks a button as the toolkit does: its click event starts at the
    /// button and rises to the window's event table.
    void Click(int id);

    /// Lets the toolkit handle whatever is pending (events, idle work, deletions).
    void Pump();

    /// Resets the store's variables to their values at process start.
    static void ResetStore();

    ScopedTempCwd m_dir;
    RecordingLog* m_log = nullptr;
    wxLog* m_previousLog = nullptr;
    wxWeakRef<VarnokConfigurationFrm> m_frame;
};

#endif // VARNOK_TESTS_GUI_FIXTURE_H
