// The main window as built: its 29 controls, frame geometry, links, fonts and what is drawn.
#include "tests/gui_fixture.h"

#include "presets/preset_store.h"
#include "window/frm_settings.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <string>

#ifdef __WINDOWS__
    #include <wx/dcmemory.h>
    #include <wx/dcscreen.h>
#else
    #include <X11/Xlib.h>
    #include <X11/Xutil.h>
#endif

namespace
{

using Frm = VarnokConfigurationFrm;

// The styles the window gives its controls here: on GTK the buttons drop the
// theme's padding, which would hide the labels of the small buttons.
#ifdef __WXGTK__
const long ButtonStyle = wxBU_EXACTFIT;
#else
const long ButtonStyle = 0;
#endif
#ifdef __WXMSW__
const int LabelExtraHeight = 1;
#else
const int LabelExtraHeight = 0;
#endif
const long LinkStyle = wxNO_BORDER | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT;

// GTK's theme pads a text field so far that the preset-number field takes
// room from "-" and "+" beside it, to show a five-digit number whole. There
// the three controls of that row keep the rule of the layout rather than its
// numbers: each control's centre within its rectangle, and no overlap.
#ifdef __WXGTK3__
const bool NumberFieldShowsFiveDigits = true;
#else
const bool NumberFieldShowsFiveDigits = false;
#endif

bool InNumberRow(int id)
{
    return id == Frm::ID_DEC || id == Frm::ID_PRESETNUM || id == Frm::ID_INC;
}

enum class Kind
{
    Link,
    Button,
    Label,
    Text
};

struct ControlRow
{
    Kind kind;
    int id;
    const char* name;
    const char* label;   // initial text for text fields
    int x, y;
    int width, height;   // -1: the control sizes itself to its label
    const char* toolTip; // null: none
};

const char* const CopyTip = "Copy resulting execution path to Memory so that you can easily "
                            "paste it in the configurations dialog of your button device";
const char* const HelpTip = "Clicking will open a tutorial page in your web browser to help "
                            "you understand the concept of Varnok.. ";

// Every control in creation order.
const ControlRow Controls[] = {
    {Kind::Link, Frm::ID_WEBSITE2, "website2", "Homepage", 0, 321, 89, 17, nullptr},
    {Kind::Button, Frm::ID_COPYBTN, "CopyBtn", "Copy to clipboard", 342, 308, 151, 25, CopyTip},
    {Kind::Button, Frm::ID_TEST, "Test", "Test active preset", 7, 44, 190, 19, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT9, "WxStaticText9", VARNOK_CREDIT_LINE, 223, 35, -1, -1, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT8, "WxStaticText8", "Varnok Configuration Panel", 212, 12, -1, -1, nullptr},
    {Kind::Text, Frm::ID_COPYPASTE, "copypaste", "", 10, 282, 482, 19, nullptr},
    {Kind::Button, Frm::ID_BROWSE6, "Browse6", "Browse", 417, 241, 75, 25, nullptr},
    {Kind::Button, Frm::ID_BROWSE5, "Browse5", "Browse", 417, 206, 75, 25, nullptr},
    {Kind::Button, Frm::ID_BROWSE4, "Browse4", "Browse", 417, 171, 75, 25, nullptr},
    {Kind::Button, Frm::ID_BROWSE3, "Browse3", "Browse", 417, 137, 75, 25, nullptr},
    {Kind::Button, Frm::ID_BROWSE2, "Browse2", "Browse", 417, 105, 75, 25, nullptr},
    {Kind::Text, Frm::ID_COMMAND6, "command6", "", 66, 242, 344, 19, nullptr},
    {Kind::Text, Frm::ID_COMMAND5, "command5", "", 66, 208, 342, 19, nullptr},
    {Kind::Text, Frm::ID_COMMAND4, "command4", "", 66, 174, 341, 19, nullptr},
    {Kind::Text, Frm::ID_COMMAND3, "command3", "", 66, 140, 341, 19, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT7, "WxStaticText7", "#6 Push :", 7, 244, -1, -1, nullptr},
    {Kind::Text, Frm::ID_COMMAND2, "command2", "", 66, 108, 342, 19, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT6, "WxStaticText6", "#4 Push :", 8, 176, -1, -1, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT5, "WxStaticText5", "#5 Push :", 7, 209, -1, -1, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT4, "WxStaticText4", "#3 Push :", 8, 144, -1, -1, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT3, "WxStaticText3", "#2 Push :", 8, 112, -1, -1, nullptr},
    {Kind::Link, Frm::ID_WEBSITE, "website", "Open Help Tutorial on how to use", 88, 321, 172, 17, HelpTip},
    {Kind::Label, Frm::ID_WXSTATICTEXT2, "WxStaticText2", "Preset number :", 8, 24, -1, -1, nullptr},
    {Kind::Button, Frm::ID_BROWSE1, "Browse1", "Browse", 417, 75, 75, 25, nullptr},
    {Kind::Label, Frm::ID_WXSTATICTEXT1, "WxStaticText1", "#1 Push :", 8, 80, -1, -1, nullptr},
    {Kind::Text, Frm::ID_COMMAND1, "command1", "", 66, 77, 342, 19, nullptr},
    {Kind::Button, Frm::ID_DEC, "dec", "-", 97, 20, 30, 22, nullptr},
    {Kind::Button, Frm::ID_INC, "inc", "+", 161, 20, 31, 22, nullptr},
    {Kind::Text, Frm::ID_PRESETNUM, "Presetnum", "1", 129, 20, 29, 19, nullptr},
};

const wxClassInfo* ClassOf(Kind kind)
{
    switch ( kind )
    {
        case Kind::Link:   return wxCLASSINFO(wxHyperlinkCtrl);
        case Kind::Button: return wxCLASSINFO(wxButton);
        case Kind::Label:  return wxCLASSINFO(wxStaticText);
        case Kind::Text:   return wxCLASSINFO(wxTextCtrl);
    }
    return nullptr;
}

long StyleOf(Kind kind)
{
    switch ( kind )
    {
        case Kind::Link:   return LinkStyle;
        case Kind::Button: return ButtonStyle;
        case Kind::Label:
        case Kind::Text:   return 0;
    }
    return -1;
}

// The size a control of the table must have once the window is built.
wxSize ExpectedSize(const ControlRow& row, wxWindow* control)
{
    const wxSize label = control->GetTextExtent(wxString::FromUTF8(row.label));
    // A static text is as large as its label in its own font; Windows' is
    // one pixel taller.
    if ( row.width < 0 )
        return label + wxSize(0, LabelExtraHeight);
#ifdef __WXGTK__
    // GTK's substitute for the links' face is wider than the face they were
    // measured with: a link grows to its label, never shrinks.
    if ( row.kind == Kind::Link )
        return wxSize(std::max(row.width, label.x), row.height);
#endif
    return wxSize(row.width, row.height);
}

// Points and sizes as text, so that a failure says which values differ.
std::string Str(const wxPoint& p)
{
    return std::to_string(p.x) + ", " + std::to_string(p.y);
}

std::string Str(const wxSize& s)
{
    return std::to_string(s.x) + " x " + std::to_string(s.y);
}

std::string Str(const wxRect& r)
{
    return Str(r.GetPosition()) + ", " + Str(r.GetSize());
}

bool RowsOverlap(const wxRect& a, const wxRect& b)
{
    return a.GetTop() <= b.GetBottom() && b.GetTop() <= a.GetBottom();
}

#ifndef __WINDOWS__
struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One colour channel of an X pixel, scaled to 0 to 255.
int Channel(unsigned long pixel, unsigned long mask)
{
    if ( mask == 0 )
        return 0;
    while ( (mask & 1) == 0 )
    {
        mask >>= 1;
        pixel >>= 1;
    }
    return static_cast<int>((pixel & mask) * 255 / mask);
}

#endif // !__WINDOWS__

// What the screen shows in a rectangle. On X it is read from the X server
// itself: a wxScreenDC of GTK 3 was seen to answer the pixels of an earlier
// test's window where this test's window had long been drawn. On Windows the
// screen's device context shows what is drawn.
wxImage ScreenImage(const wxRect& rect)
{
#ifdef __WINDOWS__
    wxBitmap bitmap(rect.width, rect.height);
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return bitmap.ConvertToImage();
#else
    wxImage image(rect.width, rect.height);
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if ( !display )
    {
        ADD_FAILURE() << "cannot open the X display";
        return image;
    }
    XImage* shot = XGetImage(display.get(), DefaultRootWindow(display.get()), rect.x, rect.y,
                             rect.width, rect.height, AllPlanes, ZPixmap);
    if ( !shot )
    {
        ADD_FAILURE() << "cannot read the screen at " << rect.x << ", " << rect.y;
        return image;
    }
    for ( int y = 0; y < rect.height; ++y )
    {
        for ( int x = 0; x < rect.width; ++x )
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                         Channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return image;
#endif
}

// A pixel clearly darker than the light face and the grey border of a button
// or a text field: the ink of a text.
bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 120;
}

int DarkPixelsOnScreen(const wxRect& rect)
{
    const wxImage image = ScreenImage(rect);
    int dark = 0;
    for ( int y = 0; y < image.GetHeight(); ++y )
        for ( int x = 0; x < image.GetWidth(); ++x )
            if ( IsDark(image, x, y) )
                ++dark;
    return dark;
}

// How wide the ink of an image spans, from its first dark column to its
// last; 0 for an image without ink.
int InkWidth(const wxImage& image)
{
    int first = -1;
    int last = -1;
    for ( int x = 0; x < image.GetWidth(); ++x )
    {
        for ( int y = 0; y < image.GetHeight(); ++y )
        {
            if ( IsDark(image, x, y) )
            {
                if ( first < 0 )
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// A text drawn in black on white in a font, with room all round.
wxImage TextImage(const wxString& text, const wxFont& font)
{
    wxBitmap bitmap(200, 50);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 10, 10);
    }
    return bitmap.ConvertToImage();
}

// Frames built directly, without the start-up that WindowTest performs.
class BareFrameTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_frame.reset();
        CurrentPresetNumber = 0;
        PresetSaved = false;
    }

    struct FrameDeleter
    {
        void operator()(Frm* frame) const { delete frame; }
    };

    ScopedTempCwd m_dir;
    std::unique_ptr<Frm, FrameDeleter> m_frame;
};

} // anonymous namespace

using WindowLayoutTest = WindowTest;

TEST_F(WindowLayoutTest, ControlsAreBuiltAsTheTableSaysInCreationOrder)
{
    const wxWindowList& children = Frame()->GetChildren();
    ASSERT_EQ(children.size(), WXSIZEOF(Controls));

    size_t index = 0;
    for ( wxWindow* control : children )
    {
        const ControlRow& row = Controls[index++];
        SCOPED_TRACE(row.name);

        EXPECT_EQ(control->GetClassInfo(), ClassOf(row.kind))
            << "class " << wxString(control->GetClassInfo()->GetClassName()).utf8_string();
        EXPECT_EQ(control->GetId(), row.id);
        EXPECT_EQ(control->GetName(), row.name);
        EXPECT_EQ(Frame()->FindWindow(row.id), control) << "ids must be unique";
        if ( row.kind != Kind::Text )
        {
            EXPECT_EQ(control->GetLabel(), wxString::FromUTF8(row.label));
        }
        // The number row's rule is checked on its own, below.
        if ( !(NumberFieldShowsFiveDigits && InNumberRow(row.id)) )
        {
            EXPECT_EQ(Str(control->GetPosition()), Str(wxPoint(row.x, row.y)));
            EXPECT_EQ(Str(control->GetSize()), Str(ExpectedSize(row, control)));
        }
        EXPECT_EQ(control->GetWindowStyleFlag(), StyleOf(row.kind));

        const wxToolTip* tip = control->GetToolTip();
        EXPECT_EQ(tip ? tip->GetTip() : wxString(), row.toolTip ? row.toolTip : "");
    }

    EXPECT_EQ(Frame()->FindWindow(1009), nullptr);
    EXPECT_EQ(Frame()->FindWindow(1010), nullptr);
}

// "-", the preset-number field and "+", wherever the platform lets them
// stand: each one's centre lies within its rectangle of the layout, and none
// overlaps any other control of the window.
TEST_F(WindowLayoutTest, NumberRowKeepsEachCentreInItsPlaceWithoutOverlap)
{
    for ( const ControlRow& row : Controls )
    {
        if ( !InNumberRow(row.id) )
            continue;
        SCOPED_TRACE(row.name);
        wxWindow* control = Frame()->FindWindow(row.id);
        ASSERT_NE(control, nullptr);

        // Twice the centre and the rectangle, so that all is whole pixels.
        const wxRect rect = control->GetRect();
        const wxPoint centre2(2 * rect.x + rect.width, 2 * rect.y + rect.height);
        const wxRect place2(2 * row.x, 2 * row.y, 2 * row.width + 1, 2 * row.height + 1);
        EXPECT_TRUE(place2.Contains(centre2)) << Str(rect);

        for ( wxWindow* other : Frame()->GetChildren() )
        {
            if ( other != control && rect.Intersects(other->GetRect()) )
                ADD_FAILURE() << Str(rect) << " overlaps " << other->GetName().utf8_string()
                              << " at " << Str(other->GetRect());
        }
    }
}

TEST_F(WindowLayoutTest, LinksOpenTheHelpPageAndTheHomepageInTheirOwnLook)
{
    auto* help = wxDynamicCast(Frame()->FindWindow(Frm::ID_WEBSITE), wxHyperlinkCtrl);
    auto* home = wxDynamicCast(Frame()->FindWindow(Frm::ID_WEBSITE2), wxHyperlinkCtrl);
    ASSERT_TRUE(help && home);

    // The help page lies in the current directory when the window was built.
    EXPECT_EQ(help->GetURL(), wxGetCwd() + wxFILE_SEP_PATH + "readme.html");
    EXPECT_EQ(home->GetURL(), VARNOK_HOMEPAGE_ADDRESS);

    for ( wxHyperlinkCtrl* link : {help, home} )
    {
        SCOPED_TRACE(link->GetName().utf8_string());
        const wxFont font = link->GetFont();
        EXPECT_EQ(font.GetPointSize(), 8);
        EXPECT_TRUE(font.GetUnderlined());
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
#ifndef __WXGTK__
        // GTK's native link is drawn in the theme's link colours and ignores
        // the colour it is given.
        EXPECT_EQ(link->GetNormalColour().GetAsString(wxC2S_CSS_SYNTAX), "rgb(0, 0, 255)");
#endif
    }

    const wxFont heading = Frame()->FindWindow(Frm::ID_WXSTATICTEXT8)->GetFont();
    EXPECT_EQ(heading.GetPointSize(), 12);
    EXPECT_FALSE(heading.GetUnderlined());
    EXPECT_EQ(heading.GetWeight(), wxFONTWEIGHT_NORMAL);
}

// Every label, button text and link text has room within its control and
// before the next control to its right on the same row (or the window's
// edge). The layout was drawn for a smaller font than GTK's default one.
TEST_F(WindowLayoutTest, EveryTextFitsItsRoom)
{
    const wxWindowList& children = Frame()->GetChildren();
    const int clientWidth = Frame()->GetClientSize().x;
    for ( wxWindow* control : children )
    {
        // IsKindOf, not wxDynamicCast: that macro first converts the pointer
        // to the target class unchecked, which is undefined for a control
        // of another class.
        if ( control->IsKindOf(wxCLASSINFO(wxTextCtrl)) )
            continue;
        SCOPED_TRACE(control->GetName().utf8_string());

        const wxRect own = control->GetRect();
        const wxSize text = control->GetTextExtent(control->GetLabel());
        int room = clientWidth - own.x;
        if ( !control->IsKindOf(wxCLASSINFO(wxStaticText)) )
            room = std::min(room, own.width);
        for ( wxWindow* other : children )
        {
            const wxRect rect = other->GetRect();
            if ( other != control && rect.x > own.x && RowsOverlap(own, rect) )
                room = std::min(room, rect.x - own.x);
        }
        EXPECT_LE(text.x, room);
        EXPECT_LE(text.y, own.height);
    }
}

// GTK's theme pads a button's label; on a small button the padding can leave
// no room at all, and the label is not drawn. Look at the screen.
TEST_F(WindowLayoutTest, ButtonLabelsAreDrawn)
{
    const int buttons[] = {Frm::ID_DEC, Frm::ID_INC, Frm::ID_TEST, Frm::ID_COPYBTN, Frm::ID_BROWSE1};

    // Wait (bounded) until the window has been painted: the widest label is
    // then on the screen.
    wxStopWatch painting;
    while ( DarkPixelsOnScreen(Button(Frm::ID_COPYBTN)->GetScreenRect()) == 0 &&
            painting.Time() < 5000 )
    {
        Frame()->Update();
        Pump();
        wxMilliSleep(20);
    }

    for ( int id : buttons )
    {
        wxButton* button = Button(id);
        SCOPED_TRACE(button->GetName().utf8_string());
        // Even the thin stroke of "-" leaves two such pixels; a hidden label none.
        EXPECT_GE(DarkPixelsOnScreen(button->GetScreenRect()), 2);
    }
}

// The preset-number field shows the largest number that "+" writes whole: its
// ink on the screen is as wide as the same text drawn in the field's font. A
// field too narrow shows only the digits around the caret.
TEST_F(WindowLayoutTest, NumberFieldShowsFiveDigitsWhole)
{
    // Elsewhere the field keeps the layout's size, which the control table
    // checks; under Wine it shows 17 of the 29 pixels of "65535".
    if ( !NumberFieldShowsFiveDigits )
        GTEST_SKIP() << "the field keeps the layout's 29 pixels here, too narrow for five digits";

    wxTextCtrl* field = Text(Frm::ID_PRESETNUM);
    // No text event, so no switch; the focus goes elsewhere, so that neither
    // the caret nor a selection is drawn in the field.
    field->ChangeValue("65535");
    Text(Frm::ID_COMMAND1)->SetFocus();

    const int whole = InkWidth(TextImage("65535", field->GetFont()));
    ASSERT_GT(whole, 0);
    int shown = 0;
    wxStopWatch painting;
    do
    {
        Frame()->Update();
        Pump();
        wxMilliSleep(20);
        shown = InkWidth(ScreenImage(field->GetScreenRect()));
    } while ( shown < whole && painting.Time() < 5000 );

    // Both are drawn by the same text renderer at whole-pixel offsets, so
    // they match; one pixel is left for a faint antialiased edge that falls
    // on the other side of the darkness threshold. A digit cut at the field's
    // edge costs more: a padding one pixel too wide showed 31 of 33 pixels.
    EXPECT_NEAR(shown, whole, 1);
}

TEST_F(BareFrameTest, FrameIsFixedTitledAndCentredWhateverItWasGiven)
{
    m_frame.reset(new Frm(nullptr, 7, "Something else", wxPoint(3, 3), wxSize(100, 100)));

    EXPECT_FALSE(m_frame->IsShown());
    EXPECT_EQ(m_frame->GetTitle(), "Varnok Configuration");
    EXPECT_FALSE(m_frame->GetIcon().IsOk());

    const long style = m_frame->GetWindowStyleFlag();
    EXPECT_EQ(style & (wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    EXPECT_EQ(style & wxRESIZE_BORDER, 0);
    EXPECT_EQ(style & wxMAXIMIZE_BOX, 0);

    // The outer size is what the window asks for. Under Xvfb there is no
    // window manager and so no decoration: the client area then equals the
    // outer size, which keeps the controls' positions exact.
    EXPECT_EQ(Str(m_frame->GetSize()), Str(wxSize(506, 365)));

    const wxRect area = wxDisplay(m_frame.get()).GetClientArea();
    const wxPoint centred(area.x + (area.width - 506) / 2, area.y + (area.height - 365) / 2);
    const wxPoint position = m_frame->GetPosition();
    EXPECT_NEAR(position.x, centred.x, 1);
    EXPECT_NEAR(position.y, centred.y, 1);
}

TEST_F(BareFrameTest, BuildingRunsNoHandlerAndLeavesTheFieldsAsCreated)
{
    // A handler would clear the flag (a command field) or switch presets
    // (the number field).
    PresetSaved = true;
    CurrentPresetNumber = 4242;

    m_frame.reset(new Frm(nullptr));

    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 4242);
    for ( const ControlRow& row : Controls )
    {
        if ( row.kind != Kind::Text )
            continue;
        SCOPED_TRACE(row.name);
        auto* text = wxDynamicCast(m_frame->FindWindow(row.id), wxTextCtrl);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetValue(), row.label);
    }
    EXPECT_FALSE(wxFileExists("commands4242.ini"));
    EXPECT_FALSE(wxFileExists("commands1.ini"));
}

TEST_F(BareFrameTest, HelpLinkAtTheRootHoldsTwoSeparators)
{
    ASSERT_TRUE(wxSetWorkingDirectory("/"));
    m_frame.reset(new Frm(nullptr));

    auto* help = wxDynamicCast(m_frame->FindWindow(Frm::ID_WEBSITE), wxHyperlinkCtrl);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetURL(), wxString(RootDirectory) + wxFILE_SEP_PATH + "readme.html");
}
