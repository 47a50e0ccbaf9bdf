// Helpers that several files of the configuration window share.
#include "window/frm_helpers.h"

#include <wx/app.h>
#include <wx/crt.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <limits>

#include <vector>

#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>
#else
    #include <errno.h>
    #include <unistd.h>
#endif

const char* const VarnokCaption = "Varnok Configuration";
const char* const PulsorName = "pulsor.exe";

void ShowVarnokMessage(const wxString& message)
{
    // Style 0 asks for the toolkit's plain box: an information icon and one
    // OK button. The answer tells nothing, so it is not looked at.
    wxMessageBox(message, VarnokCaption, 0);
}

bool ParsePresetNumber(const wxString& text, std::int32_t& number)
{
    long value = 0;
    if ( !text.ToLong(&value, 10) )
        return false;
    if ( value < std::numeric_limits<std::int32_t>::min() ||
         value > std::numeric_limits<std::int32_t>::max() )
        return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

std::int32_t LeadingPresetNumber(const wxString& text)
{
    long value = wxStrtol(text.wc_str(), static_cast<wchar_t**>(nullptr), 10);
    if ( value < std::numeric_limits<std::int32_t>::min() )
        return std::numeric_limits<std::int32_t>::min();
    if ( value > std::numeric_limits<std::int32_t>::max() )
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

namespace
{

/// Set from a report of an unreadable current directory until the event
/// loop is next idle, when the log target shows what has been logged.
bool s_directoryReportWaiting = false;

/// Logs why the current directory cannot be read, once until the report has
/// been shown: a "+" composes the command line twice, and one report says it.
void ReportUnreadableDirectory(long error)
{
    if ( s_directoryReportWaiting )
        return;

    // The toolkit's wxGetCwd() logs a failure so, and its wording lets its
    // translation apply.
    wxLogSysError(error, _("Failed to get the working directory"));

    // Under wxLogNull nothing was shown, so nothing is held back either.
    if ( wxTheApp && wxLog::IsEnabled() )
    {
        s_directoryReportWaiting = true;
        wxTheApp->CallAfter([] { s_directoryReportWaiting = false; });
    }
}

} // anonymous namespace

#ifndef __WINDOWS__

int ReadCurrentDirectoryBytes(std::string& bytes)
{
    // getcwd() answers ERANGE while the buffer is too small; a path may be
    // longer than PATH_MAX when the directory was entered step by step.
    std::vector<char> buffer(1024);
    for ( ;; )
    {
        if ( getcwd(buffer.data(), buffer.size()) )
        {
            bytes.assign(buffer.data());
            return 0;
        }
        if ( errno != ERANGE )
        {
            bytes.clear();
            return errno;
        }
        buffer.resize(buffer.size() * 2);
    }
}

#endif // !__WINDOWS__

wxString CurrentDirectory()
{
#ifdef __WINDOWS__
    // The toolkit's wxGetCwd() reads through the C runtime's _wgetcwd(),
    // which reads into a buffer of MAX_PATH characters of its own: a longer
    // current directory, which the system accepts where long paths are
    // enabled (and always under Wine), is not read right (under Wine it
    // comes back as garbage). The system's own call answers the size it
    // needs when the buffer is too small, and that size may grow meanwhile,
    // should another thread enter a deeper directory.
    std::vector<wchar_t> buffer(MAX_PATH);
    for ( ;; )
    {
        const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if ( got == 0 )
        {
            ReportUnreadableDirectory(::GetLastError());
            return wxString();
        }
        if ( got < buffer.size() )
            return wxString(buffer.data(), got);
        buffer.resize(got);
    }
#else
    // The toolkit's wxGetCwd() reads into a buffer of 1,024 bytes and fails,
    // with a message of its own, for a longer path, although the system
    // accepts paths of 4,095 bytes (and deeper ones entered step by step).
    // The bytes are converted as the toolkit converts every file name, which
    // keeps a name that is not valid UTF-8 apart from every other name.
    std::string bytes;
    const int error = ReadCurrentDirectoryBytes(bytes);
    if ( error != 0 )
        ReportUnreadableDirectory(error);
    return wxString(bytes.c_str(), *wxConvFileName);
#endif
}

wxString InCurrentDirectory(const wxString& fileName)
{
#ifdef __WINDOWS__
    const char separator = '\\';
#else
    // A backslash names no folder here (and the toolkit's command-line
    // splitting would swallow it), so the platform's own separator joins.
    const char separator = '/';
#endif
    return CurrentDirectory() + separator + fileName;
}
