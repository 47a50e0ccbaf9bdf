// The bytes of a preset file: the line reader and the text encoding of a command.
#include "presets/preset_format.h"

#include <wx/strconv.h>

#include <cstdint>

namespace
{

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
constexpr char EndOfData = '\x1A';  // Ctrl-Z, which ends a file read in Windows text mode

// True for a byte that the line reader only appends to the line's text.
inline bool IsPlainByte(char c)
{
    return c != LineFeed && c != CarriageReturn && c != EndOfData && c != '\0';
}

// Code points of the bytes 0x80 to 0x9F in Windows-1252. Its five undefined
// bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value, as in Latin-1,
// so that no byte is lost; every other byte is its own code point.
constexpr wchar_t s_windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes bytes into text when they are well-formed UTF-8: no overlong form,
// no surrogate and nothing above U+10FFFF, so that every text has exactly one
// byte form. False, with text holding a part of the bytes, when they are not.
// Checking and decoding in one pass spares a second walk over the bytes and
// the toolkit's intermediate buffer.
bool DecodeUtf8(const std::string& bytes, wxString& text)
{
    text.reserve(bytes.size());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while ( i < size )
    {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t trail;
        unsigned char low = 0x80;   // allowed range of the first trail byte
        unsigned char high = 0xBF;
        std::uint32_t code;
        if ( lead < 0x80 )
        {
            text += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        else if ( lead >= 0xC2 && lead <= 0xDF )
        {
            trail = 1;
            code = lead & 0x1F;
        }
        else if ( lead >= 0xE0 && lead <= 0xEF )
        {
            trail = 2;
            code = lead & 0x0F;
            if ( lead == 0xE0 )
                low = 0xA0;         // overlong below U+0800
            else if ( lead == 0xED )
                high = 0x9F;        // surrogates U+D800 to U+DFFF
        }
        else if ( lead >= 0xF0 && lead <= 0xF4 )
        {
            trail = 3;
            code = lead & 0x07;
            if ( lead == 0xF0 )
                low = 0x90;         // overlong below U+10000
            else if ( lead == 0xF4 )
                high = 0x8F;        // above U+10FFFF
        }
        else
            return false;

        if ( size - i - 1 < trail )
            return false;
        for ( std::size_t k = 1; k <= trail; ++k )
        {
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ( c < low || c > high )
                return false;
            low = 0x80;
            high = 0xBF;
            code = (code << 6) | (c & 0x3F);
        }
        // A code point above U+FFFF becomes a surrogate pair where wchar_t
        // has 16 bits (Windows); wxString does that for a wxUniChar.
        text += wxUniChar(code);
        i += trail + 1;
    }
    return true;
}

wxString FromWindows1252(const std::string& bytes)
{
    wxString text;
    text.reserve(bytes.size());
    for ( const char c : bytes )
    {
        const unsigned char b = static_cast<unsigned char>(c);
        text += wxUniChar(b >= 0x80 && b <= 0x9F ? s_windows1252High[b - 0x80]
                                                 : static_cast<wchar_t>(b));
    }
    return text;
}

} // anonymous namespace

std::size_t PresetLineReader::Feed(const char* data, std::size_t size)
{
    std::size_t used = 0;
    while ( !m_done && used < size )
    {
        // Bytes that end nothing and hold nothing back are taken as one run.
        if ( !m_pendingCR )
        {
            std::size_t end = used;
            while ( end < size && IsPlainByte(data[end]) )
                ++end;
            if ( end != used )
            {
                m_lineStarted = true;
                if ( !m_sawNul )
                    m_text.append(data + used, end - used);
                used = end;
                continue;
            }
        }

        const char c = data[used++];
        if ( c == EndOfData )
        {
            Finish();
            break;
        }

        // A CR is held back until the next byte shows whether it is the first
        // half of a CR LF line end or a byte of the text.
        if ( m_pendingCR )
        {
            m_pendingCR = false;
            if ( c == LineFeed )
            {
                EndLine();
                continue;
            }
            Append(CarriageReturn);
        }

        m_lineStarted = true;
        if ( c == LineFeed )
            EndLine();
        else if ( c == CarriageReturn )
            m_pendingCR = true;
        else
            Append(c);
    }
    return used;
}

void PresetLineReader::Finish()
{
    if ( m_done )
        return;
    // A CR at the very end of the data has no LF to pair with, so it is text.
    if ( m_pendingCR )
    {
        m_pendingCR = false;
        Append(CarriageReturn);
    }
    if ( m_lineStarted )
        EndLine();
    m_done = true;
}

void PresetLineReader::Append(char c)
{
    if ( c == '\0' )
        m_sawNul = true;
    else if ( !m_sawNul )
        m_text += c;
}

void PresetLineReader::EndLine()
{
    m_lines.push_back(m_text);
    m_text.clear();
    m_lineStarted = false;
    m_sawNul = false;
    if ( m_lines.size() == PresetLineCount )
        m_done = true;
}

wxString DecodePresetLine(const std::string& bytes)
{
    wxString text;
    if ( DecodeUtf8(bytes, text) )
        return text;
#ifdef __WINDOWS__
    // A byte run that the ANSI code page rejects (possible in a multi-byte
    // code page) falls through to Windows-1252, which takes every byte.
    wxCSConv ansi(wxFONTENCODING_SYSTEM);
    std::size_t length = 0;
    const wxWCharBuffer wide = ansi.cMB2WC(bytes.data(), bytes.size(), &length);
    if ( wide.data() )
        return wxString(wide.data(), length);
#endif
    return FromWindows1252(bytes);
}

bool EncodePresetLine(const wxString& command, std::string& bytes)
{
    // A NUL ends the line's text when it is read, so nothing after it is written.
    const std::size_t nul = command.find(wxUniChar(0));
    const wxString text = nul == wxString::npos ? command : command.Left(nul);
    if ( text.empty() )
    {
        bytes.clear();
        return true;
    }

    // Every candidate is checked by reading it back, which also catches an
    // ANSI text whose bytes happen to be valid UTF-8 and would read as such.
#ifdef __WINDOWS__
    wxCSConv ansi(wxFONTENCODING_SYSTEM);
    std::size_t ansiLength = 0;
    const wxCharBuffer narrow = ansi.cWC2MB(text.wc_str(), text.length(), &ansiLength);
    if ( narrow.data() )
    {
        std::string candidate(narrow.data(), ansiLength);
        if ( DecodePresetLine(candidate) == text )
        {
            bytes.swap(candidate);
            return true;
        }
    }
#endif
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string candidate(utf8.data(), utf8.length());
    if ( DecodePresetLine(candidate) != text )
        return false;
    bytes.swap(candidate);
    return true;
}
