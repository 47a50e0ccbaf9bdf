// The configuration window: construction, its 29 controls and its event table.
#include "window/VarnokConfigurationFrm.h"

#include "window/frm_helpers.h"
#include "window/frm_settings.h"

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/icon.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK3__
    #include <gtk/gtk.h>
#endif

namespace
{

// The layout was drawn for an 8-point dialog font and buttons whose label
// fills their whole face. GTK's theme pads a button's label by several
// pixels on each side, enough to hide "-" and "+" at 30 x 22 pixels
// altogether, so there the buttons ask for exactly the room of their label.
#ifdef __WXGTK__
const long ButtonStyle = wxBU_EXACTFIT;
#else
const long ButtonStyle = 0;
#endif

// No border, a context menu to copy the address, the label at the left edge.
const long LinkStyle = wxNO_BORDER | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT;

// The font of both links; where the face is missing the toolkit substitutes
// its own sans-serif face.
wxFont LinkFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                  true, wxT("MS Sans Serif"));
}

#ifdef __WXGTK__
// GTK applies a font change to a control only when it next computes the
// window's styles, so a static text sizes itself at creation, and again when
// its font is set, with GTK's own default font. Size it from the font that it
// has now, as it would size itself anywhere else.
void FitToLabel(wxStaticText* text)
{
    text->SetSize(text->GetTextExtent(text->GetLabel()));
}

// The toolkit's substitute for "MS Sans Serif" is wider than the face the
// links were measured with; a link keeps its place and its height but is
// never narrower than its label, so that no word of it is cut off.
void WidenToLabel(wxHyperlinkCtrl* link)
{
    const wxSize size = link->GetSize();
    const int labelWidth = link->GetTextExtent(link->GetLabel()).x;
    if ( labelWidth > size.x )
        link->SetSize(wxSize(labelWidth, size.y));
}
#endif // __WXGTK__

// Where "-", the preset-number field and "+" stand.
struct PresetNumberRow
{
    wxRect dec;
    wxRect field;
    wxRect inc;
};

// The field was drawn 29 pixels wide, for a font in which a few digits fill
// that. GTK's theme pads a text field by 8 pixels on each side, inside a
// 1-pixel border, which leaves room for two digits of the 8-point font: at
// preset 12345 the field would show "12" or "45". There the field's padding
// is trimmed (see TrimTextPadding) and the field takes room from "-" and "+",
// whose labels need a few pixels only, so that "65535" fits whole; each
// control's centre stays within the place the layout gives it.
PresetNumberRow PresetNumberRowRects()
{
#ifdef __WXGTK3__
    return {wxRect(97, 20, 22, 22), wxRect(120, 20, 40, 19), wxRect(161, 20, 22, 22)};
#else
    return {wxRect(97, 20, 30, 22), wxRect(129, 20, 29, 19), wxRect(161, 20, 31, 22)};
#endif
}

// Trims the theme's padding at the left and right of a single-line text
// field to one pixel, on that field only; elsewhere the field keeps the
// platform's own look.
void TrimTextPadding(wxTextCtrl* field)
{
#ifdef __WXGTK3__
    // A single-line field is a GtkEntry, drawn by the theme's "entry" rules;
    // a provider of the application's priority overrides those rules.
    GtkWidget* entry = static_cast<GtkWidget*>(field->GetHandle());
    wxCHECK_RET(entry && GTK_IS_ENTRY(entry), "a single-line text field is a GtkEntry");

    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider,
                                    "entry { padding-left: 1px; padding-right: 1px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(entry),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context keeps its own reference.
    g_object_unref(provider);
#else
    wxUnusedVar(field);
#endif
}

} // anonymous namespace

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
#ifdef __WXGTK__
    // GTK's default font is larger than the one the positions were made for,
    // and labels would run into their neighbours. Every control created
    // below inherits this font unless it is given one of its own.
    SetFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
#endif

    // The controls are created with their initial texts, so that none of
    // them raises a text event: no handler runs while the window is built.
    // Both links ask for the stock blue, the toolkit's usual link colour;
    // GTK's native link keeps the theme's link colours whatever it is given.
    m_website2 = new wxHyperlinkCtrl(this, ID_WEBSITE2, wxT("Homepage"),
                                     wxT(VARNOK_HOMEPAGE_ADDRESS),
                                     wxPoint(0, 321), wxSize(89, 17), LinkStyle,
                                     wxT("website2"));
    m_website2->SetNormalColour(*wxBLUE);
    m_website2->SetFont(LinkFont());

    m_CopyBtn = new wxButton(this, ID_COPYBTN, wxT("Copy to clipboard"),
                             wxPoint(342, 308), wxSize(151, 25), ButtonStyle,
                             wxDefaultValidator, wxT("CopyBtn"));
    m_CopyBtn->SetToolTip(wxT("Copy resulting execution path to Memory so that you can "
                              "easily paste it in the configurations dialog of your "
                              "button device"));

    m_Test = new wxButton(this, ID_TEST, wxT("Test active preset"),
                          wxPoint(7, 44), wxSize(190, 19), ButtonStyle,
                          wxDefaultValidator, wxT("Test"));

    m_WxStaticText9 = new wxStaticText(this, ID_WXSTATICTEXT9, wxT(VARNOK_CREDIT_LINE),
                                       wxPoint(223, 35), wxDefaultSize, 0,
                                       wxT("WxStaticText9"));

    // The heading sizes itself anew to its label in the larger font.
    m_WxStaticText8 = new wxStaticText(this, ID_WXSTATICTEXT8,
                                       wxT("Varnok Configuration Panel"),
                                       wxPoint(212, 12), wxDefaultSize, 0,
                                       wxT("WxStaticText8"));
    m_WxStaticText8->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                                    wxFONTWEIGHT_NORMAL, false, wxEmptyString));

    m_copypaste = new wxTextCtrl(this, ID_COPYPASTE, wxEmptyString,
                                 wxPoint(10, 282), wxSize(482, 19), 0,
                                 wxDefaultValidator, wxT("copypaste"));

    m_Browse6 = new wxButton(this, ID_BROWSE6, wxT("Browse"), wxPoint(417, 241),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse6"));
    m_Browse5 = new wxButton(this, ID_BROWSE5, wxT("Browse"), wxPoint(417, 206),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse5"));
    m_Browse4 = new wxButton(this, ID_BROWSE4, wxT("Browse"), wxPoint(417, 171),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse4"));
    m_Browse3 = new wxButton(this, ID_BROWSE3, wxT("Browse"), wxPoint(417, 137),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse3"));
    m_Browse2 = new wxButton(this, ID_BROWSE2, wxT("Browse"), wxPoint(417, 105),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse2"));

    m_command6 = new wxTextCtrl(this, ID_COMMAND6, wxEmptyString, wxPoint(66, 242),
                                wxSize(344, 19), 0, wxDefaultValidator, wxT("command6"));
    m_command5 = new wxTextCtrl(this, ID_COMMAND5, wxEmptyString, wxPoint(66, 208),
                                wxSize(342, 19), 0, wxDefaultValidator, wxT("command5"));
    m_command4 = new wxTextCtrl(this, ID_COMMAND4, wxEmptyString, wxPoint(66, 174),
                                wxSize(341, 19), 0, wxDefaultValidator, wxT("command4"));
    m_command3 = new wxTextCtrl(this, ID_COMMAND3, wxEmptyString, wxPoint(66, 140),
                                wxSize(341, 19), 0, wxDefaultValidator, wxT("command3"));

    m_WxStaticText7 = new wxStaticText(this, ID_WXSTATICTEXT7, wxT("#6 Push :"),
                                       wxPoint(7, 244), wxDefaultSize, 0,
                                       wxT("WxStaticText7"));

    m_command2 = new wxTextCtrl(this, ID_COMMAND2, wxEmptyString, wxPoint(66, 108),
                                wxSize(342, 19), 0, wxDefaultValidator, wxT("command2"));

    m_WxStaticText6 = new wxStaticText(this, ID_WXSTATICTEXT6, wxT("#4 Push :"),
                                       wxPoint(8, 176), wxDefaultSize, 0,
                                       wxT("WxStaticText6"));
    m_WxStaticText5 = new wxStaticText(this, ID_WXSTATICTEXT5, wxT("#5 Push :"),
                                       wxPoint(7, 209), wxDefaultSize, 0,
                                       wxT("WxStaticText5"));
    m_WxStaticText4 = new wxStaticText(this, ID_WXSTATICTEXT4, wxT("#3 Push :"),
                                       wxPoint(8, 144), wxDefaultSize, 0,
                                       wxT("WxStaticText4"));
    m_WxStaticText3 = new wxStaticText(this, ID_WXSTATICTEXT3, wxT("#2 Push :"),
                                       wxPoint(8, 112), wxDefaultSize, 0,
                                       wxT("WxStaticText3"));

    // The help page lies beside the program's preset files, in the current
    // directory as it is when the window is built.
    m_website = new wxHyperlinkCtrl(this, ID_WEBSITE,
                                    wxT("Open Help Tutorial on how to use"),
                                    InCurrentDirectory(wxT("readme.html")),
                                    wxPoint(88, 321), wxSize(172, 17), LinkStyle,
                                    wxT("website"));
    m_website->SetToolTip(wxT("Clicking will open a tutorial page in your web browser "
                              "to help you understand the concept of Varnok.. "));
    m_website->SetNormalColour(*wxBLUE);
    m_website->SetFont(LinkFont());

    m_WxStaticText2 = new wxStaticText(this, ID_WXSTATICTEXT2, wxT("Preset number :"),
                                       wxPoint(8, 24), wxDefaultSize, 0,
                                       wxT("WxStaticText2"));

    m_Browse1 = new wxButton(this, ID_BROWSE1, wxT("Browse"), wxPoint(417, 75),
                             wxSize(75, 25), ButtonStyle, wxDefaultValidator,
                             wxT("Browse1"));

    m_WxStaticText1 = new wxStaticText(this, ID_WXSTATICTEXT1, wxT("#1 Push :"),
                                       wxPoint(8, 80), wxDefaultSize, 0,
                                       wxT("WxStaticText1"));

    m_command1 = new wxTextCtrl(this, ID_COMMAND1, wxEmptyString, wxPoint(66, 77),
                                wxSize(342, 19), 0, wxDefaultValidator, wxT("command1"));

    const PresetNumberRow row = PresetNumberRowRects();
    m_dec = new wxButton(this, ID_DEC, wxT("-"), row.dec.GetPosition(), row.dec.GetSize(),
                         ButtonStyle, wxDefaultValidator, wxT("dec"));
    m_inc = new wxButton(this, ID_INC, wxT("+"), row.inc.GetPosition(), row.inc.GetSize(),
                         ButtonStyle, wxDefaultValidator, wxT("inc"));

    // Created last, already holding "1": giving the text at creation raises
    // no text event, so OnPresetnumUpdated does not run here.
    m_Presetnum = new wxTextCtrl(this, ID_PRESETNUM, wxT("1"), row.field.GetPosition(),
                                 row.field.GetSize(), 0, wxDefaultValidator,
                                 wxT("Presetnum"));
    TrimTextPadding(m_Presetnum);

#ifdef __WXGTK__
    for ( wxStaticText* text : {m_WxStaticText9, m_WxStaticText8, m_WxStaticText7,
                                m_WxStaticText6, m_WxStaticText5, m_WxStaticText4,
                                m_WxStaticText3, m_WxStaticText2, m_WxStaticText1} )
        FitToLabel(text);
    for ( wxHyperlinkCtrl* link : {m_website2, m_website} )
        WidenToLabel(link);
#endif

    // Whatever the constructor was given, the window has this title, no icon
    // of its own and this size, centred on the screen.
    SetTitle(wxT("Varnok Configuration"));
    SetIcon(wxNullIcon);
    SetSize(8, 8, 506, 365);
    Centre(wxBOTH);
}

void VarnokConfigurationFrm::OnFrameActivate(wxActivateEvent& WXUNUSED(event))
{
    // Deliberately empty: this row shadows the frame's own activation
    // handling, so the window moves the keyboard focus nowhere by itself.
}
