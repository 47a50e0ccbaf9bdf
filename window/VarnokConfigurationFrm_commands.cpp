// The configuration window: Browse, the composed command line, copy, test and close.
#include "window/VarnokConfigurationFrm.h"

#include "presets/preset_store.h"
#include "window/command_start.h"
#include "window/frm_helpers.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace
{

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
    // "No" is the default: a user who dismisses the store's message with
    // Enter and presses Enter once more keeps the edits.
    if ( !PresetSaved && event.CanVeto() )
    {
        const int answer = wxMessageBox(CloseAnywayQuestion, VarnokCaption,
                                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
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
