// Start-up and shutdown: the application's OnInit and OnExit, and a whole run of the built program.
#include "tests/gui_fixture.h"

#include "app/VarnokConfigurationFrmApp.h"
#include "presets/preset_store.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>
#else
    #include <signal.h>
    #include <sys/resource.h>
    #include <sys/wait.h>
    #include <unistd.h>

    // Xlib comes last: its macros (None, Bool, Status...) must meet no other header.
    #include <X11/Xatom.h>
    #include <X11/Xlib.h>
    #include <X11/Xutil.h>
#endif

namespace
{

using Frm = VarnokConfigurationFrm;

// Long enough for a slow machine; the tests never measure how long it took.
const auto StartTimeout = std::chrono::seconds(20);
const auto ExitTimeout = std::chrono::seconds(20);
const auto PollInterval = std::chrono::milliseconds(50);

bool DirectoryIsEmpty(const wxString& path)
{
    wxDir dir(path);
    return dir.IsOpened() && !dir.HasFiles() && !dir.HasSubDirs();
}

// The application's own start-up, run in the fixture's fresh directory with
// the store as at process start. The window is the one that OnInit makes.
class StartUpTest : public WindowTest
{
protected:
    void SetUp() override
    {
        m_log = new RecordingLog;
        m_previousLog = wxLog::SetActiveTarget(m_log);
        ResetStore();
    }

    void StartApplication()
    {
        ASSERT_TRUE(wxGetApp().OnInit());
        m_frame = dynamic_cast<Frm*>(wxTheApp->GetTopWindow());
        ASSERT_TRUE(m_frame) << "the top window must be the configuration window";
        Pump();
    }
};

#ifdef __WINDOWS__
using ProcessId = DWORD;
using NativeWindow = HWND;
#else
using ProcessId = pid_t;
using NativeWindow = Window;
#endif

// A started copy of the program; ended unless it has ended, so that no
// failing test leaves it running.
class ChildProgram
{
public:
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    /// Starts the program with the given arguments in the current directory.
    explicit ChildProgram(const std::vector<std::string>& arguments)
    {
#ifdef __WINDOWS__
        // The arguments of these tests hold no blank and no quote.
        wxString commandLine = "\"" + BesideTestProgram(VARNOK_EXECUTABLE) + "\"";
        for ( const std::string& argument : arguments )
            commandLine += " " + wxString::FromUTF8(argument);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring writable = commandLine.ToStdWstring();
        if ( ::CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &m_process) )
            ::CloseHandle(m_process.hThread);
        else
            m_process.hProcess = nullptr;
#else
        std::vector<char*> argv;
        std::string program = BesideTestProgram(VARNOK_EXECUTABLE).utf8_string();
        argv.push_back(&program[0]);
        std::vector<std::string> copies(arguments);
        for ( std::string& argument : copies )
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);

        m_pid = fork();
        if ( m_pid == 0 )
        {
            execv(argv[0], argv.data());
            _exit(127);
        }
#endif
    }

    ~ChildProgram()
    {
#ifdef __WINDOWS__
        if ( m_process.hProcess )
        {
            ::TerminateProcess(m_process.hProcess, 1);
            ::WaitForSingleObject(m_process.hProcess, INFINITE);
            ::CloseHandle(m_process.hProcess);
        }
#else
        if ( m_pid > 0 )
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
#endif
    }

    /// The process's id, 0 when it could not be started.
    ProcessId Id() const
    {
#ifdef __WINDOWS__
        return m_process.hProcess ? m_process.dwProcessId : 0;
#else
        return m_pid > 0 ? m_pid : 0;
#endif
    }

    /// Waits, at most the given time, for the program to end; true with its
    /// exit code once it has (on POSIX 128 plus the signal's number when a
    /// signal ended it).
    bool WaitForExit(std::chrono::milliseconds timeout, int& exitCode)
    {
#ifdef __WINDOWS__
        DWORD code = 0;
        if ( !m_process.hProcess ||
             ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeout.count())) !=
                 WAIT_OBJECT_0 ||
             !::GetExitCodeProcess(m_process.hProcess, &code) )
            return false;
        ::CloseHandle(m_process.hProcess);
        m_process.hProcess = nullptr;
        exitCode = static_cast<int>(code);
        return true;
#else
        const auto end = std::chrono::steady_clock::now() + timeout;
        while ( m_pid > 0 )
        {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if ( done == m_pid )
            {
                m_pid = -1;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            if ( done < 0 || std::chrono::steady_clock::now() >= end )
                return false;
            std::this_thread::sleep_for(PollInterval);
        }
        return false;
#endif
    }

private:
#ifdef __WINDOWS__
    PROCESS_INFORMATION m_process = {};
#else
    pid_t m_pid = -1;
#endif
};

#ifdef __WINDOWS__

// The desktop's windows, as the tests look at them and as the system's
// window manager handles them.
class Desktop
{
public:
    bool IsOpen() const { return true; }

    /// The visible top-level window of the given process with the given
    /// title, or null.
    NativeWindow FindTopLevel(ProcessId process, const wxString& title) const
    {
        struct Search
        {
            ProcessId process;
            std::wstring title;
            HWND found;
        } search = {process, title.ToStdWstring(), nullptr};
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL
            {
                Search& s = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                wchar_t text[256] = L"";
                ::GetWindowTextW(window, text, 256);
                if ( owner == s.process && ::IsWindowVisible(window) && s.title == text )
                {
                    s.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    /// True when the user can neither resize nor maximise the window: it has
    /// no sizing border and no maximise box.
    bool HasFixedSize(NativeWindow window) const
    {
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        return (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0;
    }

    /// Asks the window to close as the system does when the user clicks its
    /// close box.
    bool AskToClose(NativeWindow window) const
    {
        return ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
    }
};

#else // !__WINDOWS__

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// One 32-bit property of a window, as Xlib hands it out (in a long).
bool CardinalProperty(Display* display, Window window, Atom property, long& value)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL,
                                          &type, &format, &count, &after, &data);
    const bool found = status == Success && data && type == XA_CARDINAL && format == 32 && count == 1;
    if ( found )
        value = *reinterpret_cast<long*>(data);
    if ( data )
        XFree(data);
    return found;
}

std::string WindowTitle(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if ( XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format,
                            &count, &after, &data) == Success && data && type == utf8 )
        title.assign(reinterpret_cast<const char*>(data), count);
    if ( data )
        XFree(data);
    return title;
}

// The X display's windows, as the tests look at them and as a window manager
// handles them. With no window manager running, top-level windows are the
// root's children.
class Desktop
{
public:
    Desktop() : m_display(XOpenDisplay(nullptr)) {}

    bool IsOpen() const { return m_display != nullptr; }

    /// The mapped top-level window of the given process with the given
    /// title, or 0.
    NativeWindow FindTopLevel(ProcessId process, const wxString& title) const
    {
        Display* display = m_display.get();
        const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if ( !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) )
            return 0;
        for ( unsigned int i = 0; i < count && !found; ++i )
        {
            long owner = 0;
            XWindowAttributes attributes;
            if ( CardinalProperty(display, children[i], netPid, owner) && owner == process &&
                 WindowTitle(display, children[i]) == title.utf8_string() &&
                 XGetWindowAttributes(display, children[i], &attributes) &&
                 attributes.map_state == IsViewable )
                found = children[i];
        }
        if ( children )
            XFree(children);
        return found;
    }

    /// True when a window manager may neither resize nor maximise the
    /// window: its size hints pin it to the size that it has.
    bool HasFixedSize(NativeWindow window) const
    {
        XSizeHints hints = {};
        long supplied = 0;
        XWindowAttributes attributes;
        if ( !XGetWMNormalHints(m_display.get(), window, &hints, &supplied) ||
             !XGetWindowAttributes(m_display.get(), window, &attributes) )
            return false;
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
               hints.min_width == attributes.width && hints.max_width == attributes.width &&
               hints.min_height == attributes.height && hints.max_height == attributes.height;
    }

    /// Sends what a window manager sends when the user clicks the close box;
    /// false when the window does not take that message.
    bool AskToClose(NativeWindow window) const
    {
        Display* display = m_display.get();
        const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        Atom* protocols = nullptr;
        int count = 0;
        bool accepted = false;
        if ( XGetWMProtocols(display, window, &protocols, &count) )
        {
            for ( int i = 0; i < count; ++i )
                accepted = accepted || protocols[i] == deleteWindow;
            XFree(protocols);
        }
        if ( !accepted )
            return false;

        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        return true;
    }

private:
    DisplayPtr m_display;
};

#endif // __WINDOWS__

} // anonymous namespace

TEST_F(StartUpTest, FirstStartShowsAnEmptyPresetOneAndCreatesNothing)
{
    StartApplication();
    ASSERT_TRUE(Frame());

    EXPECT_TRUE(Frame()->IsShown());
    EXPECT_EQ(Text(Frm::ID_PRESETNUM)->GetValue(), "1");
    for ( int id : CommandIds )
        EXPECT_EQ(Text(id)->GetValue(), "") << "field " << id;
    EXPECT_TRUE(Text(Frm::ID_COPYPASTE)->GetValue().EndsWith("\" 1"))
        << Text(Frm::ID_COPYPASTE)->GetValue();
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 1);

    EXPECT_TRUE(m_log->Errors().empty());
    EXPECT_TRUE(DirectoryIsEmpty(m_dir.Path()));
}

TEST_F(StartUpTest, StartShowsPresetOneAndClosingAtOnceLeavesItsFileAlone)
{
    const char* const commands[] = {"C:\\Tools\\first.exe", "second --fast", "",
                                    "fourth", "\"C:\\Program Files\\fifth.exe\" /x", "sixth"};
    std::string bytes;
    for ( const char* command : commands )
        bytes += std::string(command) + "\r\n";
    WriteFileBytes("commands1.ini", bytes);
    // An old time stamp: a rewrite, even of the same bytes, would change it.
    const wxDateTime old(static_cast<time_t>(1000000000));
    ASSERT_TRUE(wxFileName("commands1.ini").SetTimes(nullptr, &old, nullptr));

    StartApplication();
    ASSERT_TRUE(Frame());
    for ( size_t i = 0; i < WXSIZEOF(CommandIds); ++i )
        EXPECT_EQ(Text(CommandIds[i])->GetValue(), commands[i]) << "push " << i + 1;
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 1);

    EXPECT_TRUE(Frame()->Close());
    Pump();
    EXPECT_FALSE(Frame());

    EXPECT_EQ(ReadFileBytes("commands1.ini"), bytes);
    EXPECT_EQ(wxFileName("commands1.ini").GetModificationTime(), old);
}

#ifdef __UNIX__
// Under a limit on the size of files (ulimit -f) a save of a long command
// fails with the store's message, as on a full disk, and leaves no temporary
// file; it does not end the program with SIGXFSZ, as it would by default.
TEST_F(StartUpTest, SaveBeyondTheFileSizeLimitIsReportedAsAFailure)
{
    // As at the start of any program; the disposition is the process's own
    // and is put back at the end.
    const auto previousHandler = signal(SIGXFSZ, SIG_DFL);
    StartApplication();
    ASSERT_TRUE(Frame());
    Text(CommandIds[0])->SetValue(wxString(wxUniChar('x'), 6000));

    rlimit previousLimit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::vector<ShownMessage> seen;
    wxTEST_DIALOG(Frame()->StoreCurrentPreset(), ExpectMessage(seen));
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, CreateMessage);
    EXPECT_TRUE(DirectoryIsEmpty(m_dir.Path())) << "a temporary file was left";
}
#endif

TEST(AppTest, OnExitAnswersZero)
{
    EXPECT_EQ(wxGetApp().OnExit(), 0);
}

// The built program, started with arguments it must ignore, shows its window
// and ends with 0 when the window's close box is used, writing nothing.
TEST(ProgramTest, RunsWithArgumentsAndEndsCleanlyOnTheCloseBox)
{
    ScopedTempCwd dir;
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (the tests run under xvfb-run)";

    ChildProgram program({"--help", "somefile.txt"});
    ASSERT_TRUE(program.Id() != 0) << "cannot start " << VARNOK_EXECUTABLE;

    NativeWindow window = 0;
    int exitCode = 0;
    const auto end = std::chrono::steady_clock::now() + StartTimeout;
    while ( !window && std::chrono::steady_clock::now() < end )
    {
        ASSERT_FALSE(program.WaitForExit(std::chrono::milliseconds(0), exitCode))
            << "the program ended before showing its window, exit code " << exitCode;
        std::this_thread::sleep_for(PollInterval);
        window = desktop.FindTopLevel(program.Id(), "Varnok Configuration");
    }
    ASSERT_TRUE(window) << "no window titled \"Varnok Configuration\" appeared";
    EXPECT_TRUE(desktop.HasFixedSize(window));

    ASSERT_TRUE(desktop.AskToClose(window));
    ASSERT_TRUE(program.WaitForExit(ExitTimeout, exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(DirectoryIsEmpty(dir.Path()));
}

#ifdef __WINDOWS__
// The Windows program carries its own icon, which Explorer shows, and exactly
// one manifest, its own, which asks for the common controls: the toolkit's
// resource script and the linker must not bring in another.
TEST(ProgramTest, CarriesItsIconAndOneManifest)
{
    const wxString path = BesideTestProgram(VARNOK_EXECUTABLE);
    const HMODULE program = ::LoadLibraryExW(path.wc_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(program) << "cannot read the resources of " << path.utf8_string();

    int manifests = 0;
    ::EnumResourceNamesW(
        program, RT_MANIFEST,
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL
        {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&manifests));
    EXPECT_EQ(manifests, 1);
    EXPECT_TRUE(::FindResourceW(program, L"AAAA", RT_GROUP_ICON)) << "no icon named AAAA";
    ::FreeLibrary(program);
}
#endif
