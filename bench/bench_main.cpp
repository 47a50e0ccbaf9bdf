// Speed of the preset store and of a "+" switch in the real window, each beside a bare baseline.
//
// Every figure is the median time of one operation over many repetitions,
// printed next to the same work done the plainest way in the same run, so
// that the ratio, not the machine, tells whether the code is fast enough.
#include "app/VarnokConfigurationFrmApp.h"
#include "presets/preset_store.h"
#include "window/VarnokConfigurationFrm.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef __WINDOWS__
    #include <io.h>
#else
    #include <unistd.h>
#endif

wxIMPLEMENT_APP_NO_MAIN(VarnokConfigurationFrmApp);

namespace
{

const int StoreRounds = 3000;
const int SwitchRounds = 400;

const char* const SampleCommands[6] = {
    "C:\\Program Files\\Player\\player.exe --next",
    "notepad.exe",
    "",
    "C:\\Tools\\Grüße\\run.bat",
    "calc.exe",
    "C:\\Windows\\System32\\scrnsave.scr /s",
};

using Clock = std::chrono::steady_clock;

// Median time of one call of op, in microseconds.
double MedianMicros(int rounds, const std::function<void(int)>& op)
{
    std::vector<double> times;
    times.reserve(rounds);
    for ( int i = 0; i < rounds; ++i )
    {
        const Clock::time_point start = Clock::now();
        op(i);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void Report(const char* what, double measured, double baseline, double target)
{
    const double ratio = measured / baseline;
    std::printf("%-13s median %9.2f us   baseline %9.2f us   ratio %5.2f   target <= %.1f  %s\n",
                what, measured, baseline, ratio, target,
                ratio <= target ? "ok" : "OVER TARGET");
}

void FillStore()
{
    wxString* const commands[6] = {&PresetCommand1, &PresetCommand2, &PresetCommand3,
                                   &PresetCommand4, &PresetCommand5, &PresetCommand6};
    for ( int k = 0; k < 6; ++k )
        *commands[k] = wxString::FromUTF8(SampleCommands[k]);
}

// Pushes what was written to a file down to the disk, with the system's own
// call for it, as the store's save does.
bool SyncFile(FILE* file)
{
#ifdef __WINDOWS__
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Writes the six sample lines the plainest way: one stdio file, CR LF ends.
// A durable write also pushes them down to the disk, as any save must that
// is to survive a crash; the sync can take milliseconds on a busy disk, so a
// baseline without it would measure the disk, not the store.
void PlainWrite(const char* name, bool durable = false)
{
    FILE* file = std::fopen(name, "wb");
    if ( !file )
        std::abort();
    for ( const char* command : SampleCommands )
    {
        std::fputs(command, file);
        std::fputs("\r\n", file);
    }
    if ( durable && (std::fflush(file) != 0 || !SyncFile(file)) )
        std::abort();
    std::fclose(file);
}

// Reads up to six lines the plainest way, as any load must: stdio, the line
// ends cut, and each line checked as UTF-8 and turned into the toolkit's
// string, so that the ratio counts only what the store adds.
void PlainRead(const char* name, wxString (&lines)[6])
{
    FILE* file = std::fopen(name, "rb");
    if ( !file )
        return;
    char buffer[1024];
    for ( wxString& line : lines )
    {
        if ( std::fgets(buffer, sizeof buffer, file) )
            line = wxString::FromUTF8(buffer, std::strcspn(buffer, "\r\n"));
        else
            line.clear();
    }
    std::fclose(file);
}

void BenchStore()
{
    // Save: the store writes only what is unsaved, so every round marks it so.
    FillStore();
    const double save = MedianMicros(StoreRounds, [](int) {
        PresetSaved = false;
        if ( !SavePreset(1) )
            std::abort();
    });
    const double plainSave = MedianMicros(StoreRounds, [](int) { PlainWrite("plain.ini", true); });
    Report("store save", save, plainSave, 3.0);

    const double load = MedianMicros(StoreRounds, [](int) { LoadPreset(1); });
    wxString lines[6];
    const double plainLoad = MedianMicros(StoreRounds, [&](int) { PlainRead("plain.ini", lines); });
    Report("store load", load, plainLoad, 3.0);
}

void Pump()
{
    wxYield();
    wxTheApp->ProcessPendingEvents();
}

void BenchSwitch()
{
    // Every preset that the switches reach has a file, so each load reads.
    for ( int n = 1; n <= SwitchRounds + 2; ++n )
        PlainWrite(wxString::Format("commands%d.ini", n).c_str());

    VarnokConfigurationFrm* frame = new VarnokConfigurationFrm(nullptr);
    wxTheApp->SetTopWindow(frame);
    frame->Show(true);
    frame->ShowCurrentPreset();
    Pump();

    wxButton* inc = wxDynamicCast(frame->FindWindow(VarnokConfigurationFrm::ID_INC), wxButton);
    if ( !inc )
        std::abort();
    const double step = MedianMicros(SwitchRounds, [&](int) {
        wxCommandEvent click(wxEVT_BUTTON, VarnokConfigurationFrm::ID_INC);
        click.SetEventObject(inc);
        inc->HandleWindowEvent(click);
    });
    frame->Destroy();
    Pump();

    // The same field writes on bare text controls with no handler, plus the
    // two plain reads of the new preset's file that a switch does: the field
    // write, then twice the command line and a clear and a write per command.
    wxFrame* bare = new wxFrame(nullptr, wxID_ANY, "baseline");
    wxTextCtrl* number = new wxTextCtrl(bare, wxID_ANY, "1");
    wxTextCtrl* line = new wxTextCtrl(bare, wxID_ANY);
    wxTextCtrl* commands[6];
    for ( wxTextCtrl*& command : commands )
        command = new wxTextCtrl(bare, wxID_ANY);
    bare->Show(true);
    Pump();
    wxString lines[6];
    const double plainStep = MedianMicros(SwitchRounds, [&](int i) {
        const wxString text = wxString::Format("%d", i + 2);
        number->SetValue(text);
        for ( int twice = 0; twice < 2; ++twice )
        {
            line->SetValue("\"/bench/pulsor.exe\" " + text);
            PlainRead(wxString::Format("commands%d.ini", i + 2).c_str(), lines);
            for ( int k = 0; k < 6; ++k )
            {
                commands[k]->Clear();
                commands[k]->SetValue(lines[k]);
            }
        }
    });
    bare->Destroy();
    Pump();
    Report("\"+\" switch", step, plainStep, 1.5);
}

// Makes a fresh directory of our own in the system's temporary folder and
// answers its path, or an empty string. A name that is taken already makes
// the creation fail, so a clash only costs another try.
wxString MakeTempDirectory()
{
    std::random_device random;
    wxLogNull noLog;
    const wxString temp = wxFileName::GetTempDir();
    for ( int attempt = 0; attempt < 100; ++attempt )
    {
        const wxString path = temp + wxFILE_SEP_PATH + wxString::Format("varnok-bench-%08x", random());
        if ( wxFileName::Mkdir(path, 0700) )
            return path;
    }
    return wxString();
}

} // anonymous namespace

int main(int argc, char** argv)
{
    // Work in a directory of our own, so no preset file of the user's is touched.
    const wxString dir = MakeTempDirectory();
    if ( dir.empty() || !wxSetWorkingDirectory(dir) )
    {
        std::fprintf(stderr, "cannot make a temporary directory\n");
        return 1;
    }

    if ( !wxEntryStart(argc, argv) )
    {
        std::fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
        return 1;
    }

    std::printf("Varnok Configuration benchmark: medians of one operation\n");
    BenchStore();
    BenchSwitch();

    wxEntryCleanup();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
