// Shared test helpers: temporary current directory, file bytes and the window fixture.
#include "tests/gui_fixture.h"

#include "app/VarnokConfigurationFrmApp.h"
#include "presets/preset_store.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>
#endif
#ifdef __UNIX__
    #include <errno.h>
    #include <grp.h>
    #include <stdlib.h>
    #include <string.h>
    #include <sys/wait.h>
    #include <unistd.h>
#endif

namespace
{

// Makes a directory and every directory below it fully accessible to us.
void GiveBackRights(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
    for ( fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error) )
    {
        if ( it->is_directory(error) && !it->is_symlink(error) )
            GiveBackRights(it->path());
    }
}

#ifdef __UNIX__
// Ends the report of RunUnprivileged()'s child, so that the parent can tell
// a child that finished from one that died on the way.
const char ReportEnd[] = "end of report";

// Runs body in this process, already switched to the unprivileged user, and
// answers every test result it gave as NUL-separated fields: file, line and
// message of each, then ReportEnd.
std::string RunAndReport(const std::function<void()>& body)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        if ( setgroups(0, nullptr) == 0 && setgid(UnprivilegedId) == 0 &&
             setuid(UnprivilegedId) == 0 )
            body();
        else
            ADD_FAILURE() << "cannot switch to user " << UnprivilegedId << ": " << strerror(errno);
    }

    std::string report;
    for ( int i = 0; i < results.size(); ++i )
    {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        report += std::string(result.file_name() ? result.file_name() : "?") + '\0';
        report += std::to_string(result.line_number()) + '\0';
        report += std::string(result.skipped() ? "skipped: " : "") + result.message() + '\0';
    }
    return report + ReportEnd + '\0';
}
#endif // __UNIX__

} // anonymous namespace

ScopedTempCwd::ScopedTempCwd()
    : m_previous(wxGetCwd())
{
    // A random name that nobody else has taken: creating the directory
    // fails when it exists, so a clash only costs another try.
    std::random_device random;
    wxLogNull noLog;
    const wxString temp = wxFileName::GetTempDir();
    for ( int attempt = 0; attempt < 100 && m_path.empty(); ++attempt )
    {
        const wxString path = temp + wxFILE_SEP_PATH + wxString::Format("varnok-test-%08x", random());
        if ( wxFileName::Mkdir(path, 0700) )
            m_path = path;
    }
    if ( m_path.empty() )
    {
        ADD_FAILURE() << "cannot create a temporary directory";
        return;
    }
    if ( !wxSetWorkingDirectory(m_path) )
        ADD_FAILURE() << "cannot enter " << m_path.utf8_string();
}

ScopedTempCwd::~ScopedTempCwd()
{
    wxSetWorkingDirectory(m_previous);
    if ( !m_path.empty() && wxDirExists(m_path) )
    {
        // A test may have made a directory read-only; give the rights back
        // so that everything in it can go.
        std::error_code error;
        GiveBackRights(FileSystemPath(m_path));
        // On Windows a program that a test started cannot be removed until
        // it has ended, so the removal is tried again for a bounded while.
        for ( int attempt = 0; attempt < 100; ++attempt )
        {
            std::filesystem::remove_all(FileSystemPath(m_path), error);
            if ( !error )
                break;
            wxMilliSleep(50);
        }
        if ( error )
            ADD_FAILURE() << "cannot remove " << m_path.utf8_string() << ": " << error.message();
    }
}

std::filesystem::path FileSystemPath(const wxString& name)
{
#ifdef __WINDOWS__
    // Names are wide text there, and the path keeps them so.
    return std::filesystem::path(name.ToStdWstring());
#else
    // The name's bytes as the toolkit converts file names.
    return std::filesystem::path(name.fn_str().data());
#endif
}

std::string ReadFileBytes(const wxString& name)
{
    std::ifstream in(FileSystemPath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const wxString& name, const std::string& bytes)
{
    std::ofstream out(FileSystemPath(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << name.utf8_string();
}

std::vector<wxString> DirectoryEntries(const wxString& path)
{
    std::vector<wxString> names;
    wxDir dir(path);
    wxString name;
    for ( bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
          more; more = dir.GetNext(&name) )
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningAsRoot()
{
#ifdef __UNIX__
    return geteuid() == 0;
#else
    return false;
#endif
}

bool RunningUnderWine()
{
#ifdef __WINDOWS__
    // Wine's own ntdll exports its version; Windows' does not.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

wxString BesideTestProgram(const wxString& name)
{
    const wxFileName self(wxStandardPaths::Get().GetExecutablePath());
    return self.GetPathWithSep() + name;
}

void GiveToUnprivilegedUser(const wxString& path)
{
#ifdef __UNIX__
    if ( RunningAsRoot() )
    {
        ASSERT_EQ(chown(path.fn_str(), UnprivilegedId, UnprivilegedId), 0) << path.utf8_string();
    }
#else
    wxUnusedVar(path);
#endif
}

void RunUnprivileged(const std::function<void()>& body)
{
    if ( !RunningAsRoot() )
    {
        body();
        return;
    }
#ifdef __UNIX__
    int channel[2];
    ASSERT_EQ(pipe(channel), 0) << strerror(errno);
    const pid_t child = fork();
    if ( child == 0 )
    {
        // _exit(): the child must run none of the parent's clean-up, which
        // would close the display and flush the parent's buffered output.
        close(channel[0]);
        const std::string report = RunAndReport(body);
        for ( std::size_t done = 0; done < report.size(); )
        {
            const ssize_t wrote = write(channel[1], report.data() + done, report.size() - done);
            if ( wrote < 0 && errno != EINTR )
                _exit(1);
            done += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
        }
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char chunk[4096];
    for ( ssize_t got; child > 0 && (got = read(channel[0], chunk, sizeof chunk)) != 0; )
    {
        if ( got > 0 )
            report.append(chunk, static_cast<std::size_t>(got));
        else if ( errno != EINTR )
            break;
    }
    close(channel[0]);
    ASSERT_GT(child, 0) << "cannot start a child process: " << strerror(errno);
    while ( waitpid(child, nullptr, 0) < 0 && errno == EINTR )
        ;

    std::vector<std::string> fields;
    for ( std::size_t start = 0, end; (end = report.find('\0', start)) != std::string::npos;
          start = end + 1 )
        fields.push_back(report.substr(start, end - start));
    if ( fields.empty() || fields.back() != ReportEnd )
    {
        ADD_FAILURE() << "the child running as user " << UnprivilegedId << " ended before it finished";
        return;
    }
    for ( std::size_t i = 0; i + 3 < fields.size(); i += 3 )
        ADD_FAILURE_AT(fields[i].c_str(), std::atoi(fields[i + 1].c_str()))
            << "as user " << UnprivilegedId << ": " << fields[i + 2];
#endif // __UNIX__
}

void WindowTest::ResetStore()
{
    CurrentPresetNumber = 0;
    PresetSaved = false;
    for ( wxString* command : {&PresetCommand1, &PresetCommand2, &PresetCommand3,
                               &PresetCommand4, &PresetCommand5, &PresetCommand6} )
        command->clear();
}

void WindowTest::SetUp()
{
    m_log = new RecordingLog;
    m_previousLog = wxLog::SetActiveTarget(m_log);
    ResetStore();

    // The same steps as the application's start-up, on a window of our own.
    VarnokConfigurationFrm* frame = new VarnokConfigurationFrm(nullptr);
    m_frame = frame;
    wxTheApp->SetTopWindow(frame);
    frame->Show(true);
    frame->ShowCurrentPreset();
    Pump();
}

void WindowTest::TearDown()
{
    // Closing would store the shown preset and might ask questions; the test
    // is over, so the window just goes.
    if ( m_frame )
        delete m_frame.get();
    Pump();
    wxLog::SetActiveTarget(m_previousLog);
    delete m_log;
    m_log = nullptr;
}

VarnokConfigurationFrm* WindowTest::Frame() const
{
    return m_frame.get();
}

wxTextCtrl* WindowTest::Text(int id) const
{
    wxTextCtrl* text = m_frame ? dynamic_cast<wxTextCtrl*>(m_frame->FindWindow(id)) : nullptr;
    EXPECT_NE(text, nullptr) << "no text field with id " << id;
    return text;
}

wxButton* WindowTest::Button(int id) const
{
    wxButton* button = m_frame ? dynamic_cast<wxButton*>(m_frame->FindWindow(id)) : nullptr;
    EXPECT_NE(button, nullptr) << "no button with id " << id;
    return button;
}

void WindowTest::Click(int id)
{
    wxButton* button = Button(id);
    if ( !button )
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

void WindowTest::Pump()
{
    wxYield();
    wxTheApp->ProcessPendingEvents();
}
