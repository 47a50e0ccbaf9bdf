// Helpers that several files of the configuration window share.
#include "window/frm_helpers.h"

#include <wx/crt.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <limits>

const char* const VarnokCaption = "Varnok Configuration";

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

wxString InCurrentDirectory(const wxString& fileName)
{
#ifdef __WINDOWS__
    const char separator = '\\';
#else
    // A backslash names no folder here (and the toolkit's command-line
    // splitting would swallow it), so the platform's own separator joins.
    const char separator = '/';
#endif
    return wxGetCwd() + separator + fileName;
}
