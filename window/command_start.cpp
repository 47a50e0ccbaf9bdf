// Starting a composed command line as a new process: wxExecute() on Windows,
// posix_spawn() with the Windows program's arguments elsewhere.
#include "window/command_start.h"

#include "window/frm_helpers.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#ifndef __WINDOWS__
    #include <cstdint>
    #include <string>
    #include <vector>

    #include <errno.h>
    #include <pthread.h>
    #include <signal.h>
    #include <spawn.h>
    #include <sys/wait.h>
    #include <unistd.h>
#endif

#ifndef __WINDOWS__

namespace
{

bool IsArgumentBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

/// Splits the part of a command line after the program's name into arguments
/// as the C runtime of a Windows program does: blanks and tabs outside double
/// quotes separate arguments; a double quote opens or closes a quoted run;
/// inside a quoted run two double quotes give one literal quote; 2n
/// backslashes before a double quote give n backslashes and leave the quote
/// its meaning, 2n+1 give n backslashes and a literal quote; any other
/// backslash is kept as it is.
std::vector<wxString> SplitArguments(const wxString& text)
{
    std::vector<wxString> arguments;
    const size_t length = text.length();
    size_t pos = 0;
    for ( ;; )
    {
        while ( pos < length && IsArgumentBlank(text[pos]) )
            ++pos;
        if ( pos == length )
            break;

        wxString argument;
        bool quoted = false;
        while ( pos < length && (quoted || !IsArgumentBlank(text[pos])) )
        {
            const wxUniChar c = text[pos];
            if ( c == '\\' )
            {
                size_t backslashes = 0;
                while ( pos < length && text[pos] == '\\' )
                {
                    ++backslashes;
                    ++pos;
                }
                if ( pos < length && text[pos] == '"' )
                {
                    argument.append(backslashes / 2, '\\');
                    if ( backslashes % 2 == 1 )
                    {
                        argument += '"';
                        ++pos;
                    }
                    // With an even count the quote is handled as any other.
                }
                else
                {
                    argument.append(backslashes, '\\');
                }
            }
            else if ( c == '"' )
            {
                if ( quoted && pos + 1 < length && text[pos + 1] == '"' )
                {
                    argument += '"';
                    pos += 2;
                }
                else
                {
                    quoted = !quoted;
                    ++pos;
                }
            }
            else
            {
                argument += c;
                ++pos;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

/// The body of a thread that waits for one started program to end and so
/// removes it from the process table.
void* ReapProgram(void* pid)
{
    const pid_t child = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(pid));
    while ( waitpid(child, nullptr, 0) < 0 && errno == EINTR )
        ;
    return nullptr;
}

/// Lets a started program that ends leave no zombie behind while the window
/// runs, without touching the toolkit's own handling of its children.
///
/// The toolkit's wxExecute() learns of its children's ends through a SIGCHLD
/// handler of its own, and a process has only one handler per signal: one of
/// ours would replace it, or be replaced by it, and waiting for any child
/// would take the toolkit's children away from it. GLib's child watch is no
/// way out either, as it too may install a SIGCHLD handler of its own. A
/// detached thread that waits for exactly this child needs none of that, and
/// only lives as long as the program runs.
void ReapWhenEnded(pid_t pid)
{
    pthread_attr_t attributes;
    if ( pthread_attr_init(&attributes) != 0 )
        return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Should no thread be had, the program still runs; only its end stays in
    // the process table until the window's process ends.
    pthread_create(&thread, &attributes, ReapProgram,
                   reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
    pthread_attr_destroy(&attributes);
}

/// Starts the program at path, relative to the current directory or not,
/// with the given name as its argv[0] and then the given arguments, with
/// this process's current directory, environment, standard input, output
/// and error, and nothing else open. Answers 0 once the program runs, else
/// the system's error: the start itself reports a file that is no program
/// for this system (ENOEXEC), a missing file or a "#!" line that names a
/// missing interpreter (ENOENT), and a directory or a file without execute
/// permission (EACCES).
///
/// posix_spawn() hands that error back to its caller, where the toolkit's
/// execvp() meets it in the child only. Nor does posix_spawn() hand a file
/// that is no program to /bin/sh, as execvp() does: the shell would run
/// whatever lines of it made sense to it, and the user would hear nothing.
int SpawnProgram(const std::string& path, const std::string& name,
                 const std::vector<wxString>& arguments)
{
    // Each argument converted as the toolkit converts those it starts a
    // program with; the buffers keep the bytes alive until the start.
    std::vector<wxCharBuffer> buffers;
    buffers.reserve(arguments.size());
    for ( const wxString& argument : arguments )
        buffers.push_back(wxSafeConvertWX2MB(argument.wc_str()));

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(name.c_str()));
    for ( wxCharBuffer& buffer : buffers )
        argv.push_back(buffer.data());
    argv.push_back(nullptr);

    // The window's own descriptors (its display connection, the toolkit's
    // pipes) are none of the program's business.
    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if ( error != 0 )
        return error;
    error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The program starts with no signal blocked or ignored, whatever the
    // window's thread blocks or ignores.
    posix_spawnattr_t attributes;
    if ( error == 0 )
        error = posix_spawnattr_init(&attributes);
    if ( error == 0 )
    {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        error = posix_spawnattr_setsigmask(&attributes, &none);
        if ( error == 0 )
            error = posix_spawnattr_setsigdefault(&attributes, &all);
        if ( error == 0 )
            error = posix_spawnattr_setflags(&attributes,
                                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        if ( error == 0 )
            error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
        if ( error == 0 )
            ReapWhenEnded(pid);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // anonymous namespace

#endif // !__WINDOWS__

void StartCommandLine(const wxString& commandLine)
{
#ifdef __WINDOWS__
    // Windows hands the whole line to the program, which splits it itself.
    wxExecute(commandLine, wxEXEC_ASYNC);
#else
    // The toolkit here splits a command line by shell rules of its own (a
    // backslash escapes, quotes nest differently), which would garble both
    // the directory's name and the preset text. So the program is taken as
    // the composed line names it, unparsed, and only the text after it is
    // split, into the arguments the Windows program would see.
    //
    // A current directory that cannot be read has been reported as the line
    // was composed; the line then names the root's pulsor.exe, and the
    // start is refused rather than run a program of another directory. So
    // it is read here without a second report, and the line's program is
    // checked against what was read, converted as CurrentDirectory() does.
    std::string directory;
    const int readError = ReadCurrentDirectoryBytes(directory);
    const wxString program = wxString(directory.c_str(), *wxConvFileName) + '/' + PulsorName;
    wxString presetText;
    wxCHECK_RET(commandLine.StartsWith("\"" + program + "\" ", &presetText),
                "the command line does not start the companion program");

    // The program is started by its path relative to the current directory,
    // which the system resolves however deep the directory lies, where an
    // absolute path longer than PATH_MAX fails with ENAMETOOLONG. Its
    // argv[0] is the absolute path, made of the directory's bytes as the
    // system gives them: what a Windows program finds at the head of its
    // command line, naming the same file whatever the directory's name holds.
    const std::string relativePath = std::string("./") + PulsorName;
    const int error = readError != 0
        ? readError
        : SpawnProgram(relativePath, directory + '/' + PulsorName, SplitArguments(presetText));
    if ( error != 0 )
    {
        // The toolkit's own wording, so that its translation applies too.
        wxLogSysError(error, _("Execution of command '%s' failed"), commandLine);
    }
#endif
}
