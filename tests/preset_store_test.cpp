// Tests of the preset store: file names and bytes, loading, saving, failures that must change nothing.
#include "presets/file_replace.h"
#include "presets/preset_format.h"
#include "presets/preset_store.h"
#include "tests/gui_fixture.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>
#else
    #include <fcntl.h>
    #include <signal.h>
    #include <sys/mman.h>
    #include <sys/resource.h>
    #include <sys/sysmacros.h>
    #include <sys/wait.h>
    #include <unistd.h>
#endif
#ifdef __LINUX__
    #include <linux/fs.h>
    #include <sys/ioctl.h>
    #include <sys/mount.h>
    #include <sys/xattr.h>
#endif

namespace
{

using Commands = std::array<wxString, PresetLineCount>;

Commands StoredCommands()
{
    return {PresetCommand1, PresetCommand2, PresetCommand3,
            PresetCommand4, PresetCommand5, PresetCommand6};
}

void SetCommands(const Commands& commands)
{
    PresetCommand1 = commands[0];
    PresetCommand2 = commands[1];
    PresetCommand3 = commands[2];
    PresetCommand4 = commands[3];
    PresetCommand5 = commands[4];
    PresetCommand6 = commands[5];
}

wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Every entry of a directory with the bytes of its files ("<dir>" for a
// directory, "<other>" for anything else, such as a FIFO, which is never
// opened), to show that a refused save left no trace, not even a temporary
// file.
std::map<std::string, std::string> Snapshot(const wxString& dir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code error;
    for ( const fs::directory_entry& entry :
          fs::directory_iterator(fs::path(dir.utf8_string()), error) )
    {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_directory(error)      ? "<dir>"
                        : entry.is_regular_file(error) ? ReadFileBytes(entry.path().string())
                                                       : "<other>";
    }
    return entries;
}

// Makes every save of the given preset file fail part of the way, once the
// new text is written, for its lifetime.
class ScopedFailingSave
{
public:
#ifdef __WINDOWS__
    // Another program holds the file open and lets nobody delete it, so the
    // file cannot be replaced.
    explicit ScopedFailingSave(const wxString& name)
        : m_file(::CreateFileW(name.wc_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~ScopedFailingSave()
    {
        if ( IsSet() )
            ::CloseHandle(m_file);
    }
    bool IsSet() const { return m_file != INVALID_HANDLE_VALUE; }
#else
    // A soft limit of 64 bytes on a file's size, with SIGXFSZ ignored, makes
    // a longer write fail with EFBIG instead of ending the process.
    explicit ScopedFailingSave(const wxString&)
    {
        getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        rlimit limit = m_previousLimit;
        limit.rlim_cur = 64;
        m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
    }
    ~ScopedFailingSave()
    {
        setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        signal(SIGXFSZ, m_previousHandler);
    }
    bool IsSet() const { return m_limited; }
#endif
    ScopedFailingSave(const ScopedFailingSave&) = delete;
    ScopedFailingSave& operator=(const ScopedFailingSave&) = delete;

private:
#ifdef __WINDOWS__
    HANDLE m_file;
#else
    rlimit m_previousLimit;
    void (*m_previousHandler)(int);
    bool m_limited;
#endif
};

// Ends the test program with a message unless it is destroyed within the
// given time, so that a call that waits or loops for ever fails its test
// instead of hanging the tests.
class ScopedDeadline
{
public:
    ScopedDeadline(const char* what, std::chrono::seconds limit)
        : m_watch([this, what, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if ( !m_ended.wait_for(lock, limit, [this] { return m_done; }) )
              {
                  std::fprintf(stderr, "%s did not return within %d s\n", what,
                               static_cast<int>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~ScopedDeadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_watch.join();
    }
    ScopedDeadline(const ScopedDeadline&) = delete;
    ScopedDeadline& operator=(const ScopedDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;  // last, so that it starts once the rest is there
};

// How many files the process holds open: its descriptors, or its handles
// on Windows.
std::size_t OpenFileCount()
{
#ifdef __WINDOWS__
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return count;
#else
    std::size_t count = 0;
    std::error_code error;
    for ( std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
          it.increment(error) )
        ++count;
    return count;
#endif
}

// Sets the umask for its lifetime.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

#ifdef __UNIX__
// The access control list that a file has of its own, in hex, or "" for none.
std::string AccessListOf(const char* path)
{
#ifdef __LINUX__
    char list[1024];
    const ssize_t size = lgetxattr(path, "system.posix_acl_access", list, sizeof list);
    std::ostringstream hex;
    for ( ssize_t i = 0; i < size; ++i )
        hex << std::hex << (static_cast<unsigned>(list[i]) & 0xFF) << ' ';
    return hex.str();
#else
    wxUnusedVar(path);
    return "";
#endif
}

// Every entry below a folder by its path in the folder: what it is, its
// rights, owner, group and number of links, its access control list, a
// link's target (links are not followed) and a file's bytes; so that a save
// can be shown to change the bytes of a file and nothing else.
std::map<std::string, std::pair<std::string, std::string>> Describe(const wxString& dir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::pair<std::string, std::string>> entries;
    const fs::path root(dir.utf8_string());
    std::error_code error;
    for ( fs::recursive_directory_iterator it(root, error), end; !error && it != end;
          it.increment(error) )
    {
        struct stat info;
        if ( lstat(it->path().c_str(), &info) != 0 )
        {
            ADD_FAILURE() << "cannot look at " << it->path();
            continue;
        }
        std::ostringstream what;
        what << std::oct << info.st_mode << std::dec << " " << info.st_uid << ":" << info.st_gid
             << " links " << info.st_nlink << " acl " << AccessListOf(it->path().c_str());
        if ( S_ISLNK(info.st_mode) )
            what << " -> " << fs::read_symlink(it->path(), error).string();
        const std::string bytes = S_ISREG(info.st_mode) ? ReadFileBytes(it->path().string()) : "";
        entries[it->path().lexically_relative(root).string()] = {what.str(), bytes};
    }
    EXPECT_FALSE(error) << error.message();
    return entries;
}


mode_t PermissionsOf(const char* name)
{
    struct stat info;
    return stat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif // __UNIX__

#ifdef __UNIX__
// Maps the first page of a file into this process's memory at a fixed
// address for its lifetime, where the kernel's list of the process's
// mappings shows it.
class ScopedMapping
{
public:
    ScopedMapping(const std::string& name, std::uintptr_t address)
    {
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if ( fd == -1 )
            return;
        m_address = mmap(reinterpret_cast<void*>(address), Size, PROT_READ,
                         MAP_PRIVATE | MAP_FIXED_NOREPLACE, fd, 0);
        close(fd);
    }
    ~ScopedMapping()
    {
        if ( IsSet() )
            munmap(m_address, Size);
    }
    ScopedMapping(const ScopedMapping&) = delete;
    ScopedMapping& operator=(const ScopedMapping&) = delete;

    bool IsSet() const { return m_address != MAP_FAILED; }

private:
    static constexpr std::size_t Size = 4096;
    void* m_address = MAP_FAILED;
};
#endif // __UNIX__

// Makes a symbolic link named link that leads to target, which need not
// exist; answers why none was made, or an empty text. On Windows a symbolic
// link needs a privilege (or developer mode), and Wine answers success
// without making one.
std::string MakeSymbolicLink(const char* target, const char* link)
{
#ifdef __WINDOWS__
    const DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const wxString linkName(link);
    if ( !::CreateSymbolicLinkW(linkName.wc_str(), wxString(target).wc_str(), allowUnprivileged) )
        return "CreateSymbolicLinkW failed with error " + std::to_string(::GetLastError());
    // The link's own attributes, whether or not its target exists.
    const DWORD attributes = ::GetFileAttributesW(linkName.wc_str());
    if ( attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) )
        return "CreateSymbolicLinkW answered success but made no link";
    return std::string();
#else
    if ( symlink(target, link) != 0 )
        return std::string("symlink failed: ") + std::strerror(errno);
    return std::string();
#endif
}

// Gives an existing file a second name, a hard link; answers why none was
// made, or an empty text.
std::string MakeHardLink(const char* existing, const char* link)
{
#ifdef __WINDOWS__
    if ( !::CreateHardLinkW(wxString(link).wc_str(), wxString(existing).wc_str(), nullptr) )
        return "CreateHardLinkW failed with error " + std::to_string(::GetLastError());
#else
    if ( ::link(existing, link) != 0 )
        return std::string("link failed: ") + std::strerror(errno);
#endif
    return std::string();
}

#ifdef __WINDOWS__
// Why a preset's name cannot be made to lead to another file; empty when a
// link was made and reads as its target.
std::string WhyNoSymbolicLink()
{
    WriteFileBytes("probe-target", "probe");
    std::string why = MakeSymbolicLink("probe-target", "probe-link");
    if ( why.empty() && ReadFileBytes("probe-link") != "probe" )
        why = "the link made does not read as its target";
    std::error_code ignored;
    std::filesystem::remove("probe-link", ignored);
    std::filesystem::remove("probe-target", ignored);
    return why;
}
#endif // __WINDOWS__

// A preset file as a save of "new" and "6" as first and last commands
// writes it.
const char NewPresetBytes[] = "new\r\n\r\n\r\n\r\n\r\n6\r\n";

#ifdef __UNIX__
// A preset file as it was before a save of SaveScene, which writes
// NewPresetBytes; the old file is the longer, so that a write in place must
// cut it.
const char OldPresetBytes[] = "old commands, longer than the new\r\n\r\n\r\n\r\n\r\n\r\n";

// A file holding the old preset that the unprivileged user owns.
void MakeSaversFile(const char* name)
{
    WriteFileBytes(name, OldPresetBytes);
    GiveToUnprivilegedUser(name);
}

// A file holding the old preset with the given owner, group and rights.
void MakeFileOf(const char* name, uid_t owner, gid_t group, mode_t mode)
{
    WriteFileBytes(name, OldPresetBytes);
    ASSERT_EQ(chown(name, owner, group), 0) << name;
    ASSERT_EQ(chmod(name, mode), 0) << name;
}

// Owner and group of the files of a user other than the one who saves.
constexpr unsigned OtherId = UnprivilegedId - 1;

// A folder set up by prepare(), in which the unprivileged user saves preset 4.
struct SaveScene
{
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> written;  // the entries that get the new bytes
    // Takes back, as the tests' own user, what prepare() did that would keep
    // the folder from being removed (a mount, a flag); also after a failure.
    std::function<void()> undo = [] {};
};
#endif // __UNIX__

#ifdef __LINUX__
// Sets or clears a folder's immutable flag, which stops even root from adding
// or removing its entries; answers 0, or the system's reason why not (a file
// system without the flag answers ENOTTY or EOPNOTSUPP).
int SetImmutable(const char* path, bool immutable)
{
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if ( fd == -1 )
        return errno;
    int flags = 0;
    int error = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
    if ( error == 0 )
    {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        error = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
    }
    close(fd);
    return error;
}
#endif // __LINUX__

// What the system takes for a file's identity: its inode, or on Windows its
// file index; 0 when the file cannot be looked at.
unsigned long long FileIdOf(const wxString& name)
{
#ifdef __WINDOWS__
    const HANDLE file = ::CreateFileW(name.wc_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if ( file == INVALID_HANDLE_VALUE )
        return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const bool got = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    return got ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow
               : 0;
#else
    struct stat info;
    return stat(name.fn_str(), &info) == 0 ? info.st_ino : 0;
#endif
}

// True when a file made read-only in the current directory reads as one
// that cannot be written.
bool ReadOnlyHolds()
{
    WriteFileBytes("probe", "");
    const bool held = chmod("probe", 0444) == 0 && !wxIsWritable("probe");
    chmod("probe", 0666);
    wxRemoveFile("probe");
    return held;
}

// Each test runs in a fresh temporary current directory with the store's
// variables as at process start, and checks that the store logged nothing.
class PresetStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrentPresetNumber = 0;
        PresetSaved = false;
        SetCommands({});
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        GiveToUnprivilegedUser(m_dir.Path());
    }

    void TearDown() override
    {
        ExpectNothingLogged();
        wxLog::SetActiveTarget(m_previousLog);
    }

    void ExpectNothingLogged()
    {
        for ( const RecordingLog::Record& record : m_log.Records() )
            ADD_FAILURE() << "the store logged: " << record.text.utf8_string();
        m_log.Clear();
    }

    // Runs body as a user whom permission bits bind (see RunUnprivileged()),
    // who owns the fixture's folder; the store must log nothing there either.
    void AsUnprivilegedUser(const std::function<void()>& body)
    {
        RunUnprivileged([&] {
            body();
            ExpectNothingLogged();
        });
    }

#ifdef __UNIX__
    // Each scene runs in a fresh current folder that the unprivileged user owns:
    // prepare() sets it up as the tests' own user, the save runs as the
    // unprivileged user and must succeed, and afterwards the entries named by
    // the scene hold the new bytes and nothing else in the folder has changed,
    // no entry's owner, group, rights or links, and no file has been added.
    void ExpectSaveChangesOnlyTheContent(const SaveScene& scene)
    {
        SCOPED_TRACE(scene.what);
        ScopedTempCwd folder;
        GiveToUnprivilegedUser(folder.Path());
        scene.prepare();
        struct Undo
        {
            const SaveScene& scene;
            ~Undo() { scene.undo(); }
        } undo{scene};
        auto expected = Describe(folder.Path());
        for ( const std::string& name : scene.written )
            expected[name].second = NewPresetBytes;

        AsUnprivilegedUser([] {
            SetCommands({"new", "", "", "", "", "6"});
            PresetSaved = false;
            CurrentPresetNumber = 1;
            EXPECT_TRUE(SavePreset(4));
            EXPECT_EQ(CurrentPresetNumber, 4);
        });
        EXPECT_EQ(Describe(folder.Path()), expected);
    }
#endif // __UNIX__

    // Types a preset and saves it as preset n after prepare() has set the
    // scene; the save must answer false and leave the variables and the
    // directory exactly as they were.
    void ExpectSaveRefused(const char* what, std::int32_t n, const std::function<void()>& prepare)
    {
        SCOPED_TRACE(what);
        const Commands typed = {"one", "", "three", "", "", "six"};
        SetCommands(typed);
        PresetSaved = false;
        CurrentPresetNumber = 1;
        prepare();
        const auto before = Snapshot(m_dir.Path());

        EXPECT_FALSE(SavePreset(n));
        EXPECT_FALSE(PresetSaved);
        EXPECT_EQ(CurrentPresetNumber, 1);
        EXPECT_EQ(StoredCommands(), typed);
        EXPECT_EQ(Snapshot(m_dir.Path()), before);
    }

    ScopedTempCwd m_dir;
    RecordingLog m_log;
    wxLog* m_previousLog = nullptr;
};

TEST(PresetNumberText, IsDecimalWithoutSignOrLeadingZeros)
{
    // A long number first, so that a shorter one after it must not show its
    // leftover digits; negative numbers are outside the domain.
    const struct
    {
        std::int32_t n;
        const char* text;
    } cases[] = {
        {2147483647, "2147483647"}, {7, "7"}, {10, "10"}, {0, "0"},
        {65535, "65535"}, {-1, ""}, {INT32_MIN, ""},
    };
    for ( const auto& c : cases )
        EXPECT_STREQ(NumberToText(c.n), c.text) << "n = " << c.n;
}

TEST_F(PresetStoreTest, SaveWritesExactlySixCrLfLines)
{
    const struct
    {
        std::int32_t n;
        Commands commands;
        const char* name;
        std::string bytes;
    } cases[] = {
        {12, {"a", "b", "c", "d", "e", "f"}, "commands12.ini", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"},
        {0, {"", "", "", "", "", "six"}, "commands0.ini", "\r\n\r\n\r\n\r\n\r\nsix\r\n"},
        // Blanks are kept; a NUL ends the command's text.
        {2147483647, {"  x  ", wxString("ab\0cd", 5), "", "", "", ""}, "commands2147483647.ini",
         "  x  \r\nab\r\n\r\n\r\n\r\n\r\n"},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.name);
        SetCommands(c.commands);
        PresetSaved = false;
        CurrentPresetNumber = 5;

        EXPECT_TRUE(SavePreset(c.n));
        EXPECT_EQ(CurrentPresetNumber, c.n);
        EXPECT_FALSE(PresetSaved) << "the caller sets the flag, not the store";
        EXPECT_EQ(Snapshot(m_dir.Path()), (std::map<std::string, std::string>{{c.name, c.bytes}}));
        std::filesystem::remove(c.name);
    }
}

TEST_F(PresetStoreTest, LoadReadsUpToSixLinesWhateverTheirEnds)
{
    const struct
    {
        const char* what;
        std::string bytes;
        Commands commands;
    } cases[] = {
        {"empty file", "", {}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"eight lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n", {"1", "2", "3", "4", "5", "6"}},
        {"five lines", "1\r\n2\r\n3\r\n4\r\n5\r\n", {"1", "2", "3", "4", "5", ""}},
        {"bare LF", "a\nb\r\nc\n", {"a", "b", "c"}},
        {"lone CR stays text", "a\rb\rc\r", {"a\rb\rc\r"}},
        {"CR before CR LF stays text", "a\r\r\nb", {"a\r", "b"}},
        {"Ctrl-Z ends the data", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"Ctrl-Z between CR and LF", "a\r\x1A\nb", {"a\r"}},
        {"NUL ends a line's text", std::string("a\0x\r\nb\0\r\n\0c", 12), {"a", "b", ""}},
        {"empty middle line", "a\r\n\r\nc\r\n", {"a", "", "c"}},
        {"CR LF across the border of two reads", std::string(4095, 'x') + "\r\nb",
         {wxString(wxUniChar('x'), 4095), "b"}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.what);
        WriteFileBytes("commands3.ini", c.bytes);
        SetCommands({"old", "old", "old", "old", "old", "old"});
        PresetSaved = false;
        CurrentPresetNumber = 0;

        EXPECT_TRUE(LoadPreset(3));
        EXPECT_EQ(StoredCommands(), c.commands);
        EXPECT_FALSE(PresetSaved) << "the caller sets the flag once it has shown the preset";
        EXPECT_EQ(CurrentPresetNumber, 3);

        // The file is read in chunks: one byte at a time must read the same,
        // a CR LF split across two chunks included.
        PresetLineReader reader;
        for ( const char byte : c.bytes )
            reader.Feed(&byte, 1);
        reader.Finish();
        Commands byByte;
        for ( std::size_t k = 0; k < reader.GetLines().size(); ++k )
            byByte[k] = DecodePresetLine(reader.GetLines()[k]);
        EXPECT_EQ(byByte, c.commands);
    }
}

TEST(PresetLineReader, TakesNoByteAfterTheSixthLineOrCtrlZ)
{
    const struct
    {
        std::string bytes;
        std::size_t used;
        std::size_t lines;
    } cases[] = {
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", 18, 6},
        {"1\n2\n3\n4\n5\n6\n", 12, 6},
        {"a\r\nb\x1A" "c\r\n", 5, 2},
        {"\x1A\r\n", 1, 0},
        {"1\r\n2\r\n", 6, 2},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.bytes);
        PresetLineReader reader;
        EXPECT_EQ(reader.Feed(c.bytes.data(), c.bytes.size()), c.used);
        reader.Finish();
        EXPECT_EQ(reader.GetLines().size(), c.lines);
        EXPECT_EQ(reader.Feed("more\r\n", 6), 0u);
        EXPECT_EQ(reader.GetLines().size(), c.lines);
    }
}

TEST_F(PresetStoreTest, LoadOfMissingOrUnopenableFileGivesAnEmptyPreset)
{
    const struct
    {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"no file", [] {}},
        {"a directory bears the name", [] { ASSERT_TRUE(std::filesystem::create_directory("commands5.ini")); }},
#ifdef __UNIX__
        // Windows has no right that stops only reading.
        {"unreadable file", [] {
             WriteFileBytes("commands5.ini", "secret\r\n");
             ASSERT_EQ(chmod("commands5.ini", 0200), 0);
         }},
        // Opening a FIFO for reading waits for a writer, and reading a
        // device without line ends never ends: neither is a preset's file.
        // (Windows reaches a device only through a link.)
        {"a FIFO", [] { ASSERT_EQ(mkfifo("commands5.ini", 0600), 0); }},
        {"a link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "commands5.ini"), 0); }},
#endif
    };
    AsUnprivilegedUser([&cases] {
        for ( const auto& c : cases )
        {
            SCOPED_TRACE(c.what);
            c.prepare();
            SetCommands({"old", "old", "old", "old", "old", "old"});
            PresetSaved = false;
            CurrentPresetNumber = 1;

            bool loaded;
            const std::size_t openBefore = OpenFileCount();
            {
                ScopedDeadline deadline("the load", std::chrono::seconds(10));
                loaded = LoadPreset(5);
            }
            EXPECT_EQ(OpenFileCount(), openBefore) << "the load left a file open";
            EXPECT_FALSE(loaded);
            EXPECT_EQ(StoredCommands(), Commands{});
            EXPECT_TRUE(PresetSaved);
            EXPECT_EQ(CurrentPresetNumber, 5);
            std::filesystem::remove_all("commands5.ini");
        }
    });
}

// The kernel hands out its list of a process's mappings only whole lines at
// a time, so a read of it ends short of what was asked long before its end.
// Two mappings of a file with a long path make the first read end after one
// line; a preset linked to the list must still load its first six lines.
TEST_F(PresetStoreTest, LoadReadsOnAfterAShortRead)
{
#ifdef __WINDOWS__
    const std::string why = WhyNoSymbolicLink();
    GTEST_SKIP() << "a preset cannot be linked to the kernel's list of mappings: "
                 << (why.empty() ? "it is Linux's" : why);
#else
    namespace fs = std::filesystem;
    fs::path mapped = "m";
    for ( int depth = 0; depth < 12; ++depth )
        mapped /= std::string(200, 'd');
    ASSERT_TRUE(fs::create_directories(mapped));
    mapped /= "mapped";
    WriteFileBytes(mapped.string(), std::string(4096, 'x'));
    // Far below the program and its libraries, so these lines come first.
    const ScopedMapping first(mapped.string(), 0x100000);
    const ScopedMapping second(mapped.string(), 0x110000);
    ASSERT_TRUE(first.IsSet() && second.IsSet()) << strerror(errno);
    ASSERT_EQ(symlink("/proc/self/maps", "commands7.ini"), 0);

    char chunk[4096];
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const ssize_t got = read(fd, chunk, sizeof chunk);
    close(fd);
    ASSERT_GT(got, 0);
    ASSERT_LT(got, static_cast<ssize_t>(sizeof chunk)) << "the first read was not short";
    ASSERT_LT(std::count(chunk, chunk + got, '\n'), 6) << "the first read held six lines";

    ASSERT_TRUE(LoadPreset(7));
    std::ifstream maps("/proc/self/maps");
    Commands expected;
    for ( wxString& command : expected )
    {
        std::string line;
        ASSERT_TRUE(std::getline(maps, line));
        command = wxString::FromUTF8(line);
    }
    EXPECT_EQ(StoredCommands(), expected);
#endif
}

TEST_F(PresetStoreTest, SaveWritesNothingWhileSavedOrAllEmpty)
{
    // The flag set: nothing is written, even for a preset without a file.
    SetCommands({"a", "b", "c", "d", "e", "f"});
    PresetSaved = true;
    EXPECT_TRUE(SavePreset(8));
    EXPECT_TRUE(Snapshot(m_dir.Path()).empty());
    EXPECT_EQ(CurrentPresetNumber, 0);

    // All six empty: the file keeps its old commands, which load again.
    WriteFileBytes("commands8.ini", "kept\r\n");
    SetCommands({});
    PresetSaved = false;
    EXPECT_TRUE(SavePreset(8));
    EXPECT_TRUE(SavePreset(9));
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 0);
    EXPECT_EQ(Snapshot(m_dir.Path()), (std::map<std::string, std::string>{{"commands8.ini", "kept\r\n"}}));
    EXPECT_TRUE(LoadPreset(8));
    EXPECT_EQ(PresetCommand1, "kept");
}

TEST_F(PresetStoreTest, NegativeNumbersAreRefusedAndChangeNothing)
{
    const Commands typed = {"a", "", "", "", "", "f"};
    for ( const std::int32_t n : {-1, -12, INT32_MIN} )
    {
        for ( const bool saved : {false, true} )
        {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", saved = " << saved);
            SetCommands(typed);
            PresetSaved = saved;
            CurrentPresetNumber = 4;

            EXPECT_FALSE(LoadPreset(n));
            EXPECT_FALSE(SavePreset(n));
            EXPECT_EQ(StoredCommands(), typed);
            EXPECT_EQ(PresetSaved, saved);
            EXPECT_EQ(CurrentPresetNumber, 4);
            EXPECT_TRUE(Snapshot(m_dir.Path()).empty());
        }
    }
}

TEST_F(PresetStoreTest, SaveThatCannotCreateTheFileChangesNothing)
{
    ExpectSaveRefused("a directory bears the name", 4, [] {
        ASSERT_TRUE(std::filesystem::create_directory("commands4.ini"));
    });
#ifdef __UNIX__
    // Symbolic links need a privilege on Windows, and there a process's
    // current directory cannot be removed.
    ExpectSaveRefused("a symbolic link to a directory", 5, [] {
        ASSERT_EQ(symlink("commands4.ini", "commands5.ini"), 0);
    });
    ExpectSaveRefused("a symbolic link into a missing folder", 6, [] {
        ASSERT_EQ(symlink("missing/real.ini", "commands6.ini"), 0);
    });
    ExpectSaveRefused("symbolic links in a loop", 7, [] {
        ASSERT_EQ(symlink("loop.ini", "commands7.ini"), 0);
        ASSERT_EQ(symlink("commands7.ini", "loop.ini"), 0);
    });

    // A preset's file is an ordinary file: a save neither writes into a FIFO
    // or a device nor puts a file in its place, named directly or through a
    // link.
    ExpectSaveRefused("a FIFO bears the name", 8, [] {
        ASSERT_EQ(mkfifo("commands8.ini", 0666), 0);
    });
    ExpectSaveRefused("a symbolic link to a FIFO", 9, [] {
        ASSERT_EQ(symlink("commands8.ini", "commands9.ini"), 0);
    });
    if ( RunningAsRoot() )
    {
        // A node of the null device in the test's own folder: should a save
        // replace it, no device of the system is harmed.
        ExpectSaveRefused("a character device bears the name", 10, [] {
            ASSERT_EQ(mknod("commands10.ini", S_IFCHR | 0666, makedev(1, 3)), 0);
        });
    }

    const wxString gone = m_dir.Path() + "/gone";
    ExpectSaveRefused("the current directory was removed", 4, [&gone] {
        ASSERT_TRUE(std::filesystem::create_directory(gone.utf8_string()));
        ASSERT_TRUE(wxSetWorkingDirectory(gone));
        ASSERT_TRUE(std::filesystem::remove(gone.utf8_string()));
    });
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
#endif
}

TEST_F(PresetStoreTest, SaveIntoReadOnlyPlacesChangesNothing)
{
    if ( RunningUnderWine() && !ReadOnlyHolds() )
        GTEST_SKIP() << "Wine running as root ignores the read-only attribute";

    AsUnprivilegedUser([this] {
        ExpectSaveRefused("read-only preset file", 4, [] {
            WriteFileBytes("commands4.ini", "old\r\n\r\n\r\n\r\n\r\n\r\n");
            ASSERT_EQ(chmod("commands4.ini", 0444), 0);
        });
        // On Windows the read-only attribute of a folder stops no new file,
        // and symbolic links need a privilege.
#ifdef __UNIX__
        ExpectSaveRefused("symbolic link to a read-only file", 4, [] {
            ASSERT_EQ(rename("commands4.ini", "real.ini"), 0);
            ASSERT_EQ(symlink("real.ini", "commands4.ini"), 0);
        });
        ASSERT_TRUE(std::filesystem::remove("commands4.ini"));
        ASSERT_TRUE(std::filesystem::remove("real.ini"));

        ExpectSaveRefused("new file in a read-only directory", 4, [] { ASSERT_EQ(chmod(".", 0555), 0); });
        ASSERT_EQ(chmod(".", 0700), 0);
#else
        ASSERT_EQ(chmod("commands4.ini", 0666), 0);
#endif
    });
}

// A save over an existing file puts a complete new file in its place in one
// step and never writes over the old one, which a failure part of the way
// would leave cut short.
TEST_F(PresetStoreTest, SaveReplacesAnExistingFileInOneStep)
{
    WriteFileBytes("commands3.ini", "old\r\n");
    const unsigned long long old = FileIdOf("commands3.ini");
    ASSERT_NE(old, 0u);
    SetCommands({"new", "", "", "", "", "6"});
    PresetSaved = false;

    ASSERT_TRUE(SavePreset(3));
    EXPECT_NE(FileIdOf("commands3.ini"), old) << "the old file was written over";
    EXPECT_EQ(Snapshot(m_dir.Path()), (std::map<std::string, std::string>{
                                          {"commands3.ini", "new\r\n\r\n\r\n\r\n\r\n6\r\n"}}));
}

// A file with a second name (a hard link) stays one file: both names get
// the new content, where a replace would leave the old one under the other.
TEST_F(PresetStoreTest, SaveOfAFileWithTwoNamesReachesBoth)
{
    WriteFileBytes("commands4.ini", "an older and longer preset\r\n\r\n\r\n\r\n\r\n\r\n");
    const std::string why = MakeHardLink("commands4.ini", "other.ini");
    if ( !why.empty() )
        GTEST_SKIP() << "no second name can be given to a file: " << why;
    SetCommands({"new", "", "", "", "", "6"});
    PresetSaved = false;

    ASSERT_TRUE(SavePreset(4));
    EXPECT_EQ(Snapshot(m_dir.Path()), (std::map<std::string, std::string>{
                                          {"commands4.ini", NewPresetBytes},
                                          {"other.ini", NewPresetBytes}}));
}

// A write of the new file that fails part of the way answers false, and the
// old file stays whole with no temporary file left.
TEST_F(PresetStoreTest, WriteThatFailsPartOfTheWayAnswersFalse)
{
    SetCommands({"old 1", "old 2", "", "", "", ""});
    PresetSaved = false;
    ASSERT_TRUE(SavePreset(2));
    const auto expected = Snapshot(m_dir.Path());

    // Longer than the size limit, so the write fails once the file is open.
    const wxString longCommand(wxUniChar('x'), 500);
    SetCommands({longCommand, longCommand, longCommand, "", "", ""});
    PresetSaved = false;
    CurrentPresetNumber = 9;
    bool saved;
    {
        ScopedFailingSave failing("commands2.ini");
        ASSERT_TRUE(failing.IsSet());
        saved = SavePreset(2);
    }

    EXPECT_FALSE(saved);
    EXPECT_FALSE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 9);
    EXPECT_EQ(Snapshot(m_dir.Path()), expected) << "file changed or temporary file left";
}

#ifdef __LINUX__
// A stream whose close fails is closed once all the same: fclose() frees it
// whatever it answers, so it must not stay marked open for a second close.
TEST(CloseStream, ClosesOnceEvenWhenTheCloseFails)
{
    cookie_io_functions_t io = {};
    io.write = [](void*, const char*, size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
    io.close = [](void* closes) -> int {
        ++*static_cast<int*>(closes);
        return -1;
    };
    int closes = 0;
    wxFFile file;
    file.Attach(fopencookie(&closes, "w", io), "failing");
    ASSERT_TRUE(file.IsOpened());
    ASSERT_EQ(fputs("data", file.fp()), 1);

    EXPECT_FALSE(CloseStream(file));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(file.IsOpened()) << "the freed stream would be closed again";
    if ( file.IsOpened() )
        file.Detach();
    EXPECT_TRUE(CloseStream(file)) << "a closed stream is not closed again";
    EXPECT_EQ(closes, 1);
}
#endif // __LINUX__

// A small file system of its own (64 KiB unless asked otherwise, at most 16
// files), in memory, mounted on a new folder for its lifetime. Only root can mount one. A Windows program
// cannot mount a file system at all, so under Wine the test asks the Unix
// system below Wine to mount one.
class ScopedSmallFileSystem
{
public:
    explicit ScopedSmallFileSystem(const wxString& dir, unsigned long long size = 64 * 1024)
        : m_size(size)
    {
        const std::string options = "size=" + std::to_string(size) + ",nr_inodes=16";
        wxLogNull noLog;
        wxMkdir(dir);
        // Absolute, so that it is found again from wherever the test stands.
        wxFileName absolute(dir);
        absolute.MakeAbsolute();
        m_dir = absolute.GetFullPath();
#if defined(__LINUX__)
        if ( !RunningAsRoot() )
            m_whyNot = "only root can mount a file system";
        else if ( mount("tmpfs", m_dir.fn_str(), "tmpfs", 0, options.c_str()) != 0 )
            m_whyNot = std::string("mount failed: ") + strerror(errno);
#elif defined(__WINDOWS__)
        m_unixDir = UnixName(m_dir);
        if ( m_unixDir.empty() )
            m_whyNot = "a Windows program can mount no file system (Wine's Unix side can)";
        else if ( !StartUnixProgram("bin\\mount -t tmpfs -o " + options + " tmpfs \"" +
                                    m_unixDir + "\"") ||
                  !WaitForSize(true) )
            m_whyNot = "no file system of " + std::to_string(size) + " bytes appeared at " +
                       m_unixDir.utf8_string() + " (mounting needs root)";
#else
        m_whyNot = "no way to mount a file system is known here";
#endif
    }

    ~ScopedSmallFileSystem()
    {
        if ( !m_whyNot.empty() )
            return;
        // The test may still stand inside, should a check have failed.
        if ( wxGetCwd().StartsWith(m_dir) )
            wxSetWorkingDirectory(wxFileName(m_dir).GetPath());
#if defined(__LINUX__)
        if ( umount2(m_dir.fn_str(), MNT_DETACH) != 0 )
            ADD_FAILURE() << "cannot unmount " << m_dir.utf8_string() << ": " << strerror(errno);
#elif defined(__WINDOWS__)
        if ( !StartUnixProgram("bin\\umount -l \"" + m_unixDir + "\"") || !WaitForSize(false) )
            ADD_FAILURE() << "cannot unmount " << m_unixDir.utf8_string();
#endif
    }
    ScopedSmallFileSystem(const ScopedSmallFileSystem&) = delete;
    ScopedSmallFileSystem& operator=(const ScopedSmallFileSystem&) = delete;

    /// Empty once mounted, otherwise why it could not be.
    const std::string& WhyNot() const { return m_whyNot; }

private:
#ifdef __WINDOWS__
    // The Unix name of a file under Wine, or an empty text on Windows.
    static wxString UnixName(const wxString& name)
    {
        using UnixNameFunction = char*(CDECL*)(LPCWSTR);
        // Through a pointer to a function without arguments, as the address
        // of an export has no type of its own.
        const auto unixName = reinterpret_cast<UnixNameFunction>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* const got = unixName ? unixName(name.wc_str()) : nullptr;
        if ( !got )
            return wxString();
        const wxString text = wxString::FromUTF8(got);
        ::HeapFree(::GetProcessHeap(), 0, got);
        return text;
    }

    // Starts a program of the Unix system, named from its root. Wine starts
    // it without a handle to wait on, so the caller watches for its effect.
    static bool StartUnixProgram(const wxString& commandLine)
    {
        std::wstring line = (RootDirectory + commandLine).ToStdWstring();
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if ( !::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process) )
            return false;
        if ( process.hProcess )
            ::CloseHandle(process.hProcess);
        if ( process.hThread )
            ::CloseHandle(process.hThread);
        return true;
    }

    // Waits a bounded while until the folder's file system is, or is no
    // longer, the small one.
    bool WaitForSize(bool mounted) const
    {
        for ( int round = 0; round < 500; ++round )
        {
            ULARGE_INTEGER available, total, free;
            const bool small = ::GetDiskFreeSpaceExW(m_dir.wc_str(), &available, &total, &free) &&
                               total.QuadPart == m_size;
            if ( small == mounted )
                return true;
            ::Sleep(20);
        }
        return false;
    }

    wxString m_unixDir;
#endif
    unsigned long long m_size;
    wxString m_dir;
    std::string m_whyNot;
};

// Fills the file system of the current folder: its space with one file,
// then, if asked, its free inodes with empty files.
void FillFileSystem(bool inodesToo)
{
    std::FILE* const filler = std::fopen("filler", "wb");
    ASSERT_TRUE(filler) << strerror(errno);
    static const char block[4096] = {};
    while ( std::fwrite(block, 1, sizeof block, filler) == sizeof block && std::fflush(filler) == 0 )
    {
    }
    const int error = errno;
    std::fclose(filler);
    ASSERT_EQ(error, ENOSPC) << strerror(error);
    for ( int i = 0; inodesToo; ++i )
    {
        std::FILE* const empty = std::fopen(("empty" + std::to_string(i)).c_str(), "wb");
        if ( !empty )
        {
            ASSERT_EQ(errno, ENOSPC) << strerror(errno);
            break;
        }
        std::fclose(empty);
    }
}

// On a full file system the new file can be made but not written, or not
// even made. Either way the save answers false and leaves the old file
// whole: written in place, it would be cut short where the space ran out.
TEST_F(PresetStoreTest, SaveOntoAFullFileSystemKeepsTheOldFile)
{
    for ( const bool inodesToo : {false, true} )
    {
        SCOPED_TRACE(inodesToo ? "no free space, no free inode" : "no free space");
        ScopedSmallFileSystem full("full");
        if ( !full.WhyNot().empty() )
            GTEST_SKIP() << "cannot mount a small file system here: " << full.WhyNot();
        ASSERT_TRUE(wxSetWorkingDirectory("full"));
        SetCommands({"old 1", "old 2", "", "", "", ""});
        PresetSaved = false;
        ASSERT_TRUE(SavePreset(1));
        const std::string oldBytes = ReadFileBytes("commands1.ini");
        FillFileSystem(inodesToo);
        const std::vector<wxString> entries = DirectoryEntries(".");

        SetCommands({wxString(wxUniChar('x'), 6000), "", "", "", "", "six"});
        PresetSaved = false;
        CurrentPresetNumber = 7;
        EXPECT_FALSE(SavePreset(1));
        EXPECT_FALSE(PresetSaved);
        EXPECT_EQ(CurrentPresetNumber, 7);
        EXPECT_EQ(ReadFileBytes("commands1.ini"), oldBytes);
        EXPECT_EQ(DirectoryEntries("."), entries) << "a temporary file was left";
        ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
    }
}

// A file written in place (it has a second name, or its folder takes no new
// file) gets the room for its new content before any of its bytes is written
// over. With no room on the disk, or past the file-size limit, the save
// answers false and every name of the file keeps its bytes; once there is
// room, the same save goes through.
TEST_F(PresetStoreTest, SaveInPlaceWithoutRoomLeavesTheFileAsItWas)
{
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> names;  // the names of the preset's file
    } roads[] = {
        {"second name", [] {
             const std::string why = MakeHardLink("commands1.ini", "other.ini");
             ASSERT_TRUE(why.empty()) << why;
         }, {"commands1.ini", "other.ini"}},
#ifdef __UNIX__
        // The save runs as the unprivileged user, whom the folder's rights bind.
        {"folder that takes no new file", [] {
             ASSERT_EQ(chmod(".", 0555), 0);
         }, {"commands1.ini"}},
#endif
    };
    enum Limit { FullDisk, SizeLimit };
#ifdef __UNIX__
    const Limit limits[] = {FullDisk, SizeLimit};
#else
    // A Windows process has no file-size limit.
    const Limit limits[] = {FullDisk};
#endif
    const std::string oldBytes = "old 1\r\nold 2\r\n\r\n\r\n\r\n\r\n";
    const std::string newBytes = std::string(6000, 'x') + "\r\n\r\n\r\n\r\n\r\nsix\r\n";
    // Saves the new preset, as the unprivileged user, and expects the answer.
    const auto expectSave = [this](bool saved) {
        AsUnprivilegedUser([saved] {
            SetCommands({wxString(wxUniChar('x'), 6000), "", "", "", "", "six"});
            PresetSaved = false;
            EXPECT_EQ(SavePreset(1), saved);
        });
    };

    std::string noMount;
    for ( const auto& road : roads )
    {
        for ( const Limit limit : limits )
        {
            SCOPED_TRACE(testing::Message() << road.what << (limit == FullDisk ? ", full disk" : ", size limit"));
            ScopedTempCwd folder;
            GiveToUnprivilegedUser(folder.Path());
            std::unique_ptr<ScopedSmallFileSystem> full;
            if ( limit == FullDisk )
            {
                full.reset(new ScopedSmallFileSystem("full"));
                if ( !full->WhyNot().empty() )
                {
                    noMount = full->WhyNot();
                    continue;
                }
                ASSERT_TRUE(wxSetWorkingDirectory("full"));
            }
            // The unprivileged user's file and folder.
            WriteFileBytes("commands1.ini", oldBytes);
            GiveToUnprivilegedUser("commands1.ini");
            GiveToUnprivilegedUser(".");
            road.prepare();
            if ( limit == FullDisk )
                FillFileSystem(false);
            auto expected = Snapshot(".");

            if ( limit == FullDisk )
            {
                expectSave(false);
            }
            else
            {
                ScopedFailingSave sizeLimit("commands1.ini");
                ASSERT_TRUE(sizeLimit.IsSet());
                expectSave(false);
            }
            EXPECT_EQ(Snapshot("."), expected) << "the file changed, or a file was left";

            // With room for it, the same save goes through.
            if ( limit == FullDisk )
            {
                ASSERT_TRUE(wxRemoveFile("filler"));
                expected.erase("filler");
            }
            expectSave(true);
            for ( const std::string& name : road.names )
                expected[name] = newBytes;
            EXPECT_EQ(Snapshot("."), expected);
#ifdef __UNIX__
            chmod(".", 0755);
#endif
            ASSERT_TRUE(wxSetWorkingDirectory(folder.Path()));
        }
    }
    if ( !noMount.empty() )
        GTEST_SKIP() << "the full-disk scenes did not run, no small file system can be mounted: "
                     << noMount;
}

#ifdef __UNIX__
// Two programs that save one preset at once each put a whole file in its
// place, so that a reader (such as pulsor.exe, started by the button) only
// ever finds the one or the other whole. A save that looks at the file just
// as the other program's save takes its name away finds no name left on it,
// which is no second name to keep: written in place instead, the file is
// torn for every reader until the write ends. (Windows starts no copy of a
// process, so two savers would have to be two programs there.)
TEST_F(PresetStoreTest, TwoProgramsSavingOnePresetLeaveItWholeForReaders)
{
    const std::string lines[] = {std::string(300, 'a'), std::string(5000, 'b')};
    std::string bytes[2];
    for ( int saver = 0; saver < 2; ++saver )
        for ( std::size_t k = 0; k < PresetLineCount; ++k )
            bytes[saver] += lines[saver] + "\r\n";
    // In memory, where a save waits for no disk, the two programs' saves
    // meet often enough to show within a second; elsewhere the test runs in
    // its folder all the same.
    std::unique_ptr<ScopedSmallFileSystem> memory;
    if ( RunningAsRoot() )
    {
        memory.reset(new ScopedSmallFileSystem("memory", 16 << 20));
        if ( memory->WhyNot().empty() )
        {
            ASSERT_TRUE(wxSetWorkingDirectory("memory"));
        }
    }
    WriteFileBytes("commands1.ini", bytes[0]);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    pid_t savers[2];
    for ( int saver = 0; saver < 2; ++saver )
    {
        savers[saver] = fork();
        ASSERT_NE(savers[saver], -1) << strerror(errno);
        if ( savers[saver] == 0 )
        {
            // _exit(): the child runs none of the parent's clean-up.
            const wxString line(lines[saver]);
            SetCommands({line, line, line, line, line, line});
            bool saved = true;
            while ( saved && std::chrono::steady_clock::now() < end )
            {
                PresetSaved = false;
                saved = SavePreset(1);
            }
            _exit(saved ? 0 : 1);
        }
    }

    std::size_t reads = 0, torn = 0;
    while ( std::chrono::steady_clock::now() < end )
    {
        const std::string read = ReadFileBytes("commands1.ini");
        ++reads;
        if ( read != bytes[0] && read != bytes[1] )
            ++torn;
    }
    for ( const pid_t saver : savers )
    {
        int status = 0;
        EXPECT_EQ(waitpid(saver, &status, 0), saver);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
}
#endif // __UNIX__

#ifdef __WINDOWS__
// ReplaceFileW may fail after it has taken the old file from its name; the
// new content, then only in the temporary file, ends up under the preset's
// name, or stays in the temporary file should even that fail. Wine's
// ReplaceFileW answers a file held open, a read-only one or a missing one
// with other errors (32, 5), never with these, so they are handed over.
TEST_F(PresetStoreTest, FailedReplaceNeverDeletesTheOnlyCopy)
{
    using Entries = std::map<std::string, std::string>;
    const std::string oldBytes = "old\r\n", newBytes = "new\r\n";
    const struct
    {
        const char* what;
        unsigned long error;
        Entries before;
        ReplaceOutcome outcome;
        Entries after;
    } cases[] = {
        {"old file gone", ERROR_UNABLE_TO_MOVE_REPLACEMENT, {{"tmp", newBytes}},
         ReplaceOutcome::Replaced, {{"commands1.ini", newBytes}}},
        {"old file under another name", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         {{"tmp", newBytes}, {"away", oldBytes}},
         ReplaceOutcome::Replaced, {{"commands1.ini", newBytes}, {"away", oldBytes}}},
        {"old file gone, and the move fails too", ERROR_UNABLE_TO_MOVE_REPLACEMENT,
         {{"tmp", newBytes}, {"commands1.ini", "<dir>"}},
         ReplaceOutcome::Stranded, {{"tmp", newBytes}, {"commands1.ini", "<dir>"}}},
        {"refused, nothing changed", ERROR_ACCESS_DENIED,
         {{"tmp", newBytes}, {"commands1.ini", oldBytes}},
         ReplaceOutcome::Refused, {{"tmp", newBytes}, {"commands1.ini", oldBytes}}},
        {"failed, nothing changed", ERROR_DISK_FULL,
         {{"tmp", newBytes}, {"commands1.ini", oldBytes}},
         ReplaceOutcome::Failed, {{"tmp", newBytes}, {"commands1.ini", oldBytes}}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.what);
        ScopedTempCwd folder;
        for ( const auto& entry : c.before )
        {
            if ( entry.second == "<dir>" )
                ASSERT_TRUE(std::filesystem::create_directory(entry.first));
            else
                WriteFileBytes(entry.first, entry.second);
        }
        EXPECT_EQ(AfterFailedReplace(c.error, ".\\tmp", ".\\commands1.ini"), c.outcome);
        EXPECT_EQ(Snapshot(folder.Path()), c.after);
    }
}
#endif // __WINDOWS__

TEST_F(PresetStoreTest, AnyTypedTextSurvivesSaveAndLoad)
{
    const Commands typed = {
        Utf8("C:\\Programme\\Grüße\\日本.exe"),
        Utf8("\"C:\\Tools\\🎹 launch.exe\" --mode=ünï"),
        "  blanks kept  ",
        "\"C:\\a b\\c.exe\" %1 & echo <ok> | more",
        Utf8("Ã© is not é"),
        "tab\there",
    };
    SetCommands(typed);
    ASSERT_TRUE(SavePreset(1));
    SetCommands({});
    ASSERT_TRUE(LoadPreset(1));
    EXPECT_EQ(StoredCommands(), typed);
    const std::string bytes = ReadFileBytes("commands1.ini");
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")),
              "C:\\Programme\\Gr\xC3\xBC\xC3\x9F" "e\\\xE6\x97\xA5\xE6\x9C\xAC.exe")
        << "written as UTF-8";
}

TEST_F(PresetStoreTest, WindowsFileThatIsNotUtf8ReadsAsWindows1252)
{
    // Line by line: a line of valid UTF-8 in the same file stays UTF-8.
    WriteFileBytes("commands1.ini",
                   "C:\\Caf\xE9\\run.exe\r\n"
                   "\x80 \x9F \x8A\x9A \x81\x8D\x8F\x90\x9D\r\n"
                   "Gr\xC3\xBC\xC3\x9F\r\n"
                   "\xC0\x80\r\n"               // overlong NUL
                   "\xED\xA0\x80\r\n"           // surrogate
                   "\xF4\x90\x80\x80\r\n");     // above U+10FFFF
    const Commands expected = {
        Utf8("C:\\Café\\run.exe"),
        Utf8("€ Ÿ Šš \u0081\u008D\u008F\u0090\u009D"),
        Utf8("Grüß"),
        Utf8("À€"),
        Utf8("í\u00A0€"),
        Utf8("ô\u0090€€"),
    };
    ASSERT_TRUE(LoadPreset(1));
    EXPECT_EQ(StoredCommands(), expected);

    // Saved again (now as UTF-8), every command comes back unchanged.
    PresetSaved = false;
    ASSERT_TRUE(SavePreset(1));
    SetCommands({});
    ASSERT_TRUE(LoadPreset(1));
    EXPECT_EQ(StoredCommands(), expected);
}

// A line is UTF-8 when all of its bytes are well-formed UTF-8: each range of
// lead bytes, and the first and last code point of each length, decode. Bytes
// that only look like UTF-8 (an overlong form, a stray trail byte, a
// sequence cut short) read as the Windows-1252 text such a file holds.
TEST(PresetLineDecoding, ReadsWellFormedUtf8AndAnythingElseAsWindows1252)
{
    const struct
    {
        const char* what;
        std::string bytes;
        wxString text;
    } cases[] = {
        {"two bytes, leads D0 to D7",
         "C:\\\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA\\\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.exe",
         Utf8("C:\\Пуск\\שלום.exe")},
        {"first and last of two bytes", "\xC2\x80 \xDF\xBF", Utf8("\u0080 \u07FF")},
        {"three bytes, leads E8 to ED", "\xED\x95\x9C\xEA\xB8\x80\\\xE8\xAA\x9E.exe",
         Utf8("한글\\語.exe")},
        {"first and last of three bytes, around the surrogates",
         "\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD", Utf8("\u0800 \uD7FF \uE000 \uFFFD")},
        {"first and last of four bytes", "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
         Utf8("\U00010000 \U0010FFFF")},

        {"lone trail byte", "\x80", Utf8("€")},
        {"overlong three bytes", "\xE0\x80\x80", Utf8("à€€")},
        {"last overlong three bytes", "\xE0\x9F\xBF", Utf8("àŸ¿")},
        {"overlong two bytes", "\xC1\xBF", Utf8("Á¿")},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", Utf8("ð\u008F¿¿")},
        {"lead byte above F4", "\xF5\x80\x80\x80", Utf8("õ€€€")},
        {"trail byte above BF", "\xC3\xC0", Utf8("ÃÀ")},
        {"sequence cut short", "\xE6\x97", Utf8("æ—")},
        {"stray byte after valid UTF-8", "Caf\xC3\xA9 \x80", Utf8("CafÃ© €")},
    };
    for ( const auto& c : cases )
        EXPECT_EQ(DecodePresetLine(c.bytes), c.text) << c.what;
}

TEST_F(PresetStoreTest, TextWithoutAByteFormIsRefused)
{
    // A lone surrogate has no UTF-8 form; writing something else would
    // change the command behind the user's back.
    std::string bytes = "untouched";
    EXPECT_FALSE(EncodePresetLine(wxString(wxUniChar(0xD800)), bytes));
    EXPECT_EQ(bytes, "untouched");

    SetCommands({"a", wxString(wxUniChar(0xD800)), "", "", "", ""});
    EXPECT_FALSE(SavePreset(1));
    EXPECT_TRUE(Snapshot(m_dir.Path()).empty());
}

TEST_F(PresetStoreTest, SavedFileIsAnOrdinaryFile)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "Windows files have no permission bits and no umask";
#else
    SetCommands({"a", "", "", "", "", ""});
    {
        ScopedUmask mask(022);
        PresetSaved = false;
        ASSERT_TRUE(SavePreset(1));
    }
    EXPECT_EQ(PermissionsOf("commands1.ini"), 0644u);
    {
        ScopedUmask mask(027);
        PresetSaved = false;
        ASSERT_TRUE(SavePreset(2));
    }
    EXPECT_EQ(PermissionsOf("commands2.ini"), 0640u);

    // An existing file keeps the rights it had.
    ASSERT_EQ(chmod("commands1.ini", 0604), 0);
    PresetSaved = false;
    ASSERT_TRUE(SavePreset(1));
    EXPECT_EQ(PermissionsOf("commands1.ini"), 0604u);
#endif
}

TEST_F(PresetStoreTest, SaveThroughLinksAccessListsAndLockedFoldersWritesOnlyTheContent)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "the store follows symbolic links and reads access lists and folder "
                    "rights in its POSIX layer only (a second hard link is tested on its own), "
                    "and only the POSIX layer can mount a file or flag a folder immutable";
#else
    static const std::string longName(251, 'n');
    std::vector<SaveScene> scenes = {
        {"symbolic link", [] {
             MakeSaversFile("real.ini");
             ASSERT_EQ(symlink("real.ini", "commands4.ini"), 0);
         }, {"real.ini"}},
        // The second link counts from its own folder, not the current one.
        {"chain of relative links through a folder", [] {
             ASSERT_TRUE(std::filesystem::create_directory("sub"));
             MakeSaversFile("real.ini");
             ASSERT_EQ(symlink("../real.ini", "sub/hop.ini"), 0);
             ASSERT_EQ(symlink("sub/hop.ini", "commands4.ini"), 0);
         }, {"real.ini"}},
        {"second hard link", [] {
             MakeSaversFile("commands4.ini");
             ASSERT_EQ(link("commands4.ini", "other.ini"), 0);
         }, {"commands4.ini", "other.ini"}},
        {"writable file in a folder that is not writable", [] {
             MakeSaversFile("commands4.ini");
             ASSERT_EQ(chmod(".", 0555), 0);
         }, {"commands4.ini"}},
#ifdef __LINUX__
        // A new file would lose the list's entry for the other user, and its
        // group bits would take the list's mask.
        {"file shared with another user through an access control list", [] {
             MakeSaversFile("commands4.ini");
             const std::string command = "setfacl -m u:" + std::to_string(OtherId) + ":rw commands4.ini";
             ASSERT_EQ(std::system(command.c_str()), 0) << "setfacl (Debian's package acl) is needed";
             ASSERT_NE(AccessListOf("commands4.ini"), "");
         }, {"commands4.ini"}},
#endif
        // Where the file cannot be replaced for other reasons than rights, it
        // is written in place all the same. Here a name of 251 bytes leaves
        // no room for the temporary name beside it (ENAMETOOLONG).
        {"link to a file with a 251-byte name", [] {
             MakeSaversFile(longName.c_str());
             ASSERT_EQ(symlink(longName.c_str(), "commands4.ini"), 0);
         }, {longName}},
    };
#ifdef __LINUX__
    // A file mounted over the name cannot be renamed over (EBUSY), and an
    // immutable folder refuses a new file even to root (EPERM).
    std::string noImmutable;
    if ( RunningAsRoot() )
    {
        scenes.push_back({"file mounted over its name", [] {
             MakeSaversFile("shared.ini");
             WriteFileBytes("commands4.ini", "");
             ASSERT_EQ(mount("shared.ini", "commands4.ini", nullptr, MS_BIND, nullptr), 0)
                 << strerror(errno);
         }, {"commands4.ini", "shared.ini"}, [] { umount2("commands4.ini", MNT_DETACH); }});

        // The probe: the flag set on a folder of the same file system.
        const int probe = SetImmutable(".", true);
        SetImmutable(".", false);
        if ( probe == 0 )
            scenes.push_back({"writable file in an immutable folder", [] {
                 MakeSaversFile("commands4.ini");
                 ASSERT_EQ(SetImmutable(".", true), 0);
             }, {"commands4.ini"}, [] { SetImmutable(".", false); }});
        else
            noImmutable = std::string("no folder can be made immutable here: ") + strerror(probe);
    }
#endif
    for ( const SaveScene& scene : scenes )
        ExpectSaveChangesOnlyTheContent(scene);
#ifdef __LINUX__
    if ( !noImmutable.empty() )
        GTEST_SKIP() << noImmutable;
#endif
#endif
}

TEST_F(PresetStoreTest, SaveKeepsTheOwnerAndGroupOfTheFile)
{
#ifdef __WINDOWS__
    GTEST_SKIP() << "Windows files have no POSIX owner and group";
#else
    if ( !RunningAsRoot() )
        GTEST_SKIP() << "only root can give files to other users";

    const SaveScene scenes[] = {
        {"another user's file that all may write", [] {
             MakeFileOf("commands4.ini", OtherId, OtherId, 0666);
         }, {"commands4.ini"}},
        {"another user's file shared through the saver's group", [] {
             MakeFileOf("commands4.ini", OtherId, UnprivilegedId, 0664);
         }, {"commands4.ini"}},
        {"the saver's file in another group", [] {
             MakeFileOf("commands4.ini", UnprivilegedId, OtherId, 0644);
         }, {"commands4.ini"}},
        {"another user's file in a sticky folder of root's", [] {
             ASSERT_EQ(chown(".", 0, 0), 0);
             ASSERT_EQ(chmod(".", 01777), 0);
             MakeFileOf("commands4.ini", OtherId, OtherId, 0666);
         }, {"commands4.ini"}},
    };
    for ( const SaveScene& scene : scenes )
        ExpectSaveChangesOnlyTheContent(scene);
#endif
}

TEST_F(PresetStoreTest, SaveThroughALinkToNoFileCreatesItsTarget)
{
    // As opening the link for writing would: the link stays, and the file it
    // names is made as any new preset file is.
    const std::string why = MakeSymbolicLink("made.ini", "commands4.ini");
    if ( !why.empty() )
    {
        if ( SystemMayRefuseSetUp )
            GTEST_SKIP() << "no symbolic link can be made: " << why;
        FAIL() << why;
    }
    SetCommands({"new", "", "", "", "", "6"});
    {
#ifdef __UNIX__
        ScopedUmask mask(022);
#endif
        ASSERT_TRUE(SavePreset(4));
    }
    EXPECT_EQ(std::filesystem::read_symlink("commands4.ini"), "made.ini");
    EXPECT_EQ(ReadFileBytes("made.ini"), NewPresetBytes);
#ifdef __UNIX__
    EXPECT_EQ(PermissionsOf("made.ini"), 0644u);
#endif
}

} // anonymous namespace
