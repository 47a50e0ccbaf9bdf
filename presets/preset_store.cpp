// The shown preset's variables, and loading and saving a preset's "commands" file.
#include "presets/preset_store.h"

#include "presets/file_replace.h"
#include "presets/preset_format.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef __UNIX__
    #include <errno.h>
    #include <fcntl.h>
    #include <stdio.h>
    #include <sys/resource.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif
#ifdef __LINUX__
    #include <sys/xattr.h>
#endif
#ifdef __WINDOWS__
    #include <fcntl.h>
    #include <io.h>
    #include <stdio.h>
    #include <wx/msw/wrapwin.h>
#endif

std::int32_t CurrentPresetNumber = 0;
bool PresetSaved = false;
wxString PresetCommand1;
wxString PresetCommand2;
wxString PresetCommand3;
wxString PresetCommand4;
wxString PresetCommand5;
wxString PresetCommand6;

namespace
{

// The six commands in line order.
wxString* const s_commands[PresetLineCount] = {&PresetCommand1, &PresetCommand2, &PresetCommand3,
                                               &PresetCommand4, &PresetCommand5, &PresetCommand6};

// Work area of NumberToText(): digits are written from index 30 downwards and
// index 31 is never written, so it holds the NUL that ends every answer.
char s_digits[32];

// How much of a preset file is read at a time; reading stops at the end of
// the sixth line, so a huge file is never read whole.
constexpr std::size_t ReadChunkSize = 4096;

// Room for the longest file name: "commands", ten digits, ".ini" and a NUL.
constexpr std::size_t PresetFileNameSize = 24;

// The file of preset n, a bare name that resolves against the current
// directory of the moment, as the bytes that the system opens. A load opens
// it as it stands, as a wxString name costs a conversion into the locale's
// bytes on every open; NumberToText's buffer is copied at once.
const char* PresetFileNameBytes(std::int32_t n, char (&name)[PresetFileNameSize])
{
    static const char prefix[] = "commands";
    static const char suffix[] = ".ini";
    const char* const digits = NumberToText(n);
    const std::size_t length = std::strlen(digits);
    std::memcpy(name, prefix, sizeof prefix - 1);
    std::memcpy(name + sizeof prefix - 1, digits, length);
    std::memcpy(name + sizeof prefix - 1 + length, suffix, sizeof suffix);
    return name;
}

// The same name as the toolkit's text, for the save; it is ASCII, so its
// bytes are the same.
wxString PresetFileName(std::int32_t n)
{
    char name[PresetFileNameSize];
    return wxString::FromAscii(PresetFileNameBytes(n, name));
}

// A preset file is read with the system's own calls, which take most of a
// load's time, straight into a chunk on the stack: a C stream would add the
// allocation of its buffer and a copy out of it.

// Opens a file for reading its bytes without waiting: a FIFO's open would
// wait for a writer. O_NOCTTY keeps a terminal that a preset names from
// becoming the program's controlling terminal. A descriptor, or -1.
int OpenWithoutWaiting(const char* name)
{
#ifdef __WINDOWS__
    return _open(name, _O_RDONLY | _O_BINARY);
#else
    return open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

// True when an open file is an ordinary file, whose reads end. POSIX opens a
// directory, a FIFO or a device for reading too; on Windows a name can lead
// to a device or a pipe through a link, while a directory never opens.
bool IsOrdinaryFile(int fd)
{
#ifdef __WINDOWS__
    return ::GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
#else
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
#endif
}

// Closes an open file; false when the close reports a failure, which may
// have lost written data.
bool CloseFile(int fd)
{
#ifdef __WINDOWS__
    return _close(fd) == 0;
#else
    return close(fd) == 0;
#endif
}

// OpenForReading() opens a preset's file for reading: a descriptor, or -1
// when it cannot be read. Only an ordinary file is read; anything else
// bearing the name (a directory, a FIFO that would wait for data, a device
// such as /dev/zero that never ends) counts as a file that cannot be opened.
// A regular file ignores the O_NONBLOCK that its open was given.
int OpenForReading(const char* name)
{
    const int fd = OpenWithoutWaiting(name);
    if ( fd != -1 && !IsOrdinaryFile(fd) )
    {
        CloseFile(fd);
        return -1;
    }
    return fd;
}

// Reads up to size bytes of an open file: how many it read, 0 at the end of
// the file or on a read error. A read that a signal cuts off before it has
// read anything is made again (POSIX only: Windows reads are not cut off).
std::size_t ReadBytes(int fd, char* data, std::size_t size)
{
#ifdef __WINDOWS__
    const int got = _read(fd, data, static_cast<unsigned>(size));
#else
    ssize_t got;
    do
    {
        got = read(fd, data, size);
    } while ( got == -1 && errno == EINTR );
#endif
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Pushes what was written down to the disk before the file is closed (and,
// for a temporary file, before it replaces the old one), so that a crash
// right after the save cannot leave an empty preset file behind.
bool SyncToDisk(int fd)
{
#if defined(__UNIX__)
    return fsync(fd) == 0;
#elif defined(__WINDOWS__)
    return _commit(fd) == 0;
#else
    wxUnusedVar(fd);
    return true;
#endif
}

// Writes the whole content to a stream and pushes it to the disk.
bool WriteContent(wxFFile& file, const std::string& content)
{
    return file.Write(content.data(), content.size()) == content.size() && file.Flush() &&
           SyncToDisk(fileno(file.fp()));
}

// Writes all of data into an open file from the given offset on. A POSIX
// write that a signal cuts off before it has written anything is made again.
bool WriteAllAt(int fd, std::uint64_t offset, const std::string& data)
{
#ifdef __WINDOWS__
    if ( _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) == -1 )
        return false;
#endif
    std::size_t done = 0;
    while ( done < data.size() )
    {
#ifdef __WINDOWS__
        const int wrote = _write(fd, data.data() + done, static_cast<unsigned>(data.size() - done));
#else
        const ssize_t wrote = pwrite(fd, data.data() + done, data.size() - done,
                                     static_cast<off_t>(offset + done));
        if ( wrote == -1 && errno == EINTR )
            continue;
#endif
        if ( wrote <= 0 )
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The length of an open file in bytes; false when it cannot be told.
bool GetFileLength(int fd, std::uint64_t& length)
{
#ifdef __WINDOWS__
    const __int64 got = _filelengthi64(fd);
    if ( got < 0 )
        return false;
    length = static_cast<std::uint64_t>(got);
#else
    struct stat info;
    if ( fstat(fd, &info) != 0 )
        return false;
    length = static_cast<std::uint64_t>(info.st_size);
#endif
    return true;
}

// Cuts an open file, or lets it grow, to the given length.
bool SetFileLength(int fd, std::uint64_t length)
{
#ifdef __WINDOWS__
    return _chsize_s(fd, static_cast<__int64>(length)) == 0;
#else
    int result;
    do
    {
        result = ftruncate(fd, static_cast<off_t>(length));
    } while ( result == -1 && errno == EINTR );
    return result == 0;
#endif
}

// True when a file of the given length may be written at all: a POSIX
// process may be held to a smaller one (ulimit -f), which only a write, not
// setting room aside, would meet.
bool WithinFileSizeLimit(std::uint64_t length)
{
#ifdef __UNIX__
    rlimit limit;
    if ( getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         length > limit.rlim_cur )
    {
        errno = EFBIG;
        return false;
    }
#else
    wxUnusedVar(length);
#endif
    return true;
}

// Asks the file system to set the disk's room for the first length bytes of
// an open file aside, leaving its length and content as they are. False,
// with the system's error, when it has no room or sets none aside.
bool SetRoomAside(int fd, std::uint64_t length, unsigned long& error)
{
#if defined(__WINDOWS__)
    // The allocation size is raised only for a longer content: a size below
    // the file's length cuts the file or is refused, and the blocks that the
    // file holds already are written over in place.
    std::uint64_t current;
    if ( GetFileLength(fd, current) && current >= length )
        return true;
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if ( ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)),
                                      FileAllocationInfo, &allocation, sizeof allocation) )
        return true;
#elif defined(__LINUX__)
    int result;
    do
    {
        result = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
    } while ( result == -1 && errno == EINTR );
    if ( result == 0 )
        return true;
#else
    wxUnusedVar(fd);
    wxUnusedVar(length);
    errno = EOPNOTSUPP;
#endif
    error = LastSystemError();
    return false;
}

// Makes sure that the disk has room for the first length bytes of an open
// file before any of its bytes is written over, so that a save without room
// ends with the file as it was: a plain write would run out of room part of
// the way and leave the file mangled. False when there is no room, or the
// length lies past the process's file-size limit.
//
// Where the file system sets no room aside (Wine, some network file
// systems), the file is made long enough with zero bytes past its end, which
// takes the room for real, and is cut back to its old length should that
// fail. The zeros come after the old last line and end no line's text, so
// the file reads the same meanwhile.
bool ReserveRoom(int fd, std::uint64_t length)
{
    if ( !WithinFileSizeLimit(length) )
        return false;
    unsigned long error = 0;
    if ( SetRoomAside(fd, length, error) )
        return true;
    if ( IsOutOfRoom(error) )
        return false;

    std::uint64_t current;
    if ( !GetFileLength(fd, current) )
        return false;
    if ( current >= length )
        return true;
    if ( WriteAllAt(fd, current, std::string(length - current, '\0')) )
        return true;
    SetFileLength(fd, current);
    return false;
}

// The file whose content a save replaces, as a path that always names its
// folder with the system's own separator (the explicit "." keeps the
// temporary file beside it: a prefix without a directory would put it in the
// system's temporary directory; and Wine's ReplaceFileW finds the folder of
// the file only at a backslash).
// For a symbolic link this is the file at the end of the chain of links, so
// that the link stays a link and its target gets the new content; a link to
// a file that does not exist names the file to create, just as opening the
// link for writing creates it. False when the chain cannot be followed (too
// many links, a target that is no file name here) or when it ends at
// something that exists and is not an ordinary file (a FIFO, a device, a
// socket), which a save must neither write into nor replace with a file.
bool FileToReplace(const wxString& name, wxString& target)
{
    target = wxString(".") + wxFILE_SEP_PATH + name;
#ifdef __UNIX__
    // As many links as the system itself follows in one path.
    constexpr int MaxLinks = 40;
    for ( int links = 0; links < MaxLinks; ++links )
    {
        const wxCharBuffer path = target.fn_str();
        struct stat info;
        if ( lstat(path, &info) != 0 )
            return true;
        if ( !S_ISLNK(info.st_mode) )
            return S_ISREG(info.st_mode);

        std::vector<char> text(static_cast<std::size_t>(info.st_size) + 2);
        const ssize_t got = readlink(path, text.data(), text.size());
        if ( got <= 0 || static_cast<std::size_t>(got) >= text.size() )
            return false;
        wxString next(text.data(), *wxConvFileName, static_cast<std::size_t>(got));
        if ( next.empty() )
            return false;

        // A relative link counts from the folder that holds the link; the
        // path so far always names that folder.
        if ( next[0] != '/' )
            next = target.BeforeLast('/') + "/" + next;
        target = next;
    }
    return false;
#else
    return true;
#endif
}

// The temporary file is made private (0600); give it the rights the file it
// replaces had, or those of any new file (0666 less the umask).
bool CopyPermissions(const wxString& target, wxFFile& tmp)
{
#ifdef __UNIX__
    mode_t mode;
    struct stat old;
    if ( stat(target.fn_str(), &old) == 0 )
    {
        mode = old.st_mode & 07777;
    }
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return fchmod(fileno(tmp.fp()), mode) == 0;
#else
    wxUnusedVar(target);
    wxUnusedVar(tmp);
    return true;
#endif
}

#ifdef __UNIX__
// True when the file has an access control list of its own, beyond what its
// mode bits say. A new file would not get it: the other users and groups
// that it names would lose their access, and the group bits would take the
// list's mask. A list that only mirrors the mode bits is not stored, and
// other extended attributes, such as a security label that every file has,
// do not matter here.
bool HasOwnAccessList(const wxString& name)
{
#ifdef __LINUX__
    return getxattr(name.fn_str(), "system.posix_acl_access", nullptr, 0) >= 0;
#else
    wxUnusedVar(name);
    return false;
#endif
}
#endif

// True when the temporary file can take the place of the old file without
// changing what the file is: the old file has no other hard link (the other
// names would keep the old content), no access control list of its own, and
// the new file would get its owner and group (a file of another user, or
// shared through its group, would become ours). Always true for a file that
// does not exist yet. On Windows only the links matter: ReplaceFileW keeps
// the old file's security and attributes by itself.
bool ReplaceKeepsIdentity(const wxString& target, wxFFile& tmp)
{
#if defined(__UNIX__)
    struct stat old;
    if ( stat(target.fn_str(), &old) != 0 )
        return errno == ENOENT;
    struct stat made;
    if ( fstat(fileno(tmp.fp()), &made) != 0 )
        return false;
    // No name left (another program's save has just put its own file in its
    // place) is no second name either: the file that now bears the name is
    // replaced like any other.
    return old.st_nlink <= 1 && old.st_uid == made.st_uid && old.st_gid == made.st_gid &&
           !HasOwnAccessList(target);
#elif defined(__WINDOWS__)
    wxUnusedVar(tmp);
    // Asking for the attributes alone opens a file that another program
    // holds open, whatever sharing it allows.
    const HANDLE file = ::CreateFileW(target.wc_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if ( file == INVALID_HANDLE_VALUE )
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    BY_HANDLE_FILE_INFORMATION info;
    const bool single = ::GetFileInformationByHandle(file, &info) && info.nNumberOfLinks <= 1;
    ::CloseHandle(file);
    return single;
#else
    wxUnusedVar(target);
    wxUnusedVar(tmp);
    return true;
#endif
}

// Makes a new, empty and private file beside target, named after it, open
// for writing. False when it cannot be made, with error set to the system's
// reason. Not wxFileName::CreateTempFileName(), which loses that reason on
// the way.
bool CreateFileBeside(const wxString& target, wxString& tmpName, wxFFile& tmp,
                      unsigned long& error)
{
#ifdef __WINDOWS__
    // GetTempFileNameW makes the file, named from the first letters of the
    // target's name, in the target's folder.
    wxString dir, name;
    wxFileName::SplitPath(target, &dir, &name, nullptr);
    wchar_t path[MAX_PATH + 1];
    if ( !::GetTempFileNameW(dir.wc_str(), name.wc_str(), 0, path) )
    {
        error = LastSystemError();
        return false;
    }
    FILE* const fp = _wfopen(path, L"r+b");
    if ( !fp )
    {
        error = LastSystemError();
        ::DeleteFileW(path);
        return false;
    }
    tmpName = path;
#else
    wxCharBuffer path = (target + "XXXXXX").fn_str();
    const int fd = mkstemp(path.data());
    if ( fd == -1 )
    {
        error = LastSystemError();
        return false;
    }
    FILE* const fp = fdopen(fd, "r+b");
    if ( !fp )
    {
        error = LastSystemError();
        close(fd);
        unlink(path);
        return false;
    }
    tmpName = wxString(path, *wxConvFileName);
#endif
    tmp.Attach(fp, tmpName);
    return true;
}

// Writes the content to a temporary file beside the target and renames it over
// the target once it is complete, so that a save that fails part of the way
// (a full disk) leaves the old file as it was. Removes the temporary file
// whenever it does not take the target's place, unless it holds the only
// copy of the new content. Whatever stops the replace tells, by its error,
// whether the disk is out of room or the file may still be written in place.
ReplaceOutcome ReplaceFileWith(const wxString& target, const std::string& content)
{
    wxFFile tmp;
    wxString tmpName;
    unsigned long error = 0;
    if ( !CreateFileBeside(target, tmpName, tmp, error) )
        return OutcomeOfError(error);

    ReplaceOutcome outcome = ReplaceOutcome::Refused;
    if ( ReplaceKeepsIdentity(target, tmp) )
    {
        bool written = CopyPermissions(target, tmp) && WriteContent(tmp, content);
        if ( !written )
            error = LastSystemError();
        if ( !CloseStream(tmp) && written )
        {
            written = false;
            error = LastSystemError();
        }
        outcome = written ? RenameOver(tmpName, target) : OutcomeOfError(error);
    }
    CloseStream(tmp);
    if ( outcome != ReplaceOutcome::Replaced && outcome != ReplaceOutcome::Stranded )
        wxRemoveFile(tmpName);
    return outcome;
}

// Opens an existing ordinary file for writing, as it is: nothing is cut yet.
// Never creates a file, and refuses anything else bearing the name. A
// descriptor, or -1.
int OpenExistingForWriting(const wxString& name)
{
#ifdef __WINDOWS__
    const int fd = _wopen(name.wc_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if ( fd != -1 && !IsOrdinaryFile(fd) )
    {
        CloseFile(fd);
        return -1;
    }
    return fd;
#else
    // No O_CREAT, which fopen("wb") would add: where fs.protected_regular is
    // set, the system refuses an O_CREAT open of another user's file in a
    // sticky folder such as /tmp even though the file exists and is writable.
    //
    // The save has made sure that the name leads to an ordinary file, but it
    // may have been swapped since. O_NONBLOCK keeps the open of a FIFO from
    // waiting for a reader (without one it fails with ENXIO), and what did
    // open is checked once open. The flag is cleared again before writing,
    // so that no write comes back short for want of room.
    const int fd = open(name.fn_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if ( fd < 0 )
        return -1;
    const int flags = fcntl(fd, F_GETFL);
    if ( !IsOrdinaryFile(fd) || flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 )
    {
        close(fd);
        return -1;
    }
    return fd;
#endif
}

// Writes the content over the existing file's, so that the file keeps its
// owner, group, rights and links. The room for the content is made sure of
// first, then the content is written over the old one from the start and
// the file is cut to the new length last: a disk without room leaves the
// file as it was.
bool WriteInPlace(const wxString& name, const std::string& content)
{
    const int fd = OpenExistingForWriting(name);
    if ( fd == -1 )
        return false;
    const bool written = ReserveRoom(fd, content.size()) && WriteAllAt(fd, 0, content) &&
                         SetFileLength(fd, content.size()) && SyncToDisk(fd);
    return CloseFile(fd) && written;
}

} // anonymous namespace

const char* NumberToText(std::int32_t n)
{
    if ( n < 0 )
        return "";
    if ( n == 0 )
        return "0";

    int i = 30;
    do
    {
        s_digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
        --i;
    } while ( n != 0 && i != 0 );
    return s_digits + i + 1;
}

bool LoadPreset(std::int32_t n)
{
    if ( n < 0 )
        return false;

    char name[PresetFileNameSize];
    const int fd = OpenForReading(PresetFileNameBytes(n, name));

    for ( wxString* command : s_commands )
        command->clear();
    CurrentPresetNumber = n;
    if ( fd == -1 )
    {
        PresetSaved = true;
        return false;
    }

    // Only a read that answers nothing ends the data: an ordinary file may
    // hand out fewer bytes than asked before its end (the kernel's own files
    // do, and network and user-space file systems may). A read error ends
    // the data just as the end of the file does. A file of six lines needs
    // no read past them, as the reader is done once it has them.
    PresetLineReader reader;
    char chunk[ReadChunkSize];
    while ( !reader.IsDone() )
    {
        const std::size_t got = ReadBytes(fd, chunk, sizeof chunk);
        if ( got == 0 )
            reader.Finish();
        else
            reader.Feed(chunk, got);
    }
    CloseFile(fd);

    const std::vector<std::string>& lines = reader.GetLines();
    for ( std::size_t k = 0; k < lines.size(); ++k )
        *s_commands[k] = DecodePresetLine(lines[k]);
    return true;
}

bool SavePreset(std::int32_t n)
{
    if ( n < 0 )
        return false;
    if ( PresetSaved )
        return true;

    bool allEmpty = true;
    for ( const wxString* command : s_commands )
        allEmpty = allEmpty && command->empty();
    if ( allEmpty )
    {
        PresetSaved = true;
        return true;
    }

    // Every command is encoded before anything touches the disk.
    std::string content;
    for ( const wxString* command : s_commands )
    {
        std::string line;
        if ( !EncodePresetLine(*command, line) )
            return false;
        content += line;
        content += "\r\n";
    }

    // Replacing the file by a rename would succeed where opening it for
    // writing fails, so refuse explicitly what that open would refuse: a
    // directory of the same name and a read-only file.
    wxLogNull noLog;
    const wxString name = PresetFileName(n);
    if ( wxDirExists(name) || (wxFileExists(name) && !wxIsWritable(name)) )
        return false;

    // The file is replaced whole where that changes nothing but its content.
    // Where the replace is refused (the folder does not allow it, another
    // file system is mounted over the file's name) or it would change what
    // the file is (its owner, group, access list or hard links), the existing
    // file is written in place instead; a new file is only ever made by the
    // replace. Only a disk that is out of room ends the save there: written
    // in place, the file would meet the same end.
    wxString target;
    if ( !FileToReplace(name, target) )
        return false;
    const ReplaceOutcome outcome = ReplaceFileWith(target, content);
    const bool saved = outcome == ReplaceOutcome::Replaced ||
                       (outcome == ReplaceOutcome::Refused && wxFileExists(name) &&
                        WriteInPlace(name, content));
    if ( !saved )
        return false;

    CurrentPresetNumber = n;
    return true;
}
