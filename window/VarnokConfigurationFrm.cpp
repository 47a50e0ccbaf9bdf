// The configuration window: construction, its 29 controls and its event table.
#include "window/VarnokConfigurationFrm.h"

#include "window/frm_settings.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// One row per control event and per window event, in the order in which the
// controls are created; the window's own rows come first, so its close and
// activation handlers replace the frame's inherited ones.
wxBEGIN_EVENT_TABLE(VarnokConfigurationFrm, wxFrame)
    EVT_CLOSE(                            VarnokConfigurationFrm::OnClose)
    EVT_ACTIVATE(                         VarnokConfigurationFrm::OnFrameActivate)
    EVT_BUTTON(ID_COPYBTN,                VarnokConfigurationFrm::OnCopyBtnPressed)
    EVT_BUTTON(ID_TEST,                   VarnokConfigurationFrm::OnTestPressed)
    EVT_BUTTON(ID_BROWSE6,                VarnokConfigurationFrm::OnBrowse6Pressed)
    EVT_BUTTON(ID_BROWSE5,                VarnokConfigurationFrm::OnBrowse5Pressed)
    EVT_BUTTON(ID_BROWSE4,                VarnokConfigurationFrm::OnBrowse4Pressed)
    EVT_BUTTON(ID_BROWSE3,                VarnokConfigurationFrm::OnBrowse3Pressed)
    EVT_BUTTON(ID_BROWSE2,                VarnokConfigurationFrm::OnBrowse2Pressed)
    EVT_TEXT(ID_COMMAND6,                 VarnokConfigurationFrm::OnCommand6Updated)
    EVT_TEXT(ID_COMMAND5,                 VarnokConfigurationFrm::OnCommand5Updated)
    EVT_TEXT(ID_COMMAND4,                 VarnokConfigurationFrm::OnCommand4Updated)
    EVT_TEXT(ID_COMMAND3,                 VarnokConfigurationFrm::OnCommand3Updated)
    EVT_TEXT(ID_COMMAND2,                 VarnokConfigurationFrm::OnCommand2Updated)
    EVT_BUTTON(ID_BROWSE1,                VarnokConfigurationFrm::OnBrowse1Pressed)
    EVT_TEXT(ID_COMMAND1,                 VarnokConfigurationFrm::OnCommand1Updated)
    EVT_BUTTON(ID_DEC,                    VarnokConfigurationFrm::OnDecPressed)
    EVT_BUTTON(ID_INC,                    VarnokConfigurationFrm::OnIncPressed)
    EVT_TEXT(ID_PRESETNUM,                VarnokConfigurationFrm::OnPresetnumUpdated)
wxEND_EVENT_TABLE()

VarnokConfigurationFrm::VarnokConfigurationFrm(wxWindow* parent, wxWindowID id,
                                               const wxString& title,
                                               const wxPoint& pos,
                                               const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    CreateControls();
}

VarnokConfigurationFrm::~VarnokConfigurationFrm()
{
}

void VarnokConfigurationFrm::CreateControls()
{
}

void VarnokConfigurationFrm::OnFrameActivate(wxActivateEvent& WXUNUSED(event))
{
    // Deliberately empty: this row shadows the frame's own activation
    // handling, so the window moves the keyboard focus nowhere by itself.
}
