// Shared test helpers: temporary current directory, file bytes and the window fixture.
#include "tests/gui_fixture.h"

#include "app/VarnokConfigurationFrmApp.h"
#include "presets/preset_store.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <stdlib.h>
#include <unistd.h>

namespace
{

// Makes a directory and every directory below it fully accessible to us.
void GiveBackRights(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
    for ( fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error) )
    {
        if ( it->is_directory(error) && !it->is_symlink(error) )
            GiveBackRights(it->path());
    }
}

} // anonymous namespace

ScopedTempCwd::ScopedTempCwd()
    : m_previous(wxGetCwd())
{
    char pattern[] = "/tmp/varnok-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if ( !made )
    {
        ADD_FAILURE() << "cannot create a temporary directory";
        return;
    }
    m_path = wxString::FromUTF8(made);
    if ( !wxSetWorkingDirectory(m_path) )
        ADD_FAILURE() << "cannot enter " << made;
}

ScopedTempCwd::~ScopedTempCwd()
{
    wxSetWorkingDirectory(m_previous);
    if ( !m_path.empty() && wxDirExists(m_path) )
    {
        // A test may have made a directory read-only; give the rights back
        // so that everything in it can go.
        std::error_code error;
        GiveBackRights(std::filesystem::path(m_path.fn_str().data()));
        std::filesystem::remove_all(m_path.fn_str().data(), error);
        if ( error )
            ADD_FAILURE() << "cannot remove " << m_path.utf8_string() << ": " << error.message();
    }
}

std::string ReadFileBytes(const wxString& name)
{
    std::ifstream in(name.fn_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const wxString& name, const std::string& bytes)
{
    std::ofstream out(name.fn_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << name.utf8_string();
}

std::vector<wxString> DirectoryEntries(const wxString& path)
{
    std::vector<wxString> names;
    wxDir dir(path);
    wxString name;
    for ( bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
          more; more = dir.GetNext(&name) )
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

void WindowTest::ResetStore()
{
    CurrentPresetNumber = 0;
    PresetSaved = false;
    for ( wxString* command : {&PresetCommand1, &PresetCommand2, &PresetCommand3,
                               &PresetCommand4, &PresetCommand5, &PresetCommand6} )
        command->clear();
}

void WindowTest::SetUp()
{
    m_log = new RecordingLog;
    m_previousLog = wxLog::SetActiveTarget(m_log);
    ResetStore();

    // The same steps as the application's start-up, on a window of our own.
    VarnokConfigurationFrm* frame = new VarnokConfigurationFrm(nullptr);
    m_frame = frame;
    wxTheApp->SetTopWindow(frame);
    frame->Show(true);
    frame->ShowCurrentPreset();
    Pump();
}

void WindowTest::TearDown()
{
    // Closing would store the shown preset and might ask questions; the test
    // is over, so the window just goes.
    if ( m_frame )
        delete m_frame.get();
    Pump();
    wxLog::SetActiveTarget(m_previousLog);
    delete m_log;
    m_log = nullptr;
}

VarnokConfigurationFrm* WindowTest::Frame() const
{
    return m_frame.get();
}

wxTextCtrl* WindowTest::Text(int id) const
{
    wxTextCtrl* text = m_frame ? dynamic_cast<wxTextCtrl*>(m_frame->FindWindow(id)) : nullptr;
    EXPECT_NE(text, nullptr) << "no text field with id " << id;
    return text;
}

wxButton* WindowTest::Button(int id) const
{
    wxButton* button = m_frame ? dynamic_cast<wxButton*>(m_frame->FindWindow(id)) : nullptr;
    EXPECT_NE(button, nullptr) << "no button with id " << id;
    return button;
}

void WindowTest::Click(int id)
{
    wxButton* button = Button(id);
    if ( !button )
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

void WindowTest::Pump()
{
    wxYield();
    wxTheApp->ProcessPendingEvents();
}
