// Start-up and shutdown: the application's OnInit and OnExit, and a whole run of the built program.
#include "tests/gui_fixture.h"

#include "app/VarnokConfigurationFrmApp.h"
#include "presets/preset_store.h"

#include <wx/dir.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

// Xlib comes last: its macros (None, Bool, Status...) must meet no other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using Frm = VarnokConfigurationFrm;

const int CommandIds[] = {Frm::ID_COMMAND1, Frm::ID_COMMAND2, Frm::ID_COMMAND3,
                          Frm::ID_COMMAND4, Frm::ID_COMMAND5, Frm::ID_COMMAND6};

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

// A started copy of the program; killed and reaped unless it has ended, so
// that no failing test leaves it running.
class ChildProgram
{
public:
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    /// Starts the program with the given arguments in the current directory.
    explicit ChildProgram(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        std::string program = VARNOK_EXECUTABLE;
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
    }

    ~ChildProgram()
    {
        if ( m_pid > 0 )
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t Pid() const { return m_pid; }

    /// Waits, at most the given time, for the program to end; true with its
    /// wait status once it has.
    bool WaitForExit(std::chrono::seconds timeout, int& status)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while ( m_pid > 0 )
        {
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if ( done == m_pid )
            {
                m_pid = -1;
                return true;
            }
            if ( done < 0 || std::chrono::steady_clock::now() > end )
                return false;
            std::this_thread::sleep_for(PollInterval);
        }
        return false;
    }

private:
    pid_t m_pid = -1;
};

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

// The mapped top-level window of the given process with the given title, or
// 0. With no window manager running, top-level windows are the root's children.
Window FindTopLevel(Display* display, pid_t pid, const std::string& title)
{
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
        if ( CardinalProperty(display, children[i], netPid, owner) && owner == pid &&
             WindowTitle(display, children[i]) == title &&
             XGetWindowAttributes(display, children[i], &attributes) &&
             attributes.map_state == IsViewable )
            found = children[i];
    }
    if ( children )
        XFree(children);
    return found;
}

bool AcceptsDeleteWindow(Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool accepted = false;
    if ( XGetWMProtocols(display, window, &protocols, &count) )
    {
        for ( int i = 0; i < count; ++i )
            accepted = accepted || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    return accepted;
}

// What a window manager sends when the user clicks the close box.
void SendDeleteWindow(Display* display, Window window, Atom deleteWindow)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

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
    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime("commands1.ini", &old), 0);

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
    struct stat status;
    ASSERT_EQ(stat("commands1.ini", &status), 0);
    EXPECT_EQ(status.st_mtime, 1000000000);
}

TEST(AppTest, OnExitAnswersZero)
{
    EXPECT_EQ(wxGetApp().OnExit(), 0);
}

// The built program, started with arguments it must ignore, shows its window
// and ends with 0 when the window's close box is used, writing nothing.
TEST(ProgramTest, RunsWithArgumentsAndEndsCleanlyOnTheCloseBox)
{
    ScopedTempCwd dir;
    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "no X display (the tests run under xvfb-run)";

    ChildProgram program({"--help", "somefile.txt"});
    ASSERT_GT(program.Pid(), 0) << "cannot start " << VARNOK_EXECUTABLE;

    Window window = 0;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + StartTimeout;
    while ( !window && std::chrono::steady_clock::now() < end )
    {
        ASSERT_FALSE(program.WaitForExit(std::chrono::seconds(0), status))
            << "the program ended before showing its window, status " << status;
        std::this_thread::sleep_for(PollInterval);
        window = FindTopLevel(display.get(), program.Pid(), "Varnok Configuration");
    }
    ASSERT_NE(window, 0u) << "no window titled \"Varnok Configuration\" appeared";

    // A window manager may neither resize nor maximise it: the size hints
    // pin it to the size that it has.
    XSizeHints hints = {};
    long supplied = 0;
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWMNormalHints(display.get(), window, &hints, &supplied));
    ASSERT_TRUE(XGetWindowAttributes(display.get(), window, &attributes));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, attributes.width);
    EXPECT_EQ(hints.max_width, attributes.width);
    EXPECT_EQ(hints.min_height, attributes.height);
    EXPECT_EQ(hints.max_height, attributes.height);

    const Atom deleteWindow = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    ASSERT_TRUE(AcceptsDeleteWindow(display.get(), window, deleteWindow));
    SendDeleteWindow(display.get(), window, deleteWindow);

    ASSERT_TRUE(program.WaitForExit(ExitTimeout, status)) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(DirectoryIsEmpty(dir.Path()));
}
