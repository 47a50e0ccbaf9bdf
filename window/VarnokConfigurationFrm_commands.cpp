// The configuration window: Browse, the composed command line, copy, test and close.
#include "window/VarnokConfigurationFrm.h"

#include "presets/preset_store.h"
#include "window/frm_helpers.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#ifndef __WINDOWS__
    #include <vector>

    #include <errno.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace
{

/// The companion program that the composed command line starts.
const char* const PulsorName = "pulsor.exe";

/// The question asked when a close would throw away edits that could not be saved.
const char* const CloseAnywayQuestion =
    "The preset could not be saved. Close anyway and lose the unsaved changes?";

/// What the open-file dialog of the Browse buttons shows and offers.
const char* const BrowseMessage = "Choose a file to be executed";
const char* const BrowseDirectory = "c:\\Program Files\\";
const char* const BrowseWildcard =
    "Executable files (*.exe)|*.exe|"
    "ScreenSaver files (*.scr)|*.scr|"
    "Batch files (*.bat)|*.bat|"
    "All files (*.*)|*.*";

/// The command line that starts pulsor.exe of the current directory with the
/// preset-number field's text as it stands: the quoted program, one blank,
/// then the text, with nothing escaped.
wxString PulsorCommandLine(const wxString& presetText)
{
    return "\"" + InCurrentDirectory(PulsorName) + "\" " + presetText;
}

/// Lets the user pick a program for one command field; a path chosen with OK
/// replaces the field's whole text.
void BrowseInto(VarnokConfigurationFrm& frame, wxTextCtrl* field)
{
    const wxString path = frame.ChooseExecutable();
    if ( path.empty() )
        return;

    // SetValue, not ChangeValue: the field's text event runs its handler
    // before SetValue returns, which marks the preset unsaved once more.
    field->SetValue(path);
}

#ifdef __WINDOWS__

/// Starts a command line composed by PulsorCommandLine() without waiting for
/// it; the toolkit logs a start that fails.
void StartCommandLine(const wxString& commandLine)
{
    wxExecute(commandLine, wxEXEC_ASYNC);
}

#else // !__WINDOWS__

bool IsArgumentBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

/// Splits the part of a command line after the program's name into arguments
/// as the C runtime of a Windows program does: blanks and tabs outside double
/// quotes separate arguments; a double quote opens or closes a quoted run;
/// inside a quoted run two double quotes give one literal quote; 2n
/// backslashes before a double quote give n backslashes and leave the quote
/// its meaning, 2n+1 give n backslashes and a literal quote; any other
/// backslash is kept as it is.
std::vector<wxString> SplitArguments(const wxString& text)
{
    std::vector<wxString> arguments;
    const size_t length = text.length();
    size_t pos = 0;
    for ( ;; )
    {
        while ( pos < length && IsArgumentBlank(text[pos]) )
            ++pos;
        if ( pos == length )
            break;

        wxString argument;
        bool quoted = false;
        while ( pos < length && (quoted || !IsArgumentBlank(text[pos])) )
        {
            const wxUniChar c = text[pos];
            if ( c == '\\' )
            {
                size_t backslashes = 0;
                while ( pos < length && text[pos] == '\\' )
                {
                    ++backslashes;
                    ++pos;
                }
                if ( pos < length && text[pos] == '"' )
                {
                    argument.append(backslashes / 2, '\\');
                    if ( backslashes % 2 == 1 )
                    {
                        argument += '"';
                        ++pos;
                    }
                    // With an even count the quote is handled as any other.
                }
                else
                {
                    argument.append(backslashes, '\\');
                }
            }
            else if ( c == '"' )
            {
                if ( quoted && pos + 1 < length && text[pos + 1] == '"' )
                {
                    argument += '"';
                    pos += 2;
                }
                else
                {
                    quoted = !quoted;
                    ++pos;
                }
            }
            else
            {
                argument += c;
                ++pos;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

/// 0 when the program can be started, else the error that starting it would
/// meet, as execve() reports it.
int ProgramStartError(const wxString& program)
{
    struct stat info;
    if ( stat(program.fn_str(), &info) != 0 )
        return errno;
    if ( S_ISDIR(info.st_mode) )
        return EACCES;
    if ( access(program.fn_str(), X_OK) != 0 )
        return errno;
    return 0;
}

/// Starts a command line composed by PulsorCommandLine() without waiting for
/// it, as Windows would start it.
///
/// The toolkit here splits a command line by shell rules of its own (a
/// backslash escapes, quotes nest differently), which would garble both the
/// directory's name and the preset text. So the program is taken as the
/// composed line names it, unparsed, and only the text after it is split,
/// into the arguments the Windows program would see.
///
/// The toolkit's asynchronous start answers a process id even when the
/// program cannot run, and only the child learns why. So the program is
/// checked first, and a failure is logged as the toolkit logs it on Windows:
/// at error level, with the system's error appended, shown at the next idle
/// time by the log target.
void StartCommandLine(const wxString& commandLine)
{
    const wxString program = InCurrentDirectory(PulsorName);
    wxString presetText;
    wxCHECK_RET(commandLine.StartsWith("\"" + program + "\" ", &presetText),
                "the command line does not start the companion program");

    // A current directory that has been removed reads as empty text, and the
    // program's path would then name the root's pulsor.exe: refuse that
    // rather than start a program from another directory.
    const bool cwdGone = CurrentDirectory().empty();
    const int error = cwdGone ? ENOENT : ProgramStartError(program);
    if ( error != 0 )
    {
        // The toolkit's own wording, so that its translation applies too.
        wxLogSysError(error, _("Execution of command '%s' failed"), commandLine);
        return;
    }

    const std::vector<wxString> arguments = SplitArguments(presetText);

    // The buffers keep each argument's wide text alive until the start.
    std::vector<wxWCharBuffer> buffers;
    buffers.reserve(arguments.size() + 1);
    buffers.push_back(program.wc_str());
    for ( const wxString& argument : arguments )
        buffers.push_back(argument.wc_str());

    std::vector<const wchar_t*> argv;
    argv.reserve(buffers.size() + 1);
    for ( const wxWCharBuffer& buffer : buffers )
        argv.push_back(buffer.data());
    argv.push_back(nullptr);

    wxExecute(argv.data(), wxEXEC_ASYNC);
}

#endif // __WINDOWS__

} // anonymous namespace

void VarnokConfigurationFrm::ComposeCommandLine()
{
    // SetValue replaces whatever the field holds, an edit by the user
    // included; the field's text event has no handler in the window.
    m_copypaste->SetValue(PulsorCommandLine(m_Presetnum->GetValue()));
}

void VarnokConfigurationFrm::OnClose(wxCloseEvent& event)
{
    // Any message of the store comes while the window is still whole.
    StoreCurrentPreset();

    // A store that failed leaves the preset unsaved. Closing now would lose
    // those edits, so ask first whenever the close may still be refused; a
    // close that cannot be refused (the session ends) goes on regardless.
    if ( !PresetSaved && event.CanVeto() )
    {
        const int answer = wxMessageBox(CloseAnywayQuestion, VarnokCaption,
                                        wxYES_NO | wxICON_QUESTION);
        if ( answer != wxYES )
        {
            event.Veto();
            return;
        }
    }

    // The toolkit deletes the window once this handler has returned.
    Destroy();
}

void VarnokConfigurationFrm::OnCopyBtnPressed(wxCommandEvent& WXUNUSED(event))
{
    if ( !wxTheClipboard->Open() )
        return;

    // The clipboard owns the data object from here on. It is not flushed:
    // the text is offered for as long as the program runs.
    wxTheClipboard->SetData(new wxTextDataObject(m_copypaste->GetValue()));
    wxTheClipboard->Close();
}

void VarnokConfigurationFrm::OnTestPressed(wxCommandEvent& WXUNUSED(event))
{
    ComposeCommandLine();

    // The preset's file is written and closed before the program starts, so
    // it reads what the window shows. A failed store has shown its message;
    // the test goes on all the same.
    StoreCurrentPreset();

    StartCommandLine(m_copypaste->GetValue());
}

wxString VarnokConfigurationFrm::ChooseExecutable()
{
    // No wxFD_CHANGE_DIR: the preset files and the composed command line
    // rely on the current directory staying as it is.
    wxFileDialog dialog(this, BrowseMessage, BrowseDirectory, wxEmptyString,
                        BrowseWildcard, wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if ( dialog.ShowModal() != wxID_OK )
        return wxString();

    PresetSaved = false;
    return dialog.GetPath();
}

void VarnokConfigurationFrm::OnBrowse1Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command1);
}

void VarnokConfigurationFrm::OnBrowse2Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command2);
}

void VarnokConfigurationFrm::OnBrowse3Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command3);
}

void VarnokConfigurationFrm::OnBrowse4Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command4);
}

void VarnokConfigurationFrm::OnBrowse5Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command5);
}

void VarnokConfigurationFrm::OnBrowse6Pressed(wxCommandEvent& WXUNUSED(event))
{
    BrowseInto(*this, m_command6);
}
