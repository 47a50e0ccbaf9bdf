// Stand-in for pulsor.exe in the tests: records how it was started and what its preset file held.
//
// Writes "args:", each argument in <>, a line end, then the bytes of the
// preset file that the first argument's leading number names (as the real
// program reads it; nothing when there is none). The record is written to
// ".record.<id>" and renamed to "record.<id>" once complete, so a test that
// polls for it never reads half of it.
//
// It first writes "process.<id>" (complete before the record appears) with
// how it was started: "argv0:" and its argv[0] in <>, a line end, and on
// POSIX systems what it inherited: "fds:", each open descriptor in <>, then
// "blocked:" and "ignored:", each signal number in <>, one list a line.
// There, while a file named "hold" exists in the current directory, it keeps
// running after the record, for at most a minute, so that a test can act
// while it runs.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#ifndef _WIN32
    #include <dirent.h>
    #include <signal.h>
    #include <unistd.h>
#endif

namespace
{

bool WriteWhole(const std::string& name, const std::string& bytes)
{
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if ( !out )
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

#ifndef _WIN32
// The descriptors open at the start, as /proc lists them, without the one
// that lists them.
std::string OpenDescriptors()
{
    std::string list = "fds:";
    DIR* dir = opendir("/proc/self/fd");
    if ( !dir )
        return list + "unknown\n";
    while ( const dirent* entry = readdir(dir) )
    {
        if ( entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir) )
            continue;
        list += "<" + std::string(entry->d_name) + ">";
    }
    closedir(dir);
    return list + "\n";
}

// The signals blocked and those ignored at the start.
std::string SignalStates()
{
    std::string blocked = "blocked:", ignored = "ignored:";
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for ( int sig = 1; sig < NSIG; ++sig )
    {
        if ( sigismember(&mask, sig) == 1 )
            blocked += "<" + std::to_string(sig) + ">";
        struct sigaction action;
        if ( sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN )
            ignored += "<" + std::to_string(sig) + ">";
    }
    return blocked + "\n" + ignored + "\n";
}
#endif

} // anonymous namespace

int main(int argc, char** argv)
{
    // The name it was started by, as its starter and C runtime give it.
    std::string process = "argv0:<" + std::string(argc > 0 ? argv[0] : "") + ">\n";
#ifndef _WIN32
    // Read before anything here opens a file.
    process += OpenDescriptors() + SignalStates();
#endif

    std::string record = "args:";
    for ( int i = 1; i < argc; ++i )
        record += "<" + std::string(argv[i]) + ">";
    record += "\n";

    if ( argc > 1 )
    {
        const std::string presetFile =
            "commands" + std::to_string(std::strtol(argv[1], nullptr, 10)) + ".ini";
        if ( std::FILE* in = std::fopen(presetFile.c_str(), "rb") )
        {
            char chunk[4096];
            std::size_t got;
            while ( (got = std::fread(chunk, 1, sizeof chunk, in)) > 0 )
                record.append(chunk, got);
            std::fclose(in);
        }
    }

    // A random name part: process ids can come back on some systems.
    const std::string id = std::to_string(std::random_device()());
    if ( !WriteWhole("process." + id, process) )
        return 1;
    const std::string partial = ".record." + id;
    if ( !WriteWhole(partial, record) || std::rename(partial.c_str(), ("record." + id).c_str()) != 0 )
        return 1;

#ifndef _WIN32
    for ( int round = 0; round < 1200 && access("hold", F_OK) == 0; ++round )
        usleep(50 * 1000);
#endif
    return 0;
}
