// Tests of the composed command line, closing, testing, copying and browsing.
#include "tests/gui_fixture.h"

#include "presets/preset_store.h"
#include "window/frm_helpers.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <errno.h>
#include <sys/stat.h>

#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>

    #include <tlhelp32.h>
#else
    #include <fcntl.h>
    #include <pthread.h>
    #include <signal.h>
    #include <sys/resource.h>
    #include <unistd.h>
#endif

namespace
{

using Frm = VarnokConfigurationFrm;

const char* const CloseQuestion =
    "The preset could not be saved. Close anyway and lose the unsaved changes?";

const int BrowseIds[] = {Frm::ID_BROWSE1, Frm::ID_BROWSE2, Frm::ID_BROWSE3,
                         Frm::ID_BROWSE4, Frm::ID_BROWSE5, Frm::ID_BROWSE6};

// The line that starts pulsor.exe of a directory, the current one unless
// another is given, with a text.
wxString ExpectedLine(const wxString& presetText, const wxString& dir = wxGetCwd())
{
    return "\"" + dir + wxFILE_SEP_PATH + "pulsor.exe\" " + presetText;
}

// The clipboard's plain text; fails the test when there is none to read.
wxString ClipboardText()
{
    wxString text;
    if ( !wxTheClipboard->Open() )
    {
        ADD_FAILURE() << "cannot open the clipboard";
        return text;
    }
    wxTextDataObject data;
    if ( wxTheClipboard->GetData(data) )
        text = data.GetText();
    else
        ADD_FAILURE() << "the clipboard holds no text";
    wxTheClipboard->Close();
    return text;
}

void PutOnClipboard(const wxString& text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

#ifdef __WINDOWS__
// Calls visit with each entry of a Toolhelp snapshot of the given kind.
template <typename Entry, typename Visit>
void VisitSnapshot(DWORD kind, BOOL (WINAPI *first)(HANDLE, Entry*),
                   BOOL (WINAPI *next)(HANDLE, Entry*), Visit visit)
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(kind, 0);
    if ( snapshot == INVALID_HANDLE_VALUE )
    {
        ADD_FAILURE() << "cannot list the processes and threads";
        return;
    }
    Entry entry;
    entry.dwSize = sizeof entry;
    for ( BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry) )
        visit(entry);
    ::CloseHandle(snapshot);
}

// One 'R' for each child of this process that still runs: an ended Windows
// process leaves nothing to wait for.
std::vector<char> ChildStates()
{
    std::vector<char> states;
    VisitSnapshot(TH32CS_SNAPPROCESS, ::Process32FirstW, ::Process32NextW,
                  [&states](const PROCESSENTRY32W& entry)
                  {
                      if ( entry.th32ParentProcessID == ::GetCurrentProcessId() )
                          states.push_back('R');
                  });
    return states;
}
#else
// The state letters of this process's children that the system still lists:
// 'Z' for one that has ended but has not been waited for.
std::vector<char> ChildStates()
{
    namespace fs = std::filesystem;
    std::vector<char> states;
    std::error_code error;
    for ( fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error) )
    {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if ( !std::getline(stat, line) )
            continue;
        // "pid (name) state ppid ...", where the name may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        char state = 0;
        long parent = 0;
        if ( close != std::string::npos &&
             std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
             parent == getpid() )
            states.push_back(state);
    }
    return states;
}
#endif

#ifndef __WINDOWS__
// The bytes of the directory that a text names between a head and an end,
// converted back as the toolkit converts file names; fails the test when the
// text is not made so.
std::string DirectoryBytesBefore(const wxString& text, const wxString& head, const wxString& end)
{
    wxString middle;
    if ( !text.StartsWith(head, &middle) || !middle.EndsWith(end, &middle) )
    {
        ADD_FAILURE() << "unexpected text: " << text.utf8_string();
        return std::string();
    }
    const wxCharBuffer bytes = middle.fn_str();
    return std::string(bytes.data(), bytes.length());
}
#endif

#ifdef __WINDOWS__
// The threads of this process.
size_t ThreadCount()
{
    size_t count = 0;
    VisitSnapshot(TH32CS_SNAPTHREAD, ::Thread32First, ::Thread32Next,
                  [&count](const THREADENTRY32& entry)
                  {
                      if ( entry.th32OwnerProcessID == ::GetCurrentProcessId() )
                          ++count;
                  });
    return count;
}

// The bytes of this process's address space in use, reserved or committed.
size_t AddressSpaceBytes()
{
    size_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for ( const char* at = nullptr; ::VirtualQuery(at, &region, sizeof region) == sizeof region;
          at = static_cast<const char*>(region.BaseAddress) + region.RegionSize )
    {
        if ( region.State != MEM_FREE )
            bytes += region.RegionSize;
    }
    return bytes;
}

// The address space that a thread's stack takes by default: Windows
// reserves one megabyte unless the program says otherwise.
size_t ThreadStackBytes()
{
    return 1024 * 1024;
}
#else
// The threads of this process.
size_t ThreadCount()
{
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 0 : std::distance(begin(tasks), end(tasks));
}

// The bytes of this process's address space, as "VmSize" in its status.
size_t AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    for ( std::string line; std::getline(status, line); )
    {
        size_t kibibytes = 0;
        if ( std::sscanf(line.c_str(), "VmSize: %zu kB", &kibibytes) == 1 )
            return kibibytes * 1024;
    }
    ADD_FAILURE() << "no VmSize in /proc/self/status";
    return 0;
}

// The address space that a new thread's stack takes by default.
size_t ThreadStackBytes()
{
    pthread_attr_t attributes;
    size_t bytes = 0;
    if ( pthread_attr_init(&attributes) == 0 )
    {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes;
}
#endif

// Waits a bounded while for every child of this process to have ended and
// been waited for; answers the states of the children that remain.
std::vector<char> WaitForNoChildren()
{
    std::vector<char> states;
    for ( int round = 0; round < 200; ++round )
    {
        states = ChildStates();
        if ( states.empty() )
            break;
        wxYield();
        wxMilliSleep(50);
    }
    return states;
}

// Why the system starts no program by the full path of the pulsor.exe in
// the given directory, or an empty text where it does. A Windows program is
// started by the full path that the line names; CreateProcessW (Wine's too)
// finds no program by a path longer than MAX_PATH, whatever the directory
// allows. The probe starts the program suspended and ends it at once, so it
// runs none of its code. Elsewhere the program is started by a path relative
// to the current directory, which the system resolves however deep it lies.
wxString WhyNoProgramStartsIn(const wxString& dir)
{
#ifdef __WINDOWS__
    const wxString path = dir + wxFILE_SEP_PATH + "pulsor.exe";
    std::wstring line = ("\"" + path + "\"").ToStdWstring();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if ( !::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           nullptr, &startup, &process) )
    {
        const unsigned long error = ::GetLastError();
        return wxString::Format("CreateProcessW starts no program by a path of %zu characters "
                                "(error %lu: %s)", path.length(), error, wxSysErrorMsgStr(error));
    }
    ::TerminateProcess(process.hProcess, 0);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
#else
    wxUnusedVar(dir);
#endif
    return wxString();
}

// The name that the Browse dialog reports: Windows' native dialog is no
// window of the toolkit's own and keeps its own (empty) name.
#ifdef __WXMSW__
const char* const FileDialogName = "";
#else
const char* const FileDialogName = "filedlg";
#endif

// What one file dialog was asked to show.
struct FileDialogSeen
{
    int shown = 0;
    wxString message;
    wxString directory;
    wxString wildcard;
    int filterIndex = -1;
    long style = 0;
    wxString name;
};

// Expects one file dialog, records its arguments, and answers OK with a path
// or, given an empty path, Cancel. The GTK chooser takes a path only once
// pending events have run, and only for a file that exists, so the answer
// waits until the dialog gives the path back.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog>
{
public:
    ExpectFileDialog(FileDialogSeen& seen, const wxString& path)
        : m_seen(&seen), m_path(path)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        m_seen->shown++;
        m_seen->message = dlg->GetMessage();
        m_seen->directory = dlg->GetDirectory();
        m_seen->wildcard = dlg->GetWildcard();
        m_seen->filterIndex = dlg->GetFilterIndex();
        m_seen->style = dlg->GetWindowStyle();
        m_seen->name = dlg->GetName();
        if ( m_path.empty() )
            return wxID_CANCEL;
        dlg->SetPath(m_path);
        // The chooser selects the file asynchronously: wait a bounded while.
        for ( int round = 0; round < 200 && dlg->GetPath() != m_path; ++round )
        {
            wxYield();
            wxMilliSleep(10);
        }
        return wxID_OK;
    }

private:
    FileDialogSeen* m_seen;
    wxString m_path;
};

// The records that started stand-ins have left in the current directory,
// sorted: what each was started with, or (on POSIX) what it inherited.
std::vector<std::string> Records(const char* prefix = "record.")
{
    std::vector<std::string> records;
    // "." rather than the path: the toolkit cannot read every path.
    for ( const wxString& name : DirectoryEntries(".") )
        if ( name.StartsWith(prefix) )
            records.push_back(ReadFileBytes(name));
    std::sort(records.begin(), records.end());
    return records;
}

// The argv[0] of each stand-in that has left its process record in the
// current directory.
std::vector<std::string> StartedNames()
{
    std::vector<std::string> names;
    const std::string head = "argv0:<";
    for ( const std::string& record : Records("process.") )
    {
        const size_t end = record.find(">\n");
        if ( record.compare(0, head.length(), head) == 0 && end != std::string::npos )
            names.push_back(record.substr(head.length(), end - head.length()));
        else
            ADD_FAILURE() << "no argv[0] in the process record: " << record;
    }
    return names;
}

// The full path of the pulsor.exe of a directory as the bytes of a file
// name, as a program started by that path gets it as argv[0].
std::string PulsorPathBytes(const wxString& dir)
{
    return FileSystemPath(dir + wxFILE_SEP_PATH + "pulsor.exe").string();
}

// Expects one message box and answers OK; while it is shown, looks whether a
// started stand-in leaves its record within a while.
class ExpectMessageWatchingStarts
    : public wxExpectModalBase<wxMessageDialog, ExpectMessageWatchingStarts>
{
public:
    ExpectMessageWatchingStarts(wxString& message, size_t& recordsWhileShown)
        : m_message(&message), m_records(&recordsWhileShown)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *m_message = dlg->GetMessage();
        // A program started already would have written its record by now.
        for ( int round = 0; round < 20 && Records().empty(); ++round )
            wxMilliSleep(50);
        *m_records = Records().size();
        return wxID_OK;
    }

private:
    wxString* m_message;
    size_t* m_records;
};

// Expects one message box, records its text and answers OK once what is
// pending has run, as it runs in the modal loop of a box that is really shown.
class ExpectMessageRunningPending
    : public wxExpectModalBase<wxMessageDialog, ExpectMessageRunningPending>
{
public:
    explicit ExpectMessageRunningPending(wxString& message)
        : m_message(&message)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *m_message = dlg->GetMessage();
        wxTheApp->ProcessPendingEvents();
        return wxID_OK;
    }

private:
    wxString* m_message;
};

class CommandsTest : public WindowTest
{
protected:
    // Every command field's text, push 1 first.
    std::vector<wxString> Commands() const
    {
        std::vector<wxString> texts;
        for ( int id : CommandIds )
            texts.push_back(Text(id)->GetValue());
        return texts;
    }

    // Puts the stand-in for pulsor.exe into the current directory: each
    // start writes one record, its arguments, each in <>, on the first line,
    // then the bytes of the preset file its first argument names.
    static void WriteStandIn()
    {
        ASSERT_TRUE(wxCopyFile(BesideTestProgram(VARNOK_PULSOR_STANDIN), "pulsor.exe"));
    }

    // Waits a bounded while for the started processes' records in the
    // current directory; answers them sorted, as many as have come.
    std::vector<std::string> WaitForRecords(size_t count)
    {
        std::vector<std::string> records;
        for ( int round = 0; round < 200; ++round )
        {
            records = Records();
            if ( records.size() >= count )
                break;
            Pump();
            wxMilliSleep(50);
        }
        EXPECT_EQ(records.size(), count) << "not every started process left its record";
        return records;
    }

    // Clicks a Browse button while a file dialog answers with path (Cancel
    // when it is empty).
    FileDialogSeen Browse(int id, const wxString& path)
    {
        FileDialogSeen seen;
        wxTEST_DIALOG(Click(id), ExpectFileDialog(seen, path));
        EXPECT_EQ(seen.shown, 1);
        return seen;
    }

    // Makes an empty file, with the folders that lead to it, and answers its
    // full path.
    static wxString MakeFile(const wxString& relative)
    {
        const wxString path = wxGetCwd() + wxFILE_SEP_PATH + relative;
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        WriteFileBytes(path, "");
        return path;
    }

    // Makes and enters nested directories below the current one until the
    // current directory's path, set in dir, is the given number of
    // characters long. The directories are entered one at a time, as POSIX
    // systems accept no longer path in one call. Answers what the system
    // answered to a directory it would not make or enter, or an empty text.
    static wxString EnterDeepDirectory(size_t length, wxString& dir)
    {
        dir = wxGetCwd();
        while ( dir.length() + 1 < length )
        {
            const wxString name(wxUniChar('d'), std::min<size_t>(200, length - dir.length() - 1));
            if ( (!wxMkdir(name, 0700) && !wxDirExists(name)) || !wxSetWorkingDirectory(name) )
            {
                const unsigned long error = wxSysErrorCode();
                return wxString::Format("a directory of %zu characters: error %lu: %s",
                                        dir.length() + 1 + name.length(), error,
                                        wxSysErrorMsgStr(error));
            }
            dir += wxFILE_SEP_PATH + name;
        }
        return wxString();
    }

    // Goes back from a directory that EnterDeepDirectory() entered to the
    // fixture's directory, removing on the way each directory it made with
    // the files in it. Every name is relative to the directory of the
    // moment: on Windows the C runtime's calls, and so a removal by full
    // paths, fail at a path past MAX_PATH where the system's own accept it.
    void LeaveDeepDirectory(const wxString& dir)
    {
        namespace fs = std::filesystem;
        const wxArrayString names = wxSplit(dir.Mid(m_dir.Path().length() + 1), wxFILE_SEP_PATH, 0);
        for ( size_t level = names.size(); level-- > 0; )
        {
            for ( const fs::directory_entry& entry : fs::directory_iterator(".") )
                EXPECT_TRUE(fs::remove(entry.path())) << entry.path();
            ASSERT_TRUE(wxSetWorkingDirectory(".."));
            ASSERT_TRUE(wxRmdir(names[level]));
        }
    }
};

// ---------------------------------------------------------------------------
// The composed command line

TEST_F(CommandsTest, ComposeKeepsTheNumberTextAsTyped)
{
    for ( const char* text : {"007", " 7", "", "12"} )
    {
        SCOPED_TRACE(text);
        // ChangeValue leaves the raw text in place: the number field's own
        // handler would answer an empty text with "0".
        Text(Frm::ID_PRESETNUM)->ChangeValue(text);
        Frame()->ComposeCommandLine();
        EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), ExpectedLine(text));
    }
}

TEST_F(CommandsTest, ComposeReplacesAnEditAndJoinsTwoSeparatorsAtTheRoot)
{
    Text(Frm::ID_COPYPASTE)->SetValue("typed over");
    Frame()->ComposeCommandLine();
    EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), ExpectedLine("1"));

    const wxString dir = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory("/"));
    Frame()->ComposeCommandLine();
    ASSERT_TRUE(wxSetWorkingDirectory(dir));
    EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(),
              "\"" + wxString(RootDirectory) + wxFILE_SEP_PATH + "pulsor.exe\" 1");
}

// ---------------------------------------------------------------------------
// Closing

TEST_F(CommandsTest, CloseStoresEditsUnderTheFieldsNumber)
{
    Text(Frm::ID_PRESETNUM)->SetValue("007");
    Text(Frm::ID_COMMAND1)->SetValue("first");
    Text(Frm::ID_COMMAND3)->SetValue("third");

    EXPECT_TRUE(Frame()->Close());
    Pump();

    EXPECT_FALSE(Frame());
    EXPECT_EQ(ReadFileBytes("commands7.ini"), "first\r\n\r\nthird\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(CommandsTest, CloseUnchangedWritesNothing)
{
    EXPECT_TRUE(Frame()->Close());
    Pump();

    EXPECT_FALSE(Frame());
    EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
}

TEST_F(CommandsTest, CloseAfterAFailedStoreAsksBeforeLosingEdits)
{
    // A directory bearing the preset file's name stops the write, also as root.
    ASSERT_TRUE(wxMkdir("commands1.ini"));
    Text(Frm::ID_COMMAND2)->SetValue("unsaved");

    // Enter twice: the store's message, then the question's default button.
    std::vector<ShownMessage> seen;
    bool closed = true;
    wxTEST_DIALOG(closed = Frame()->Close(), ExpectMessage(seen, ExpectMessage::DefaultButton),
                  ExpectMessage(seen, ExpectMessage::DefaultButton));
    Pump();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, CreateMessage);
    EXPECT_EQ(seen[1].text, CloseQuestion);
    EXPECT_EQ(seen[1].caption, "Varnok Configuration");
    EXPECT_EQ(seen[1].style & (wxOK | wxYES_NO | wxCANCEL), wxYES_NO);
    EXPECT_EQ(seen[1].style & wxICON_MASK, wxICON_QUESTION);
    EXPECT_EQ(seen[1].style & (wxYES_DEFAULT | wxNO_DEFAULT), wxNO_DEFAULT);

    // The default, No: the window and its edit stay, still unsaved.
    EXPECT_FALSE(closed);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Text(Frm::ID_COMMAND2)->GetValue(), "unsaved");
    EXPECT_FALSE(PresetSaved);

    // Yes: the window goes, and nothing was written.
    seen.clear();
    wxTEST_DIALOG(closed = Frame()->Close(), ExpectMessage(seen), ExpectMessage(seen, wxID_YES));
    Pump();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, CreateMessage);
    EXPECT_EQ(seen[1].text, CloseQuestion);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(wxDirExists("commands1.ini"));
}

TEST_F(CommandsTest, ForcedCloseAfterAFailedStoreAsksNothing)
{
    ASSERT_TRUE(wxMkdir("commands1.ini"));
    Text(Frm::ID_COMMAND2)->SetValue("unsaved");

    // The session ends: the close cannot be refused.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, Frame()->GetId());
    close.SetEventObject(Frame());
    close.SetCanVeto(false);
    std::vector<ShownMessage> seen;
    wxTEST_DIALOG(Frame()->ProcessWindowEvent(close), ExpectMessage(seen));
    Pump();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, CreateMessage);
    EXPECT_FALSE(Frame());
}

// ---------------------------------------------------------------------------
// Testing the command line

TEST_F(CommandsTest, TestStoresThenStartsTheComposedLine)
{
    WriteStandIn();
    Text(Frm::ID_COMMAND1)->SetValue("a b");
    Text(Frm::ID_COMMAND6)->SetValue("six");
    Text(Frm::ID_COPYPASTE)->SetValue("\"/bin/false\" typed over");

    Click(Frm::ID_TEST);

    EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), ExpectedLine("1"));
    EXPECT_TRUE(PresetSaved);
    const std::vector<std::string> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "args:<1>\na b\r\n\r\n\r\n\r\n\r\nsix\r\n");
    // Its name is the full path that heads the line.
    EXPECT_EQ(StartedNames(), std::vector<std::string>{PulsorPathBytes(wxGetCwd())});
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(CommandsTest, TestPassesTheNumberAsTyped)
{
    Text(Frm::ID_PRESETNUM)->SetValue("007");
    WriteStandIn();
    Text(Frm::ID_COMMAND1)->SetValue("x");

    Click(Frm::ID_TEST);

    const std::vector<std::string> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "args:<007>\nx\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(CommandsTest, TestStartsTheProgramOfADirectoryWithAnOddName)
{
    const wxString top = wxGetCwd();
    // What an argument splitting or a shell would take for syntax, as far as
    // the system allows it in a name: Windows allows no quote or backslash.
#ifdef __WINDOWS__
    const wxString odd = "dir with 'quote' & 100% ^caret";
#else
    const wxString odd = "dir with \"quote\" and back\\slash";
#endif
    ASSERT_TRUE(wxMkdir(odd));
    ASSERT_TRUE(wxSetWorkingDirectory(odd));
    WriteStandIn();
    Text(Frm::ID_COMMAND1)->SetValue("x");

    Click(Frm::ID_TEST);

    EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), ExpectedLine("1"));
    EXPECT_TRUE(Text(Frm::ID_COPYPASTE)->GetValue().Contains(odd));
    const std::vector<std::string> records = WaitForRecords(1);
    ASSERT_TRUE(wxSetWorkingDirectory(top));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "args:<1>\nx\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(CommandsTest, TestSplitsTheNumberTextAsAWindowsProgramWould)
{
    struct Case
    {
        const char* text;
        const char* args;
    };
    const Case cases[] = {
        {" 7", "<7>"},
        {"", ""},
        {"1 \t 2", "<1><2>"},
        {"\"a b\"c", "<a bc>"},
        {"\"\"", "<>"},
        {"a\\b \\\\\"c d\"", "<a\\b><\\c d>"},
        {"\\\"q\\\\\\\"", "<\"q\\\">"},
        {"\"say \"\"hi\"\"\"", "<say \"hi\">"},
        {"\"open", "<open>"},
    };
    WriteStandIn();
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.text);
        // The raw text goes in without the number field's handler; the store
        // refuses any text that is no number, then the start goes on.
        Text(Frm::ID_PRESETNUM)->ChangeValue(c.text);
        std::vector<ShownMessage> seen;
        wxTEST_DIALOG(Click(Frm::ID_TEST), ExpectMessage(seen).Optional());

        const std::vector<std::string> records = WaitForRecords(1);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], "args:" + std::string(c.args) + "\n");
        for ( const wxString& name : DirectoryEntries(wxGetCwd()) )
        {
            if ( name.StartsWith("record.") )
            {
                ASSERT_TRUE(wxRemoveFile(name));
            }
        }
    }
}

TEST_F(CommandsTest, TestOfAProgramThatCannotStartLogsOneErrorAndRunsNoShell)
{
    enum class Obstacle { Missing, Directory, File };
    struct Case
    {
        const char* command;
        Obstacle obstacle;
        const char* content;
        mode_t mode;
        int error;
    };
    // Each file holds a line that creates a file if a shell runs it. Windows
    // has no execute bit and no "#!" line.
    const Case cases[] = {
#ifdef __WINDOWS__
        {"missing", Obstacle::Missing, "", 0, ERROR_FILE_NOT_FOUND},
        {"a directory", Obstacle::Directory, "", 0755, ERROR_ACCESS_DENIED},
        {"plain text", Obstacle::File, "echo > shell-ran\r\n", 0755, ERROR_BAD_EXE_FORMAT},
#else
        {"missing", Obstacle::Missing, "", 0, ENOENT},
        {"a directory", Obstacle::Directory, "", 0755, EACCES},
        {"not executable", Obstacle::File, "#!/bin/sh\n: > shell-ran\n", 0644, EACCES},
        {"plain text", Obstacle::File, ": > shell-ran\n", 0755, ENOEXEC},
        {"missing interpreter", Obstacle::File, "#!/nonexistent/sh\n: > shell-ran\n", 0755, ENOENT},
#endif
    };
    // Each case in a directory of its own, so that nothing needs removing
    // while a shell might still read it.
    std::vector<wxString> dirs;
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.command);
        dirs.push_back(m_dir.Path() + wxFILE_SEP_PATH + c.command);
        ASSERT_TRUE(wxMkdir(dirs.back()));
        ASSERT_TRUE(wxSetWorkingDirectory(dirs.back()));
        if ( c.obstacle == Obstacle::Directory )
        {
            ASSERT_TRUE(wxMkdir("pulsor.exe", c.mode));
        }
        else if ( c.obstacle == Obstacle::File )
        {
            WriteFileBytes("pulsor.exe", c.content);
            ASSERT_EQ(chmod("pulsor.exe", c.mode), 0);
        }
        m_log->Clear();
        Text(Frm::ID_COMMAND1)->SetValue(c.command);

        Click(Frm::ID_TEST);

        const wxString expected = "Execution of command '" + ExpectedLine("1") + "' failed" +
            wxString::Format(" (error %d: %s)", c.error, wxSysErrorMsgStr(c.error));
        EXPECT_EQ(m_log->Errors(), std::vector<wxString>{expected});
        // The store came first all the same.
        EXPECT_EQ(ReadFileBytes("commands1.ini"), std::string(c.command) + "\r\n\r\n\r\n\r\n\r\n\r\n");
        ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
    }

    // Once whatever was started has ended, no shell has run a line of a file.
    EXPECT_EQ(WaitForNoChildren(), std::vector<char>());
    for ( const wxString& dir : dirs )
        EXPECT_FALSE(wxFileExists(dir + wxFILE_SEP_PATH + "shell-ran")) << dir;
}

TEST_F(CommandsTest, ADirectoryNamedWithBytesThatAreNoUtf8IsComposedLinkedAndStarted)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "Windows names files with UTF-16 text, not with bytes";
#else
    const char* const name = "odd \xff\xfe name \xc3";
    ASSERT_EQ(mkdir(name, 0700), 0);
    ASSERT_EQ(chdir(name), 0);
    const std::string dir = std::filesystem::current_path().native();
    WriteStandIn();
    Text(Frm::ID_COMMAND1)->SetValue("x");

    Click(Frm::ID_TEST);

    // The line and the help link name this folder: their text, converted
    // back as the toolkit converts file names, gives its bytes.
    EXPECT_EQ(DirectoryBytesBefore(Text(Frm::ID_COPYPASTE)->GetValue(), "\"", "/pulsor.exe\" 1"),
              dir);
    std::unique_ptr<Frm> other(new Frm(nullptr));
    auto* help = dynamic_cast<wxHyperlinkCtrl*>(other->FindWindow(Frm::ID_WEBSITE));
    ASSERT_TRUE(help);
    EXPECT_EQ(DirectoryBytesBefore(help->GetURL(), "", "/readme.html"), dir);
    other.reset();

    const std::vector<std::string> records = WaitForRecords(1);
    const std::vector<std::string> names = StartedNames();
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "args:<1>\nx\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(names, std::vector<std::string>{dir + "/pulsor.exe"});
    EXPECT_TRUE(m_log->Errors().empty());
#endif
}

// A process started by the toolkit itself, whose end it reports here.
class ToolkitProcess : public wxProcess
{
public:
    bool ended = false;
    int status = -1;

    void OnTerminate(int WXUNUSED(pid), int exitStatus) override
    {
        ended = true;
        status = exitStatus;
    }
};

TEST_F(CommandsTest, StartedProgramsLeaveNoZombieAndTheToolkitStillWatchesItsOwn)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "a Windows process leaves no zombie to reap";
#else
    // A process of the toolkit's own runs across the starts, until "go" appears.
    auto* toolkitProcess = new ToolkitProcess;
    ASSERT_GT(wxExecute("/bin/sh -c 'while [ ! -e go ]; do sleep 0.05; done; exit 3'",
                        wxEXEC_ASYNC, toolkitProcess), 0);
    WriteStandIn();
    // The started programs keep running while "hold" exists.
    WriteFileBytes("hold", "");
    for ( int press = 0; press < 3; ++press )
        Click(Frm::ID_TEST);
    ASSERT_EQ(WaitForRecords(3).size(), 3u);

    // The toolkit's process ends while the started programs still run.
    WriteFileBytes("go", "");
    for ( int round = 0; round < 200 && !toolkitProcess->ended; ++round )
    {
        Pump();
        wxMilliSleep(50);
    }
    EXPECT_TRUE(toolkitProcess->ended) << "the toolkit lost its own process";
    EXPECT_EQ(toolkitProcess->status, 3);

    ASSERT_TRUE(wxRemoveFile("hold"));
    EXPECT_EQ(WaitForNoChildren(), std::vector<char>()) << "'Z' is a zombie";
    EXPECT_TRUE(m_log->Errors().empty());
    // Should the toolkit still hold the process object, it must stay alive.
    if ( toolkitProcess->ended )
        delete toolkitProcess;
#endif
}

// The window's process may hold descriptors that survive a start, block a
// signal or ignore one; the started program gets none of that.
TEST_F(CommandsTest, TheStartedProgramGetsTheStandardStreamsAndNoSignalState)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "Windows has no signal masks (its C runtime has no sigprocmask), and a "
                    "program gets handles there, not POSIX descriptors";
#else
    // A duplicate loses the close-on-start flag that the toolkit's own
    // descriptors may have.
    const int extra = dup(STDERR_FILENO);
    ASSERT_GT(extra, STDERR_FILENO);
    sigset_t usr1, previousMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previousMask), 0);
    struct sigaction ignore = {}, previousAction;
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previousAction), 0);
    WriteStandIn();

    Click(Frm::ID_TEST);

    const size_t started = WaitForRecords(1).size();
    close(extra);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGUSR2, &previousAction, nullptr);
    ASSERT_EQ(started, 1u);
    // Those of the three standard streams that this process has open.
    std::string streams = "fds:";
    for ( int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd )
        if ( fcntl(fd, F_GETFD) != -1 )
            streams += "<" + std::to_string(fd) + ">";
    EXPECT_EQ(Records("process."),
              std::vector<std::string>{"argv0:<" + PulsorPathBytes(wxGetCwd()) + ">\n" + streams +
                                       "\nblocked:\nignored:\n"});
#endif
}

// Each start leaves something to be undone once the program has ended: a
// process to wait for, on Linux by a thread that must go with its stack.
TEST_F(CommandsTest, TwentyTestsLeaveNoThreadOrAddressSpaceBehind)
{
    WriteStandIn();
    // One start first, so that whatever a first start sets up for good is there.
    Click(Frm::ID_TEST);
    ASSERT_EQ(WaitForRecords(1).size(), 1u);
    ASSERT_EQ(WaitForNoChildren(), std::vector<char>());
    const size_t threads = ThreadCount();
    const size_t space = AddressSpaceBytes();

    // One program at a time, each waited for with its thread, so that a
    // thread's stack can serve the next one.
    const size_t presses = 20;
    for ( size_t press = 1; press <= presses; ++press )
    {
        Click(Frm::ID_TEST);
        ASSERT_EQ(WaitForRecords(press + 1).size(), press + 1);
        ASSERT_EQ(WaitForNoChildren(), std::vector<char>());
        for ( int round = 0; round < 200 && ThreadCount() > threads; ++round )
        {
            Pump();
            wxMilliSleep(50);
        }
    }

    EXPECT_LE(ThreadCount(), threads);
    // A stack left behind by each start would take twenty.
    EXPECT_LT(AddressSpaceBytes(), space + presses / 4 * ThreadStackBytes());
}

TEST_F(CommandsTest, ALongCurrentDirectoryIsComposedLinkedAndStarted)
{
#ifdef __WINDOWS__
    // Past the classic limit of a path (259 characters), where the C
    // runtime's _wgetcwd(), and so the toolkit's wxGetCwd(), fail. Windows
    // itself refuses a current directory that long unless long paths are
    // enabled. (Wine 8 accepts one but breaks down itself at about 600
    // characters: its calls hang or overflow their stack.)
    const size_t lengths[] = {300};
#else
    // Past the toolkit's own limit of 1,023 bytes, near the system's 4,095,
    // and past it, where a path in one piece is refused.
    const size_t lengths[] = {1100, 4000, 4200};
#endif
    wxString noStart;
    for ( const size_t length : lengths )
    {
        SCOPED_TRACE(length);
        wxString dir;
        const wxString refused = EnterDeepDirectory(length, dir);
        if ( !refused.empty() )
        {
            ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
            if ( SystemMayRefuseSetUp )
                GTEST_SKIP() << "the system refuses to make or enter " << refused;
            FAIL() << "cannot make or enter " << refused;
        }
        ASSERT_EQ(dir.length(), length);
        WriteStandIn();
        // Where the system starts no program from here, the line is still
        // composed and the help link still names the directory.
        const wxString whyNoStart = WhyNoProgramStartsIn(dir);
        Text(Frm::ID_COMMAND1)->SetValue("x");
        m_log->Clear();

        Click(Frm::ID_TEST);

        EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), ExpectedLine("1", dir));
        if ( whyNoStart.empty() )
        {
            const std::vector<std::string> records = WaitForRecords(1);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0], "args:<1>\nx\r\n\r\n\r\n\r\n\r\n\r\n");
            // Started by a relative path here, it still gets the full one.
            EXPECT_EQ(StartedNames(), std::vector<std::string>{PulsorPathBytes(dir)});
            EXPECT_TRUE(m_log->Errors().empty());
        }
        else
        {
            noStart = whyNoStart;
        }

        // A window built here points its help link at this directory.
        std::unique_ptr<Frm> other(new Frm(nullptr));
        auto* help = dynamic_cast<wxHyperlinkCtrl*>(other->FindWindow(Frm::ID_WEBSITE));
        ASSERT_TRUE(help);
        EXPECT_EQ(help->GetURL(), dir + wxFILE_SEP_PATH + "readme.html");
        other.reset();

        // A program that still runs could not be removed on Windows.
        EXPECT_EQ(WaitForNoChildren(), std::vector<char>());
        LeaveDeepDirectory(dir);
    }
    if ( !noStart.empty() )
        GTEST_SKIP() << "the start was not tried: " << noStart;
}

// A removed current directory cannot be read: every action that reads it
// reports that once, as the toolkit's wxGetCwd() does, and then uses the
// empty text. The line then names the root's pulsor.exe, which must not be
// started in place of the missing one.
TEST_F(CommandsTest, ARemovedCurrentDirectoryIsReportedOnceAndStartsNothing)
{
    ASSERT_TRUE(wxMkdir("gone"));
    ASSERT_TRUE(wxSetWorkingDirectory("gone"));
    if ( !wxRmdir(m_dir.Path() + wxFILE_SEP_PATH + "gone") )
    {
        const unsigned long error = wxSysErrorCode();
        ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
        const wxString refused = wxString::Format("the current directory (error %lu: %s)", error,
                                                  wxSysErrorMsgStr(error));
        // Windows keeps a directory that a process has entered from being removed.
        if ( SystemMayRefuseSetUp )
            GTEST_SKIP() << "the system refuses to remove " << refused;
        FAIL() << "cannot remove " << refused;
    }
    const wxString sysError = wxString::Format(" (error %d: %s)", ENOENT, wxSysErrorMsgStr(ENOENT));
    const wxString unreadable = "Failed to get the working directory" + sysError;

    // "+" composes the line twice, once in the number field's handler.
    {
        SCOPED_TRACE("+");
        m_log->Clear();
        Click(Frm::ID_INC);
        EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), "\"/pulsor.exe\" 2");
        EXPECT_EQ(m_log->Errors(), std::vector<wxString>{unreadable});
        Pump();
    }
    {
        SCOPED_TRACE("a window built here");
        m_log->Clear();
        std::unique_ptr<Frm> other(new Frm(nullptr));
        auto* help = dynamic_cast<wxHyperlinkCtrl*>(other->FindWindow(Frm::ID_WEBSITE));
        ASSERT_TRUE(help);
        EXPECT_EQ(help->GetURL(), "/readme.html");
        EXPECT_EQ(m_log->Errors(), std::vector<wxString>{unreadable});
        other.reset();
        Pump();
    }
    {
        SCOPED_TRACE("Test");
        m_log->Clear();
        Text(Frm::ID_COMMAND1)->SetValue("x");
        // The store's message comes between the composition and the start.
        wxString message;
        wxTEST_DIALOG(Click(Frm::ID_TEST), ExpectMessageRunningPending(message));

        EXPECT_EQ(message, CreateMessage);
        const wxString line = Text(Frm::ID_COPYPASTE)->GetValue();
        EXPECT_EQ(line, "\"/pulsor.exe\" 2");
        EXPECT_EQ(m_log->Errors(),
                  (std::vector<wxString>{unreadable,
                                         "Execution of command '" + line + "' failed" + sysError}));
    }
}

// A current directory that the system refuses to read for a reason other
// than its length is reported once, as a removed one is, and reads as the
// empty text. Past 4,095 bytes Linux leaves the reading to the C library,
// which walks up through ".." and lists each folder on the way: a folder
// that may not be listed stops it with EACCES. Here that is the topmost
// folder of the walk, so the buffer first grows through ERANGE.
//
// A POSIX matter only: Windows keeps the current directory's path and lists
// no folder to read it.
#ifdef __UNIX__
TEST_F(CommandsTest, AnUnreadableFolderAboveALongCurrentDirectoryIsReportedOnce)
{
    GiveToUnprivilegedUser(m_dir.Path());
    // Root may list any folder, so the user of the test is one whom the
    // permission bits bind.
    RunUnprivileged([this] {
        wxString dir;
        ASSERT_EQ(EnterDeepDirectory(4200, dir), wxString());
        const wxCharBuffer top = m_dir.Path().fn_str();
        ASSERT_EQ(chmod(top, 0311), 0);
        m_log->Clear();

        // A read that went on doubling its buffer past this error would take
        // every byte it could get; a limit on the address space ends it soon.
        struct rlimit previous;
        ASSERT_EQ(getrlimit(RLIMIT_AS, &previous), 0);
        struct rlimit limited = previous;
        limited.rlim_cur = std::min<rlim_t>(AddressSpaceBytes() + 256 * 1024 * 1024,
                                            previous.rlim_max);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        wxString read = "not read";
        try
        {
            read = CurrentDirectory();
        }
        catch ( const std::bad_alloc& )
        {
            ADD_FAILURE() << "reading the current directory ran out of memory";
        }
        setrlimit(RLIMIT_AS, &previous);
        ASSERT_EQ(chmod(top, 0700), 0);

        EXPECT_EQ(read, wxString());
        EXPECT_EQ(m_log->Errors(),
                  std::vector<wxString>{"Failed to get the working directory" +
                                        wxString::Format(" (error %d: %s)", EACCES,
                                                         wxSysErrorMsgStr(EACCES))});
        LeaveDeepDirectory(dir);
    });
}
#endif // __UNIX__

// A store that fails shows its message, and only once it has been dismissed
// does the program start, all the same.
TEST_F(CommandsTest, TestStartsOnlyAfterTheStoresMessage)
{
    WriteStandIn();
    ASSERT_TRUE(wxMkdir("commands1.ini"));
    Text(Frm::ID_COMMAND1)->SetValue("x");

    wxString message;
    size_t recordsWhileShown = 99;
    wxTEST_DIALOG(Click(Frm::ID_TEST), ExpectMessageWatchingStarts(message, recordsWhileShown));

    EXPECT_EQ(message, CreateMessage);
    EXPECT_EQ(recordsWhileShown, 0u);
    EXPECT_FALSE(PresetSaved);
    const std::vector<std::string> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "args:<1>\n");
}

TEST_F(CommandsTest, TwoTestsStartTwoProcesses)
{
    WriteStandIn();
    Text(Frm::ID_COMMAND1)->SetValue("x");

    Click(Frm::ID_TEST);
    ASSERT_EQ(WaitForRecords(1).size(), 1u);
    // The second test finds nothing to store: the file does not come back.
    ASSERT_TRUE(wxRemoveFile("commands1.ini"));
    Click(Frm::ID_TEST);

    const std::vector<std::string> records = WaitForRecords(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "args:<1>\n");
    EXPECT_EQ(records[1], "args:<1>\nx\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_FALSE(wxFileExists("commands1.ini"));
}

// ---------------------------------------------------------------------------
// Copying the command line

TEST_F(CommandsTest, CopyPutsTheFieldsTextOnTheClipboardAndChangesNothingElse)
{
    // Unsaved edits, which a copy must neither store nor mark saved.
    Text(Frm::ID_COMMAND2)->SetValue("pending");
    const std::vector<wxString> commands = Commands();
    const wxString number = Text(Frm::ID_PRESETNUM)->GetValue();
    const std::vector<wxString> entries = DirectoryEntries(m_dir.Path());

    for ( const wxString& text : {ExpectedLine("1"), wxString("edited \"line\" 2"), wxString()} )
    {
        SCOPED_TRACE(text.utf8_string());
        PutOnClipboard("something else");
        Text(Frm::ID_COPYPASTE)->SetValue(text);

        Click(Frm::ID_COPYBTN);

        EXPECT_EQ(ClipboardText(), text);
        EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), text);
        EXPECT_EQ(Commands(), commands);
        EXPECT_EQ(Text(Frm::ID_PRESETNUM)->GetValue(), number);
        EXPECT_FALSE(PresetSaved);
        EXPECT_EQ(DirectoryEntries(m_dir.Path()), entries);
    }
}

// ---------------------------------------------------------------------------
// Browsing for a command

TEST_F(CommandsTest, EachBrowseButtonFillsItsOwnFieldThroughTheDialog)
{
    const wxString dir = wxGetCwd();
    for ( int push = 0; push < 6; ++push )
    {
        SCOPED_TRACE(push + 1);
        const wxString path = MakeFile(wxString::Format("Program Files/Tool %d/run me.exe", push + 1));
        const std::vector<wxString> before = Commands();
        const wxString line = Text(Frm::ID_COPYPASTE)->GetValue();
        PresetSaved = true;

        const FileDialogSeen seen = Browse(BrowseIds[push], path);

        // Every dialog is new, with the same arguments.
        EXPECT_EQ(seen.message, "Choose a file to be executed");
        EXPECT_EQ(seen.directory, "c:\\Program Files\\");
        EXPECT_EQ(seen.wildcard, "Executable files (*.exe)|*.exe|ScreenSaver files (*.scr)|*.scr|"
                                 "Batch files (*.bat)|*.bat|All files (*.*)|*.*");
        EXPECT_EQ(seen.filterIndex, 0);
        EXPECT_EQ(seen.style, wxFD_OPEN);
#ifdef __WXGTK__
        // The GTK chooser names itself, whatever name it is given.
        EXPECT_EQ(seen.name, "filedialog");
#else
        EXPECT_EQ(seen.name, FileDialogName);
#endif

        // The path, blanks and all, goes into this push's field only.
        std::vector<wxString> expected = before;
        expected[push] = path;
        EXPECT_EQ(Commands(), expected);
        EXPECT_FALSE(PresetSaved);
        EXPECT_EQ(Text(Frm::ID_PRESETNUM)->GetValue(), "1");
        EXPECT_EQ(Text(Frm::ID_COPYPASTE)->GetValue(), line);
        EXPECT_EQ(wxGetCwd(), dir);
    }
}

TEST_F(CommandsTest, BrowseCancelledKeepsFieldAndFlag)
{
    for ( const bool edited : {false, true} )
    {
        SCOPED_TRACE(edited ? "after an edit" : "just loaded");
        if ( edited )
            Text(Frm::ID_COMMAND4)->SetValue("kept");
        const std::vector<wxString> before = Commands();
        const bool saved = PresetSaved;
        ASSERT_EQ(saved, !edited);

        Browse(Frm::ID_BROWSE4, wxString());

        EXPECT_EQ(Commands(), before);
        EXPECT_EQ(PresetSaved, saved);
    }
}

TEST_F(CommandsTest, BrowseForTheSamePathStillMarksThePresetChanged)
{
    const wxString path = MakeFile("Program Files/Tool/tool.exe");
    Browse(Frm::ID_BROWSE1, path);
    Frame()->StoreCurrentPreset();
    ASSERT_TRUE(PresetSaved);
    ASSERT_TRUE(wxRemoveFile("commands1.ini"));

    Browse(Frm::ID_BROWSE1, path);

    EXPECT_EQ(Text(Frm::ID_COMMAND1)->GetValue(), path);
    EXPECT_FALSE(PresetSaved);
    Frame()->StoreCurrentPreset();
    EXPECT_EQ(ReadFileBytes("commands1.ini"), path.ToStdString() + "\r\n\r\n\r\n\r\n\r\n\r\n");
}

} // anonymous namespace
