// The program's entry point; the tests link the application class without it.
#include "app/VarnokConfigurationFrmApp.h"

wxIMPLEMENT_APP(VarnokConfigurationFrmApp);
