// Helpers that several files of the configuration window share.
#ifndef VARNOK_WINDOW_FRM_HELPERS_H
#define VARNOK_WINDOW_FRM_HELPERS_H

#include <wx/string.h>

#include <cstdint>
#ifndef __WINDOWS__
    #include <string>
#endif

/// The caption of every message box of the window.
extern const char* const VarnokCaption;

/// The companion program that the composed command line starts.
extern const char* const PulsorName;

/// Shows one of the window's messages: a modal box with the caption "Varnok
/// Configuration", an information icon and one OK button, with no parent
/// passed. Returns once the user has dismissed it.
void ShowVarnokMessage(const wxString& message);

/// Reads a preset-number text as strtol reads it in base 10 over the whole
/// text: optional leading white space, an optional sign, one or more digits
/// and nothing after them, within the signed 32-bit range (also where long is
/// wider). Answers false, leaving number alone, for any other text.
bool ParsePresetNumber(const wxString& text, std::int32_t& number);

/// The value of the number that a text starts with, as strtol reads it in
/// base 10: 0 when there is none, clamped to the signed 32-bit range.
std::int32_t LeadingPresetNumber(const wxString& text);

/// The current directory's path, converted as the toolkit converts file
/// names, however long it is. When it cannot be read, as when the directory
/// has been removed, logs the system's error as the toolkit's wxGetCwd()
/// does (once until the log target has shown it) and answers an empty text.
wxString CurrentDirectory();

#ifndef __WINDOWS__
/// Reads the current directory's path as the system's own bytes, however
/// long it is. Answers 0, or the system's error with bytes left empty when
/// it cannot be read; logs nothing.
int ReadCurrentDirectoryBytes(std::string& bytes);
#endif

/// The current directory's text, as CurrentDirectory() answers it, joined to
/// a file name by one path separator (a backslash on Windows), with nothing
/// added or removed: at the root two separators stand in a row.
wxString InCurrentDirectory(const wxString& fileName);

#endif // VARNOK_WINDOW_FRM_HELPERS_H
