// Tests of the preset-number field, "-" and "+", and storing and showing the shown preset.
#include "tests/gui_fixture.h"

#include "presets/preset_store.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#ifdef __WXMSW__
    #include <wx/msw/wrapwin.h>
#endif

namespace
{

const char* const ConvertSaveMessage = "Error Saving profile ..! Could not convert profile number";
const char* const ConvertLoadMessage = "Error Loading profile ..! Could not convert profile number";
const char* const PositiveMessage = "Only positive numeric values allowed here!";

wxString PresetFile(long n)
{
    return wxString::Format("commands%ld.ini", n);
}

// A preset file whose first command names it, so that a test can tell which
// preset the fields show.
std::string MarkedPreset(long n)
{
    return "p" + std::to_string(n) + "\r\n\r\n\r\n\r\n\r\n\r\n";
}

// Identity and age of a file: a store replaces the file through a rename, so
// any write changes the inode (where the system has one; Windows gives 0),
// and one that kept it would change the time.
struct FileStamp
{
    unsigned long long inode = 0;
    time_t modified = 0;
    bool operator==(const FileStamp& other) const
    {
        return inode == other.inode && modified == other.modified;
    }
};

FileStamp StampOf(const wxString& name)
{
    wxStructStat st{};
    EXPECT_EQ(wxStat(name, &st), 0) << name.utf8_string();
    return {static_cast<unsigned long long>(st.st_ino), st.st_mtime};
}

// Makes the file look old, so that a write within the test shows in its time.
FileStamp AgeFile(const wxString& name)
{
    const wxDateTime old(static_cast<time_t>(1000000000));
    EXPECT_TRUE(wxFileName(name).SetTimes(nullptr, &old, nullptr)) << name.utf8_string();
    return StampOf(name);
}

// Replaces a field's text as a user's edit does, raising one text event. On
// GTK that is SetValue(). wxMSW's SetValue() must not be nested in another
// (the handler writes the number field again: the toolkit asserts and raises
// a second event), and a user's edit never is, so the text goes to the
// native control, which reports the change as typing does.
void EditAsUser(wxTextCtrl* field, const wxString& text)
{
#ifdef __WXMSW__
    ::SetWindowTextW(static_cast<HWND>(field->GetHWND()), text.wc_str());
#else
    field->SetValue(text);
#endif
}

// Counts the text events of a field and lets the window's own handler run.
struct TextEventCounter
{
    void OnText(wxCommandEvent& event)
    {
        ++count;
        event.Skip();
    }
    std::size_t count = 0;
};

} // anonymous namespace

class PresetsTest : public WindowTest
{
protected:
    wxTextCtrl* Number() const { return Text(VarnokConfigurationFrm::ID_PRESETNUM); }
    wxTextCtrl* Command(int k) const { return Text(CommandIds[k - 1]); }

    // Runs code that must show exactly the given message (none when empty),
    // and checks the box: its text, its caption, an information icon and OK.
    void RunShowing(const std::function<void()>& code, const wxString& message = wxString())
    {
        if ( message.empty() )
        {
            // The run's own hook fails the test on any box shown here.
            code();
            return;
        }
        std::vector<ShownMessage> seen;
        wxTEST_DIALOG(code(), ExpectMessage(seen));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, message);
        EXPECT_EQ(seen[0].caption, "Varnok Configuration");
        EXPECT_TRUE(seen[0].style & wxICON_INFORMATION) << seen[0].style;
        EXPECT_TRUE(seen[0].style & wxOK) << seen[0].style;
    }

    // Changes the preset-number field's whole text as a user's edit does:
    // its handler runs before this returns.
    void Switch(const wxString& text, const wxString& message = wxString())
    {
        RunShowing([&] { EditAsUser(Number(), text); }, message);
    }

    void Press(int id, const wxString& message = wxString())
    {
        RunShowing([&] { Click(id); }, message);
    }

    // Puts text into the preset-number field without running its handler, to
    // call the store and show operations on it directly.
    void PutNumberText(const wxString& text) { Number()->ChangeValue(text); }

    // Where typed keys go in the preset-number field: over its whole text,
    // at its end, or wherever the window left the caret and the selection
    // (the field keeps the focus it has, as focusing it would select all).
    enum class Caret
    {
        SelectAll,
        AtEnd,
        AsLeft
    };

    // Types into the preset-number field with real key presses, and waits
    // until the toolkit has handled every key (each raises a text event) and
    // the field holds the expected text.
    void TypeIntoNumber(const wxString& keys, Caret caret, const wxString& expected,
                        const wxString& message = wxString())
    {
        wxTextCtrl* field = Number();
        if ( caret != Caret::AsLeft )
            field->SetFocus();
        if ( caret == Caret::SelectAll )
            field->SelectAll();
        else if ( caret == Caret::AtEnd )
            field->SetInsertionPointEnd();
        Pump();

        TextEventCounter counter;
        field->Bind(wxEVT_TEXT, &TextEventCounter::OnText, &counter);
        RunShowing([&] {
            wxUIActionSimulator sim;
            sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(5, 5));
            sim.Text(keys.utf8_str());
            WaitFor([&] { return counter.count >= keys.length() && field->GetValue() == expected; });
        }, message);
        field->Unbind(wxEVT_TEXT, &TextEventCounter::OnText, &counter);
        EXPECT_GE(counter.count, keys.length());
        EXPECT_EQ(field->GetValue(), expected);
    }

    // Lets the toolkit deliver the simulated input until done() holds; the
    // bound only keeps a lost key from hanging the run.
    void WaitFor(const std::function<bool()>& done)
    {
        wxStopWatch clock;
        while ( !done() && clock.Time() < 5000 )
        {
            Pump();
            wxMilliSleep(10);
        }
        Pump();
    }

    // Checks which preset the fields show, by the mark of its file (an empty
    // first command for a preset without a file).
    void ExpectShown(long n, const wxString& mark)
    {
        EXPECT_EQ(CurrentPresetNumber, n);
        EXPECT_EQ(Command(1)->GetValue(), mark);
        EXPECT_TRUE(PresetSaved);
    }
};

// Store and show with each kind of text in the preset-number field, called
// directly: a refused text (a negative number included) shows the conversion
// message and neither writes nor loads; an accepted one reads as strtol does
// over the whole text, within the signed 32-bit range.
TEST_F(PresetsTest, StoreAndShowReadTheNumberFieldWhole)
{
    struct Case
    {
        const char* text;
        long number; // -1: refused
    };
    const Case cases[] = {
        {"", -1}, {"12 ", -1}, {"12x", -1}, {"1.5", -1}, {"1e3", -1}, {"2147483648", -1}, {"-5", -1},
        {" 12", 12}, {"+12", 12}, {"0000000000012", 12}, {"2147483647", 2147483647}, {"0", 0},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.text);
        const bool accepted = c.number >= 0;
        for ( const wxString& name : DirectoryEntries(".") )
            wxRemoveFile(name);

        Command(1)->SetValue("");
        Command(2)->SetValue("edit");
        PutNumberText(c.text);
        RunShowing([&] { Frame()->StoreCurrentPreset(); }, accepted ? "" : ConvertSaveMessage);
        EXPECT_EQ(PresetCommand2, "edit");
        EXPECT_EQ(PresetSaved, accepted);
        if ( accepted )
            EXPECT_EQ(ReadFileBytes(PresetFile(c.number)), "\r\nedit\r\n\r\n\r\n\r\n\r\n");
        else
            EXPECT_TRUE(DirectoryEntries(".").empty());

        // Show: a refused text keeps the fields, strings and flag, while the
        // command line already follows the text.
        WriteFileBytes(PresetFile(accepted ? c.number : 7), "shown\r\n");
        Command(2)->SetValue("kept");
        const std::int32_t before = CurrentPresetNumber;
        const wxString first = Command(1)->GetValue();
        RunShowing([&] { Frame()->ShowCurrentPreset(); }, accepted ? "" : ConvertLoadMessage);
        EXPECT_TRUE(Text(VarnokConfigurationFrm::ID_COPYPASTE)->GetValue().EndsWith(
            wxString("pulsor.exe\" ") + c.text));
        if ( accepted )
        {
            EXPECT_EQ(CurrentPresetNumber, c.number);
            EXPECT_EQ(Command(1)->GetValue(), "shown");
            EXPECT_EQ(Command(2)->GetValue(), "");
            EXPECT_TRUE(PresetSaved);
        }
        else
        {
            EXPECT_EQ(CurrentPresetNumber, before);
            EXPECT_EQ(Command(1)->GetValue(), first);
            EXPECT_EQ(Command(2)->GetValue(), "kept");
            EXPECT_FALSE(PresetSaved);
        }
    }
}

// Every command field marks the preset unsaved when it changes; a show and a
// successful store mark it saved again.
TEST_F(PresetsTest, SavedFlagFollowsFieldsStoresAndShows)
{
    WriteFileBytes(PresetFile(1), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    Frame()->ShowCurrentPreset();
    EXPECT_TRUE(PresetSaved);
    for ( int k = 1; k <= 6; ++k )
    {
        SCOPED_TRACE(k);
        ASSERT_TRUE(PresetSaved);
        // Writing the text the field already holds counts as a change too.
        Command(k)->SetValue(Command(k)->GetValue());
        EXPECT_FALSE(PresetSaved);
        Frame()->StoreCurrentPreset();
        EXPECT_TRUE(PresetSaved);
    }

    // Showing the preset that the fields already hold still ends saved.
    Command(3)->SetValue("changed");
    Frame()->ShowCurrentPreset();
    EXPECT_EQ(Command(3)->GetValue(), "c");
    EXPECT_TRUE(PresetSaved);
}

// A store that has nothing to write leaves the file alone: unchanged since
// the show, or six empty fields over an existing file.
TEST_F(PresetsTest, StoreWritesNothingWhenUnchangedOrAllEmpty)
{
    WriteFileBytes(PresetFile(1), "old\r\n\r\n\r\n\r\n\r\n\r\n");
    Frame()->ShowCurrentPreset();
    const FileStamp stamp = AgeFile(PresetFile(1));

    Frame()->StoreCurrentPreset();
    EXPECT_TRUE(StampOf(PresetFile(1)) == stamp);
    EXPECT_TRUE(PresetSaved);

    Command(1)->SetValue("");
    ASSERT_FALSE(PresetSaved);
    Frame()->StoreCurrentPreset();
    EXPECT_TRUE(StampOf(PresetFile(1)) == stamp);
    EXPECT_EQ(ReadFileBytes(PresetFile(1)), "old\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(PresetSaved);
}

// Storing under a given number never reads the preset-number field.
TEST_F(PresetsTest, StoreAsIgnoresTheNumberField)
{
    PutNumberText("not a number");
    Command(6)->SetValue("six");
    Frame()->StoreCurrentPresetAs(4);
    EXPECT_EQ(ReadFileBytes(PresetFile(4)), "\r\n\r\n\r\n\r\n\r\nsix\r\n");
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 4);
}

// A preset without a file shows as six empty fields, and showing creates none.
TEST_F(PresetsTest, ShowingAMissingPresetEmptiesTheFields)
{
    for ( int k = 1; k <= 6; ++k )
        Command(k)->SetValue("old");
    PutNumberText("9");
    Frame()->ShowCurrentPreset();
    for ( int k = 1; k <= 6; ++k )
        EXPECT_EQ(Command(k)->GetValue(), "");
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(CurrentPresetNumber, 9);
    EXPECT_TRUE(DirectoryEntries(".").empty());
}

// A directory that bears the preset file's name stops the write, as root too.
TEST_F(PresetsTest, StoreReportsAFileThatCannotBeCreated)
{
    ASSERT_TRUE(wxMkdir(PresetFile(1)));
    Command(1)->SetValue("edit");
    RunShowing([&] { Frame()->StoreCurrentPreset(); }, CreateMessage);
    EXPECT_FALSE(PresetSaved);
    RunShowing([&] { Frame()->StoreCurrentPresetAs(1); }, CreateMessage);
    EXPECT_FALSE(PresetSaved);
    EXPECT_TRUE(wxDirExists(PresetFile(1)));
}

// The window relies on this toolkit's text field: SetValue() raises exactly
// one text event before it returns, also when the text stays the same, and
// ChangeValue() raises none.
TEST_F(PresetsTest, SetValueRaisesExactlyOneTextEvent)
{
    wxTextCtrl* field = new wxTextCtrl(Frame(), wxID_ANY, "1");
    std::vector<wxString> seen;
    field->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { seen.push_back(field->GetValue()); });

    for ( const char* text : {"12", "12", "", "", "7"} )
    {
        SCOPED_TRACE(text);
        seen.clear();
        field->SetValue(text);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], text);
        Pump();
        EXPECT_EQ(seen.size(), 1u);
    }

    seen.clear();
    field->ChangeValue("3");
    Pump();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(field->GetValue(), "3");
    field->Destroy();
}

// Each change of the field stores the shown preset under its own number,
// then shows the preset that the field names, or preset 0 after a message
// for a text that names none; the new preset's file is never written.
TEST_F(PresetsTest, ChangingTheNumberFieldSwitchesPresets)
{
    struct Case
    {
        const char* text;
        const char* field;
        long shown;
    };
    const Case cases[] = {
        {"12", "12", 12},   {"007", "007", 7},  {"+7", "+7", 7},  {" 7", " 7", 7},
        {"-0", "-0", 0},    {"2147483647", "2147483647", 2147483647},
        {"", "0", 0},       {" ", "0", 0},      {"+", "0", 0},    {"-", "0", 0},
        {"1a", "0", 0},     {"5 ", "0", 0},     {"1e3", "0", 0},  {"0x10", "0", 0},
        {"-5", "0", 0},     {"5-", "0", 0},     {"-1", "0", 0},   {"2147483648", "0", 0},
    };
    for ( long n : {0, 7, 12} )
        WriteFileBytes(PresetFile(n), MarkedPreset(n));

    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.text);
        const bool refused = c.text != wxString(c.field);
        Switch("3");
        Command(2)->SetValue(wxString("edit ") + c.text);
        const FileStamp newStamp = c.shown == 2147483647 ? FileStamp() : AgeFile(PresetFile(c.shown));

        Switch(c.text, refused ? PositiveMessage : "");
        EXPECT_EQ(Number()->GetValue(), c.field);
        ExpectShown(c.shown, c.shown == 2147483647 ? "" : "p" + std::to_string(c.shown));
        EXPECT_TRUE(Text(VarnokConfigurationFrm::ID_COPYPASTE)->GetValue().EndsWith(
            wxString("pulsor.exe\" ") + c.field));

        // The edits went to preset 3, and only there.
        EXPECT_EQ(ReadFileBytes(PresetFile(3)), "\r\nedit " + std::string(c.text) + "\r\n\r\n\r\n\r\n\r\n");
        if ( c.shown == 2147483647 )
            EXPECT_FALSE(wxFileExists(PresetFile(c.shown)));
        else
            EXPECT_TRUE(StampOf(PresetFile(c.shown)) == newStamp);
    }
}

// "+" and "-" store the shown preset under the field's number and write the
// stepped number in plain digits: "+" stops at 65535, "-" at 0 and has no
// upper bound.
TEST_F(PresetsTest, ButtonsStepWithinTheirBounds)
{
    struct Case
    {
        const char* start;
        long from;
        int button;
        long to;
    };
    const int inc = VarnokConfigurationFrm::ID_INC;
    const int dec = VarnokConfigurationFrm::ID_DEC;
    const Case cases[] = {
        {"5", 5, inc, 6},          {"5", 5, dec, 4},
        {"65534", 65534, inc, 65535}, {"65535", 65535, inc, 65535}, {"70000", 70000, inc, 65535},
        {"1", 1, dec, 0},          {"0", 0, dec, 0},          {"70000", 70000, dec, 69999},
        {"+5", 5, inc, 6},         {" 5", 5, inc, 6},         {"005", 5, inc, 6},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(wxString::Format("%s %s", c.start, c.button == inc ? "+" : "-").utf8_string());
        for ( const wxString& name : DirectoryEntries(".") )
            wxRemoveFile(name);
        WriteFileBytes(PresetFile(c.to), MarkedPreset(c.to));

        Switch(c.start);
        if ( c.from != c.to )
            Command(4)->SetValue("edit");
        Press(c.button);

        EXPECT_EQ(Number()->GetValue(), wxString::Format("%ld", c.to));
        ExpectShown(c.to, "p" + std::to_string(c.to));
        if ( c.from != c.to )
        {
            EXPECT_EQ(ReadFileBytes(PresetFile(c.from)), "\r\n\r\n\r\nedit\r\n\r\n\r\n");
        }
        EXPECT_EQ(ReadFileBytes(PresetFile(c.to)), MarkedPreset(c.to));
    }
}

// At the bound the button writes the same number again; the preset's edits
// are stored and it is shown again from its file.
TEST_F(PresetsTest, PlusAtTheTopStoresAndReloads)
{
    Switch("65535");
    Command(1)->SetValue("top");
    Press(VarnokConfigurationFrm::ID_INC);
    EXPECT_EQ(Number()->GetValue(), "65535");
    EXPECT_EQ(ReadFileBytes(PresetFile(65535)), "top\r\n\r\n\r\n\r\n\r\n\r\n");
    ExpectShown(65535, "top");
}

// A switch writes nothing for a preset without edits or whose six commands
// are all empty, also over an existing file.
TEST_F(PresetsTest, SwitchingWritesNothingForUntouchedOrEmptyPresets)
{
    WriteFileBytes(PresetFile(3), MarkedPreset(3));
    Switch("3");
    const FileStamp stamp = AgeFile(PresetFile(3));

    Press(VarnokConfigurationFrm::ID_INC);
    ExpectShown(4, "");
    Press(VarnokConfigurationFrm::ID_DEC);
    ExpectShown(3, "p3");
    Command(1)->SetValue("");
    Switch("5");
    ExpectShown(5, "");
    Command(1)->SetValue("x");
    Command(1)->SetValue("");
    Switch("6");

    EXPECT_TRUE(StampOf(PresetFile(3)) == stamp);
    EXPECT_EQ(ReadFileBytes(PresetFile(3)), MarkedPreset(3));
    EXPECT_EQ(DirectoryEntries("."), std::vector<wxString>{PresetFile(3)});
}

// Real typing: selecting "1" and typing "2" and then "5" switches twice, and
// the preset passed through is not written; edits go to the preset they
// were made on. The "5" goes where the window left the caret, as a user's
// next key does, whether typed on its own or right behind the "2".
TEST_F(PresetsTest, TypingSwitchesAtEveryKey)
{
    for ( long n : {2, 25} )
        WriteFileBytes(PresetFile(n), MarkedPreset(n));
    const FileStamp stamp2 = AgeFile(PresetFile(2));

    TypeIntoNumber("2", Caret::SelectAll, "2");
    ExpectShown(2, "p2");
    TypeIntoNumber("5", Caret::AsLeft, "25");
    ExpectShown(25, "p25");
    Switch("1");
    TypeIntoNumber("25", Caret::SelectAll, "25");
    ExpectShown(25, "p25");
    EXPECT_TRUE(StampOf(PresetFile(2)) == stamp2);

    Command(5)->SetValue("edit");
    TypeIntoNumber("x", Caret::SelectAll, "0", PositiveMessage);
    ExpectShown(0, "");
    EXPECT_EQ(ReadFileBytes(PresetFile(25)), "p25\r\n\r\n\r\n\r\nedit\r\n\r\n");
    EXPECT_FALSE(wxFileExists(PresetFile(0)));
}

// After a refused number the field's "0" is selected once the message is
// gone, so the next digit typed replaces it: "-" and then "5" show preset 5,
// not preset 50.
TEST_F(PresetsTest, DigitTypedAfterARefusalReplacesTheZero)
{
    for ( long n : {5, 50} )
        WriteFileBytes(PresetFile(n), MarkedPreset(n));

    TypeIntoNumber("-", Caret::SelectAll, "0", PositiveMessage);
    ExpectShown(0, "");
    TypeIntoNumber("5", Caret::AsLeft, "5");
    ExpectShown(5, "p5");
}

// When the shown preset cannot be stored, "+" and "-" stay where they are:
// one message, the number and the unsaved edits kept.
TEST_F(PresetsTest, FailedStoreStopsAButton)
{
    for ( int button : {VarnokConfigurationFrm::ID_INC, VarnokConfigurationFrm::ID_DEC} )
    {
        SCOPED_TRACE(button);
        Switch("3");
        Command(1)->SetValue("edit");
        ASSERT_TRUE(wxMkdir(PresetFile(3)));

        Press(button, CreateMessage);
        EXPECT_EQ(Number()->GetValue(), "3");
        EXPECT_EQ(CurrentPresetNumber, 3);
        EXPECT_EQ(Command(1)->GetValue(), "edit");
        EXPECT_FALSE(PresetSaved);

        // Once the place is writable again the same press goes through.
        ASSERT_TRUE(wxRmdir(PresetFile(3)));
        Press(button);
        EXPECT_EQ(ReadFileBytes(PresetFile(3)), "edit\r\n\r\n\r\n\r\n\r\n\r\n");
        ExpectShown(button == VarnokConfigurationFrm::ID_INC ? 4 : 2, "");
        wxRemoveFile(PresetFile(3));
    }
}

// When the shown preset cannot be stored, a change of the field puts the
// shown preset's number back, once, and keeps the unsaved edits, whatever
// was typed.
TEST_F(PresetsTest, FailedStoreKeepsTheShownPresetOnTyping)
{
    // Shows preset 3 with an unsaved edit and a directory in its file's place.
    auto editUnwritable = [&] {
        Switch("3");
        Command(6)->SetValue("edit");
        if ( wxFileExists(PresetFile(3)) )
            wxRemoveFile(PresetFile(3));
        ASSERT_TRUE(wxMkdir(PresetFile(3)));
    };
    auto expectKept = [&] {
        EXPECT_EQ(Number()->GetValue(), "3");
        EXPECT_EQ(CurrentPresetNumber, 3);
        EXPECT_EQ(Command(6)->GetValue(), "edit");
        EXPECT_FALSE(PresetSaved);
        EXPECT_TRUE(Text(VarnokConfigurationFrm::ID_COPYPASTE)->GetValue().EndsWith("pulsor.exe\" 3"));
        EXPECT_TRUE(wxRmdir(PresetFile(3)));
    };

    for ( const char* text : {"34", "4", "x", ""} )
    {
        SCOPED_TRACE(text);
        editUnwritable();
        Switch(text, CreateMessage);
        expectKept();
    }

    // The same with a real key: the digit typed after "3" is taken back.
    editUnwritable();
    TypeIntoNumber("4", Caret::AtEnd, "3", CreateMessage);
    expectKept();
}
