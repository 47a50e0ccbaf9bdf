// Starting a composed command line as a new process, on each platform.
#ifndef VARNOK_WINDOW_COMMAND_START_H
#define VARNOK_WINDOW_COMMAND_START_H

#include <wx/string.h>

/// Starts a command line that runs the current directory's companion program
/// (a quoted path, one blank, the preset-number text) without waiting for
/// it. A start that fails is logged as the toolkit logs it on Windows: at
/// error level, with the system's error appended, shown at the next idle
/// time by the log target.
void StartCommandLine(const wxString& commandLine);

#endif // VARNOK_WINDOW_COMMAND_START_H
