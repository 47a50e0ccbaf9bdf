// The configuration window: the preset-number field, "-" and "+", and loading, saving and showing presets.
#include "window/VarnokConfigurationFrm.h"

#include "presets/preset_store.h"
#include "window/frm_helpers.h"

#include <wx/textctrl.h>

void VarnokConfigurationFrm::StoreCurrentPreset() {}
void VarnokConfigurationFrm::StoreCurrentPresetAs(std::int32_t WXUNUSED(presetNumber)) {}
void VarnokConfigurationFrm::ShowCurrentPreset() {}
void VarnokConfigurationFrm::OnCommand1Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnCommand2Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnCommand3Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnCommand4Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnCommand5Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnCommand6Updated(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnDecPressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnIncPressed(wxCommandEvent& WXUNUSED(event)) {}
void VarnokConfigurationFrm::OnPresetnumUpdated(wxCommandEvent& WXUNUSED(event)) {}
