// The shown preset's variables, and loading and saving a preset's "commands" file.
#include "presets/preset_store.h"

#include "presets/preset_format.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>

#ifdef __UNIX__
    #include <sys/stat.h>
    #include <unistd.h>
#endif
#ifdef __WINDOWS__
    #include <io.h>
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

// The file of preset n, a bare name that resolves against the current
// directory of the moment. NumberToText's buffer is copied at once.
wxString PresetFileName(std::int32_t n)
{
    return wxString("commands") + wxString(NumberToText(n)) + wxString(".ini");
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

// Puts the complete temporary file in the place of the preset file, in one
// step that either happens whole or not at all.
bool MoveIntoPlace(const wxString& tmpName, const wxString& name)
{
#ifdef __WINDOWS__
    // Renaming onto an existing file fails here, and the toolkit's rename
    // then copies over the old file in place, which truncates it if the copy
    // fails part of the way. ReplaceFileW swaps the files instead and keeps
    // the old file's attributes and security; a new file is moved into place,
    // and the move reaches the disk before it returns.
    if ( wxFileExists(name) )
        return ::ReplaceFileW(name.wc_str(), tmpName.wc_str(), nullptr,
                              0, nullptr, nullptr) != 0;
    return ::MoveFileExW(tmpName.wc_str(), name.wc_str(), MOVEFILE_WRITE_THROUGH) != 0;
#else
    return wxRenameFile(tmpName, name, true);
#endif
}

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
    ok = ok && MoveIntoPlace(tmpName, name);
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

    // A missing file is an empty preset, not an error to report: keep the
    // toolkit from logging the failed open or a read error.
    wxLogNull noLog;
    const wxString name = PresetFileName(n);

    // Opening a directory for reading succeeds on POSIX, so a directory that
    // bears the file's name is turned away first, as Windows does.
    wxFFile file;
    const bool opened = !wxDirExists(name) && file.Open(name, "rb");

    for ( wxString* command : s_commands )
        command->clear();
    CurrentPresetNumber = n;
    if ( !opened )
    {
        PresetSaved = true;
        return false;
    }

    // A read error ends the data just as the end of the file does.
    PresetLineReader reader;
    char chunk[ReadChunkSize];
    while ( !reader.IsDone() )
    {
        const std::size_t got = file.Read(chunk, sizeof chunk);
        reader.Feed(chunk, got);
        if ( got < sizeof chunk )
            reader.Finish();
    }
    file.Close();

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
