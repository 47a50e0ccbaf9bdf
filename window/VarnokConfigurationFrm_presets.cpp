// The configuration window: the preset-number field, "-" and "+", and loading, saving and showing presets.
#include "window/VarnokConfigurationFrm.h"

#include "presets/preset_store.h"
#include "window/frm_helpers.h"

#include <wx/textctrl.h>

#include <cstddef>

namespace
{

// The shown preset's six commands, in push order: command field k of the
// window goes with s_commands[k].
wxString* const s_commands[] = {&PresetCommand1, &PresetCommand2, &PresetCommand3,
                                &PresetCommand4, &PresetCommand5, &PresetCommand6};
constexpr std::size_t CommandCount = sizeof s_commands / sizeof s_commands[0];

// The buttons hold the number they write within these bounds ("-" only from
// below: a typed number above the upper bound steps down by one).
constexpr std::int32_t LowestStep = 0;
constexpr std::int32_t HighestStep = 65535;

// Copies the six command fields, in push order, into the six commands.
void TakeCommandFields(wxTextCtrl* const (&fields)[CommandCount])
{
    for ( std::size_t k = 0; k < CommandCount; ++k )
        *s_commands[k] = fields[k]->GetValue();
}

// Reads the preset-number field as a preset number: a whole decimal text
// within the signed 32-bit range, of 0 or more. A negative number names no
// preset (the store takes none), so it is refused like any other text.
bool ReadPresetNumber(const wxTextCtrl& field, std::int32_t& number)
{
    std::int32_t value = 0;
    if ( !ParsePresetNumber(field.GetValue(), value) || value < 0 )
        return false;
    number = value;
    return true;
}

// Saves the six commands, already taken from the fields, as preset n and
// marks them saved; a failure is shown and leaves PresetSaved false, so that
// the next store tries again.
void SaveCommandsAs(std::int32_t n)
{
    if ( SavePreset(n) )
        PresetSaved = true;
    else
        ShowVarnokMessage("Error Saving profile ..! Could not create data file ");
}

// The text that the buttons write into the preset-number field: plain
// decimal digits, whatever the typed text looked like.
wxString PresetNumberText(std::int32_t n)
{
    return wxString::Format("%ld", static_cast<long>(n));
}

std::int32_t StepUp(std::int32_t value)
{
    return value < HighestStep ? value + 1 : HighestStep;
}

std::int32_t StepDown(std::int32_t value)
{
    return value > LowestStep + 1 ? value - 1 : LowestStep;
}

// The road of "+" and "-": store the shown preset under the field's number,
// write the stepped number into the field, then show the new preset once
// more. Writing the field with SetValue() runs its text handler before the
// call returns, and that nested run switches to the new preset; the step
// relies on it. When the store fails (its message has been shown and the
// preset is still unsaved) nothing moves: the number and the unsaved edits
// stay, so the user can mend the cause and try again.
void StepPresetNumber(VarnokConfigurationFrm& frame, wxTextCtrl& field,
                      std::int32_t (*step)(std::int32_t))
{
    frame.StoreCurrentPreset();
    if ( !PresetSaved )
        return;

    // Between events the field holds a valid preset number; should it not,
    // the number it starts with is taken, as strtol reads it.
    const std::int32_t value = LeadingPresetNumber(field.GetValue());
    field.SetValue(PresetNumberText(step(value)));
    frame.ShowCurrentPreset();
}

} // anonymous namespace

void VarnokConfigurationFrm::StoreCurrentPreset()
{
    TakeCommandFields({m_command1, m_command2, m_command3, m_command4, m_command5, m_command6});

    std::int32_t number = 0;
    if ( !ReadPresetNumber(*m_Presetnum, number) )
    {
        ShowVarnokMessage("Error Saving profile ..! Could not convert profile number");
        return;
    }
    SaveCommandsAs(number);
}

void VarnokConfigurationFrm::StoreCurrentPresetAs(std::int32_t presetNumber)
{
    TakeCommandFields({m_command1, m_command2, m_command3, m_command4, m_command5, m_command6});
    SaveCommandsAs(presetNumber);
}

void VarnokConfigurationFrm::ShowCurrentPreset()
{
    // The command line follows the field's text even when that names no preset.
    ComposeCommandLine();

    std::int32_t number = 0;
    if ( !ReadPresetNumber(*m_Presetnum, number) )
    {
        ShowVarnokMessage("Error Loading profile ..! Could not convert profile number");
        return;
    }

    // A missing file loads as six empty commands, which are shown like any
    // others, so the answer is not looked at.
    LoadPreset(number);

    // Each SetValue() runs the field's text handler, which marks the preset
    // unsaved, also when the text did not change; the fields hold the loaded
    // preset once the loop is done, so it is marked saved after it.
    wxTextCtrl* const fields[] = {m_command1, m_command2, m_command3,
                                  m_command4, m_command5, m_command6};
    for ( std::size_t k = 0; k < CommandCount; ++k )
    {
        fields[k]->Clear();
        fields[k]->SetValue(*s_commands[k]);
    }
    PresetSaved = true;
}

// Any change of a command field, typed, pasted, browsed or filled in by
// ShowCurrentPreset(), leaves the shown preset needing a save.
void VarnokConfigurationFrm::OnCommand1Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }
void VarnokConfigurationFrm::OnCommand2Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }
void VarnokConfigurationFrm::OnCommand3Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }
void VarnokConfigurationFrm::OnCommand4Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }
void VarnokConfigurationFrm::OnCommand5Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }
void VarnokConfigurationFrm::OnCommand6Updated(wxCommandEvent& WXUNUSED(event)) { PresetSaved = false; }

void VarnokConfigurationFrm::OnDecPressed(wxCommandEvent& WXUNUSED(event))
{
    StepPresetNumber(*this, *m_Presetnum, StepDown);
}

void VarnokConfigurationFrm::OnIncPressed(wxCommandEvent& WXUNUSED(event))
{
    StepPresetNumber(*this, *m_Presetnum, StepUp);
}

// Runs after every change of the preset-number field's text: typed by the
// user, written by a button, or written here. The six command fields always
// belong to the shown preset, CurrentPresetNumber, so they are stored under
// that number, never under the one just typed.
void VarnokConfigurationFrm::OnPresetnumUpdated(wxCommandEvent& WXUNUSED(event))
{
    StoreCurrentPresetAs(CurrentPresetNumber);
    if ( !PresetSaved )
    {
        // The store failed and has said so. Switching now would throw the
        // unsaved edits away, so the shown preset stays: its number goes
        // back into the field with ChangeValue(), which raises no text event
        // and so does not run this handler again, and the command line
        // follows the field.
        m_Presetnum->ChangeValue(PresetNumberText(CurrentPresetNumber));
        ComposeCommandLine();
        return;
    }

    std::int32_t number = 0;
    const bool refused = !ReadPresetNumber(*m_Presetnum, number);
    if ( refused )
    {
        // SetValue() runs this handler once more, nested, before it returns:
        // that run accepts "0" and shows preset 0. The message comes after.
        m_Presetnum->SetValue("0");
        ShowVarnokMessage("Only positive numeric values allowed here!");
    }
    ShowCurrentPreset();

    // SetValue() left the caret before the "0", so the next digit typed
    // would land in front of it ("5" giving 50). With the whole text
    // selected the next key replaces the "0". The selection is made once
    // the box is gone: one made before does not survive the box.
    if ( refused )
        m_Presetnum->SelectAll();
}
