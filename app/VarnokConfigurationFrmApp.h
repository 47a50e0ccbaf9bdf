// The application object: starts the configuration window and ends the run.
#ifndef VARNOK_APP_VARNOKCONFIGURATIONFRMAPP_H
#define VARNOK_APP_VARNOKCONFIGURATIONFRMAPP_H

#include <wx/app.h>

/// The application: creates and shows the one window on preset 1.
class VarnokConfigurationFrmApp : public wxApp
{
public:
    /// Creates the window, makes it the top window, shows it and shows preset 1.
    bool OnInit() override;

    /// Nothing to clean up: answers 0.
    int OnExit() override;
};

wxDECLARE_APP(VarnokConfigurationFrmApp);

#endif // VARNOK_APP_VARNOKCONFIGURATIONFRMAPP_H
