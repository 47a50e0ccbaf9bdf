// The application object: starts the configuration window and ends the run.
#include "app/VarnokConfigurationFrmApp.h"

#include "window/VarnokConfigurationFrm.h"

bool VarnokConfigurationFrmApp::OnInit()
{
    // The base class's OnInit() is not called on purpose: it would parse the
    // command line, and the program takes no arguments and rejects none.
    VarnokConfigurationFrm* frame = new VarnokConfigurationFrm(nullptr);
    SetTopWindow(frame);
    frame->Show(true);
    frame->ShowCurrentPreset();
    return true;
}

int VarnokConfigurationFrmApp::OnExit()
{
    return 0;
}
