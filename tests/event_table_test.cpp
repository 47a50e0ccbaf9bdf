// The window's event table: which control and event kind reach the window, and in which order.
#include "tests/gui_fixture.h"

#include "presets/preset_store.h"

#include <wx/frame.h>
#include <wx/hyperlink.h>

namespace
{

// The event table accessors are protected; a derived class may name them.
struct TableReader : wxEvtHandler
{
    // Reads the event table that a handler's own class declares, through the protected accessor.
    static const wxEventTable* Of(const wxEvtHandler& handler)
    {
        // The pointer to member names the protected GetEventTable through the derived class, which
        // the language allows. Calling it on a plain wxEvtHandler reference dispatches to the real
        // object's class, here the frame's table.
        return (handler.*&TableReader::GetEventTable)();
    }
};

// One expected table row: the id it reacts to and the event kind.
struct Row
{
    int id;
    wxEventType kind;
};

} // anonymous namespace

using EventTableTest = WindowTest;

TEST_F(EventTableTest, RowsFollowTheWindowEventsThenTheCreationOrder)
{
    using F = VarnokConfigurationFrm;
    // Row i of the frame's table must match entry i here, so this order is part of the check.
    const Row expected[] = {
        {wxID_ANY, wxEVT_CLOSE_WINDOW},
        {wxID_ANY, wxEVT_ACTIVATE},
        {F::ID_COPYBTN, wxEVT_BUTTON},
        {F::ID_TEST, wxEVT_BUTTON},
        {F::ID_BROWSE6, wxEVT_BUTTON},
        {F::ID_BROWSE5, wxEVT_BUTTON},
        {F::ID_BROWSE4, wxEVT_BUTTON},
        {F::ID_BROWSE3, wxEVT_BUTTON},
        {F::ID_BROWSE2, wxEVT_BUTTON},
        {F::ID_COMMAND6, wxEVT_TEXT},
        {F::ID_COMMAND5, wxEVT_TEXT},
        {F::ID_COMMAND4, wxEVT_TEXT},
        {F::ID_COMMAND3, wxEVT_TEXT},
        {F::ID_COMMAND2, wxEVT_TEXT},
        {F::ID_BROWSE1, wxEVT_BUTTON},
        {F::ID_COMMAND1, wxEVT_TEXT},
        {F::ID_DEC, wxEVT_BUTTON},
        {F::ID_INC, wxEVT_BUTTON},
        {F::ID_PRESETNUM, wxEVT_TEXT},
    };

    const wxEventTable* table = TableReader::Of(*Frame());
    ASSERT_NE(table, nullptr);
    wxFrame plain;
    // Comparing against a bare wxFrame's table shows the window's table chains directly onto
    // wxFrame's.
    EXPECT_EQ(table->baseTable, TableReader::Of(plain)) << "the table must build on the frame's";

    size_t row = 0;
    // A table ends at the entry whose handler is null; the loop counts rows up to it.
    for ( ; table->entries[row].m_fn; ++row )
    {
        SCOPED_TRACE(row);
        // Stops before expected is read past its end.
        ASSERT_LT(row, std::size(expected)) << "more rows than controls and window events";
        const wxEventTableEntry& entry = table->entries[row];
        EXPECT_EQ(entry.m_id, expected[row].id);
        // A last id of wxID_ANY makes the row match m_id alone rather than a range up to m_lastId.
        EXPECT_EQ(entry.m_lastId, wxID_ANY) << "a row takes one id, never a range";
        EXPECT_EQ(entry.m_eventType, expected[row].kind);
        EXPECT_EQ(entry.m_callbackUserData, nullptr);
    }
    EXPECT_EQ(row, std::size(expected));
    // After the loop, row indexes the terminator itself.
    EXPECT_EQ(table->entries[row].m_eventType, wxEVT_NULL) << "the table ends with its terminator";
}

// Controls without a row: typing over the command line or clicking a link
// changes nothing of the shown preset.
TEST_F(EventTableTest, CommandLineFieldAndLinksReachNoHandler)
{
    wxTextCtrl* line = Text(VarnokConfigurationFrm::ID_COPYPASTE);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(PresetSaved);
    // SetValue raises a text event, unlike ChangeValue, so an unwanted handler would clear the
    // saved flag or change the shown preset.
    line->SetValue("typed over");
    EXPECT_TRUE(PresetSaved);
    EXPECT_EQ(Text(VarnokConfigurationFrm::ID_PRESETNUM)->GetValue(), "1");

    const wxEventTable* table = TableReader::Of(*Frame());
    for ( size_t row = 0; table->entries[row].m_fn; ++row )
    {
        const int id = table->entries[row].m_id;
        EXPECT_NE(id, VarnokConfigurationFrm::ID_COPYPASTE);
        EXPECT_NE(id, VarnokConfigurationFrm::ID_WEBSITE);
        EXPECT_NE(id, VarnokConfigurationFrm::ID_WEBSITE2);
        // Checked on every row, whatever its id, so no control's link click is caught.
        EXPECT_NE(table->entries[row].m_eventType, wxEVT_HYPERLINK)
            << "a link's click must take the toolkit's default: open the address";
    }
}
