// The application object: starts the configuration window and ends the run.
#include "app/VarnokConfigurationFrmApp.h"

#include "window/VarnokConfigurationFrm.h"

#ifdef __UNIX__
    #include <signal.h>
#endif

namespace
{

// A write past the limit on a file's size (ulimit -f) raises SIGXFSZ, which
// by default ends the program at once, its edits lost and a temporary file
// left behind. Ignored, the write fails with EFBIG instead, as on a full
// disk, and the store reports it. Windows has no such signal. A program that
// the window starts gets every signal back at its default.
void LetWritesFailPastTheFileSizeLimit()
{
#ifdef __UNIX__
    signal(SIGXFSZ, SIG_IGN);
#endif
}

} // anonymous namespace

bool VarnokConfigurationFrmApp::OnInit()
{
    LetWritesFailPastTheFileSizeLimit();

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
