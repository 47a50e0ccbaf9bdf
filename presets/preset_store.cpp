// The shown preset's variables, and loading and saving a preset's "commands" file.
#include "presets/preset_store.h"

#include "presets/preset_format.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstring>
#include <string>

#ifdef __UNIX__
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif
#ifdef __WINDOWS__
    #include <fcntl.h>
    #include <io.h>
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

// The file of preset n, a bare name that resolves against the current
// directory of the moment. NumberToText's buffer is copied at once.
wxString PresetFileName(std::int32_t n)
{
    return wxString("commands") + wxString(NumberToText(n)) + wxString(".ini");
}

// Room for the longest file name: "commands", ten digits, ".ini" and a NUL.
constexpr std::size_t PresetFileNameSize = 24;

// PresetFileName() as the bytes that the system opens. A load builds the
// name this way, as a wxString name costs a conversion into the locale's
// bytes on every open; the name is ASCII, so the bytes are the same.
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

// A preset file is read with the system's own calls, which take most of a
// load's time: a C stream would make two more than a load needs, as it asks
// for the file's size when it sets up its buffer and reads once more past
// the end of a short file.
//
// OpenForReading() opens a file for reading its bytes: a descriptor, or -1
// when it cannot be read. Opening a directory for reading succeeds on POSIX, where only reading
// it fails, so a directory that bears the name is turned away here, as
// Windows turns it away when it is opened.
int OpenForReading(const char* name)
{
#ifdef __WINDOWS__
    return _open(name, _O_RDONLY | _O_BINARY);
#else
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if ( fd != -1 && (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) )
    {
        close(fd);
        return -1;
    }
    return fd;
#endif
}

// Reads up to size bytes of an open file: how many it read, 0 at the end of
// the file or on a read error.
std::size_t ReadBytes(int fd, char* data, std::size_t size)
{
#ifdef __WINDOWS__
    const int got = _read(fd, data, static_cast<unsigned>(size));
#else
    const ssize_t got = read(fd, data, size);
#endif
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void CloseFile(int fd)
{
#ifdef __WINDOWS__
    _close(fd);
#else
    close(fd);
#endif
}

// Pushes what was written to the temporary file down to the disk before it
// replaces the old file, so that a crash right after the rename cannot leave
// an empty preset file behind.
bool SyncToDisk(wxFFile& file)
{
    if ( !file.Flush() )
        return false;
#if defined(__UNIX__)
    return fsync(fileno(file.fp())) == 0;
#elif defined(__WINDOWS__)
    return _commit(_fileno(file.fp())) == 0;
#else
    return true;
#endif
}

#ifdef __UNIX__
// The temporary file is made private (0600); give it the rights the preset
// file had, or those of any new file (0666 less the umask) for a new preset.
bool CopyPermissions(const wxString& name, wxFFile& tmp)
{
    mode_t mode;
    wxStructStat old;
    if ( wxStat(name, &old) == 0 )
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
}
#endif

// Writes the lines to a temporary file beside the preset file and renames it
// over the preset file once it is complete, so that a save that fails part of
// the way (a full disk) leaves the old file as it was. Removes the temporary
// file on every failure.
bool ReplaceFileWith(const wxString& name, const std::string lines[PresetLineCount])
{
    // The explicit "./" keeps the temporary file in the current directory,
    // where renaming it over the preset file is atomic; a prefix without a
    // directory would put it in the system's temporary directory.
    wxFFile tmp;
    const wxString tmpName = wxFileName::CreateTempFileName("./" + name, &tmp);
    if ( tmpName.empty() )
        return false;

    bool ok = true;
#ifdef __UNIX__
    ok = CopyPermissions(name, tmp);
#endif
    static const char lineEnd[] = "\r\n";
    for ( std::size_t k = 0; ok && k < PresetLineCount; ++k )
    {
        ok = tmp.Write(lines[k].data(), lines[k].size()) == lines[k].size() &&
             tmp.Write(lineEnd, 2) == 2;
    }
    ok = ok && SyncToDisk(tmp);
    ok = tmp.Close() && ok;
    ok = ok && wxRenameFile(tmpName, name, true);
    if ( !ok )
        wxRemoveFile(tmpName);
    return ok;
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

    // A read that fills less than the chunk has reached the end of the file,
    // so no further read is made to learn that; a read error ends the data
    // just as the end of the file does.
    PresetLineReader reader;
    char chunk[ReadChunkSize];
    while ( !reader.IsDone() )
    {
        const std::size_t got = ReadBytes(fd, chunk, sizeof chunk);
        reader.Feed(chunk, got);
        if ( got < sizeof chunk )
            reader.Finish();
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
    std::string lines[PresetLineCount];
    for ( std::size_t k = 0; k < PresetLineCount; ++k )
    {
        if ( !EncodePresetLine(*s_commands[k], lines[k]) )
            return false;
    }

    // Replacing the file by a rename would succeed where opening it for
    // writing fails, so refuse explicitly what that open would refuse: a
    // directory of the same name and a read-only file.
    wxLogNull noLog;
    const wxString name = PresetFileName(n);
    if ( wxDirExists(name) || (wxFileExists(name) && !wxIsWritable(name)) )
        return false;
    if ( !ReplaceFileWith(name, lines) )
        return false;

    CurrentPresetNumber = n;
    return true;
}
