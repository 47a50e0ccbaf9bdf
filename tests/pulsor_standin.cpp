// Stand-in for pulsor.exe in the tests: records how it was started and what its preset file held.
//
// Writes "args:", each argument in <>, a line end, then the bytes of the
// preset file that the first argument's leading number names (as the real
// program reads it; nothing when there is none). The record is written to
// ".record.<id>" and renamed to "record.<id>" once complete, so a test that
// polls for it never reads half of it.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv)
{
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
    const std::string partial = ".record." + id;
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if ( !out )
        return 1;
    const bool written = std::fwrite(record.data(), 1, record.size(), out) == record.size();
    if ( std::fclose(out) != 0 || !written )
        return 1;
    return std::rename(partial.c_str(), ("record." + id).c_str()) == 0 ? 0 : 1;
}
