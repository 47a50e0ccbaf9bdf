// The bytes of a preset file: splitting them into lines, and turning a command into a line's bytes and back.
#ifndef VARNOK_PRESETS_PRESET_FORMAT_H
#define VARNOK_PRESETS_PRESET_FORMAT_H

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

/// Number of commands in a preset, and so of lines in its file.
constexpr std::size_t PresetLineCount = 6;

/// Splits a preset file's bytes into lines while they are fed in, in chunks of
/// any size, the same way whatever the platform: CR LF or a bare LF ends a
/// line, any other CR stays in the text, a byte 0x1A ends the data, and a
/// line's text stops at its first NUL byte. It takes no byte past the end of
/// the sixth line, so a caller can stop reading a file there.
class PresetLineReader
{
public:
    /// Makes room for all six lines at once, so that no line is moved later.
    PresetLineReader() { m_lines.reserve(PresetLineCount); }

    /// Takes the next bytes of the file and answers how many it used: all of
    /// them, or fewer once the sixth line is complete or a 0x1A has ended the
    /// data, and none after that.
    std::size_t Feed(const char* data, std::size_t size);

    /// Ends the data (end of file or a read error): the bytes after the last
    /// line end, if there are any, make a last line.
    void Finish();

    /// True once the data has ended or six lines are complete.
    bool IsDone() const { return m_done; }

    /// The complete lines so far, at most six, without their line ends and cut
    /// at their first NUL byte.
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    void Append(char c);
    void EndLine();

    std::vector<std::string> m_lines;
    std::string m_text;          // text of the line being read
    bool m_lineStarted = false;  // the line being read has at least one byte
    bool m_pendingCR = false;    // its last byte was a CR that an LF may still join
    bool m_sawNul = false;       // its text has ended at a NUL byte
    bool m_done = false;
};

/// The command held by one line's bytes: UTF-8 where the bytes are valid
/// UTF-8, else Windows-1252 (the ANSI code page on Windows), which files
/// written on Windows hold.
wxString DecodePresetLine(const std::string& bytes);

/// The bytes that store a command on its line, cut at the command's first NUL:
/// on Windows the ANSI code page where that gives the command back unchanged,
/// elsewhere and otherwise UTF-8. False (and bytes untouched) for a text that
/// no line can give back, such as one holding a lone surrogate.
bool EncodePresetLine(const wxString& command, std::string& bytes);

#endif // VARNOK_PRESETS_PRESET_FORMAT_H
