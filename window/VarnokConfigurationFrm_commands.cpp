// The configuration window: Browse, the composed command line, copy, test and close.
#include "window/VarnokConfigurationFrm.h"

#include "presets/preset_store.h"
#include "window/frm_helpers.h"

#include <wx/textctrl.h>

void VarnokConfigurationFrm::ComposeCommandLine() {}
wxString VarnokConfigurationFrm::ChooseExecutable() { return wxString(); }
void VarnokConfigurationFrm::OnClose(wxCloseEvent& WXUNUSED(event)) { Destroy(); }
void VarnokConfigurationFrm::OnCopyBtnPressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnTestPressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse1Pressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse2Pressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse3Pressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse4Pressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse5Pressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnBrowse6Pressed(wxCommandEvent& WXUNUSED(event)) {}
