// The configuration window: one preset at a time, its six commands and the composed command line.
#ifndef VARNOK_WINDOW_VARNOKCONFIGURATIONFRM_H
#define VARNOK_WINDOW_VARNOKCONFIGURATIONFRM_H

#include <wx/frame.h>

#include <cstdint>

class WXDLLIMPEXP_FWD_CORE wxButton;
class WXDLLIMPEXP_FWD_CORE wxHyperlinkCtrl;
class WXDLLIMPEXP_FWD_CORE wxStaticText;
class WXDLLIMPEXP_FWD_CORE wxTextCtrl;

/// The program's only window: a fixed-size frame whose 29 controls sit at
/// absolute positions, with no panel and no sizer between them and the frame.
class VarnokConfigurationFrm : public wxFrame
{
public:
    /// Builds the window and its controls without showing it. Whatever title,
    /// position and size are passed, the window ends up titled "Varnok
    /// Configuration", 506 x 365 pixels and centred on the screen.
    VarnokConfigurationFrm(wxWindow* parent, wxWindowID id = 1,
                           const wxString& title = wxT("Varnok Configuration"),
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize,
                           long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    virtual ~VarnokConfigurationFrm();

    /// Puts the command line that starts pulsor.exe with the preset-number
    /// field's text into the command-line field.
    void ComposeCommandLine();

    /// Saves the six command fields under the number in the preset-number
    /// field; a failure is shown in a message box.
    void StoreCurrentPreset();

    /// Saves the six command fields under the given preset number, without
    /// reading the preset-number field.
    void StoreCurrentPresetAs(std::int32_t presetNumber);

    /// Recomposes the command line, then loads the preset that the
    /// preset-number field names into the six command fields.
    void ShowCurrentPreset();

    /// Lets the user pick a program in an open-file dialog; answers its full
    /// path, or an empty string when the dialog was not ended with OK.
    wxString ChooseExecutable();

    /// Control identifiers, as the event table and the tests know them.
    enum
    {
        ID_PRESETNUM = 1001,
        ID_INC = 1002,
        ID_DEC = 1003,
        ID_COMMAND1 = 1004,
        ID_WXSTATICTEXT1 = 1005,
        ID_BROWSE1 = 1006,
        ID_WXSTATICTEXT2 = 1007,
        ID_WEBSITE = 1008,
        ID_WXSTATICTEXT3 = 1011,
        ID_WXSTATICTEXT4 = 1012,
        ID_WXSTATICTEXT5 = 1013,
        ID_WXSTATICTEXT6 = 1014,
        ID_COMMAND2 = 1015,
        ID_WXSTATICTEXT7 = 1016,
        ID_COMMAND3 = 1017,
        ID_COMMAND4 = 1018,
        ID_COMMAND5 = 1019,
        ID_COMMAND6 = 1020,
        ID_BROWSE2 = 1021,
        ID_BROWSE3 = 1022,
        ID_BROWSE4 = 1023,
        ID_BROWSE5 = 1024,
        ID_BROWSE6 = 1025,
        ID_COPYPASTE = 1026,
        ID_COPYBTN = 1027,
        ID_WXSTATICTEXT8 = 1028,
        ID_WXSTATICTEXT9 = 1029,
        ID_TEST = 1030,
        ID_WEBSITE2 = 1031
    };

private:
    /// Creates the 29 controls, then sets title, icon, size, position and the
    /// targets of both links.
    void CreateControls();

    // Window events.
    void OnClose(wxCloseEvent& event);
    void OnFrameActivate(wxActivateEvent& event);

    // Testing and copying the command line.
    void OnCopyBtnPressed(wxCommandEvent& event);
    void OnTestPressed(wxCommandEvent& event);

    // Browsing for the command of one push.
    void OnBrowse1Pressed(wxCommandEvent& event);
    void OnBrowse2Pressed(wxCommandEvent& event);
    void OnBrowse3Pressed(wxCommandEvent& event);
    void OnBrowse4Pressed(wxCommandEvent& event);
    void OnBrowse5Pressed(wxCommandEvent& event);
    void OnBrowse6Pressed(wxCommandEvent& event);

    // A command field changed: the shown preset needs saving.
    void OnCommand1Updated(wxCommandEvent& event);
    void OnCommand2Updated(wxCommandEvent& event);
    void OnCommand3Updated(wxCommandEvent& event);
    void OnCommand4Updated(wxCommandEvent& event);
    void OnCommand5Updated(wxCommandEvent& event);
    void OnCommand6Updated(wxCommandEvent& event);

    // Stepping and typing the preset number.
    void OnDecPressed(wxCommandEvent& event);
    void OnIncPressed(wxCommandEvent& event);
    void OnPresetnumUpdated(wxCommandEvent& event);

    // The controls, in creation order; the frame owns and destroys them.
    wxHyperlinkCtrl* m_website2;
    wxButton* m_CopyBtn;
    wxButton* m_Test;
    wxStaticText* m_WxStaticText9;
    wxStaticText* m_WxStaticText8;
    wxTextCtrl* m_copypaste;
    wxButton* m_Browse6;
    wxButton* m_Browse5;
    wxButton* m_Browse4;
    wxButton* m_Browse3;
    wxButton* m_Browse2;
    wxTextCtrl* m_command6;
    wxTextCtrl* m_command5;
    wxTextCtrl* m_command4;
    wxTextCtrl* m_command3;
    wxStaticText* m_WxStaticText7;
    wxTextCtrl* m_command2;
    wxStaticText* m_WxStaticText6;
    wxStaticText* m_WxStaticText5;
    wxStaticText* m_WxStaticText4;
    wxStaticText* m_WxStaticText3;
    wxHyperlinkCtrl* m_website;
    wxStaticText* m_WxStaticText2;
    wxButton* m_Browse1;
    wxStaticText* m_WxStaticText1;
    wxTextCtrl* m_command1;
    wxButton* m_dec;
    wxButton* m_inc;
    wxTextCtrl* m_Presetnum;

    wxDECLARE_EVENT_TABLE();
};

#endif // VARNOK_WINDOW_VARNOKCONFIGURATIONFRM_H
