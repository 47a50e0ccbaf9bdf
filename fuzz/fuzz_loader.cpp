// Fuzz target of the preset file reader: any bytes, fed in any chunks, read as at most six clean lines.
#include "presets/preset_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void Check(bool condition)
{
    if ( !condition )
        std::abort();
}

// The lines of the whole buffer read the plain way, to hold the chunked
// reader against, and how many bytes a reader must take to find them: up to
// the end of the sixth line, up to a 0x1A, or all.
std::vector<std::string> ReadWhole(const char* data, std::size_t size, std::size_t& used)
{
    const void* ctrlZ = std::memchr(data, 0x1A, size);
    const std::size_t end = ctrlZ ? static_cast<const char*>(ctrlZ) - data : size;
    used = ctrlZ ? end + 1 : size;

    std::vector<std::string> lines;
    std::size_t pos = 0;
    while ( pos < end && lines.size() < PresetLineCount )
    {
        const void* lf = std::memchr(data + pos, '\n', end - pos);
        const std::size_t lineEnd = lf ? static_cast<const char*>(lf) - data : end;
        std::string line(data + pos, lineEnd - pos);
        if ( lf && !line.empty() && line.back() == '\r' )
            line.pop_back();
        lines.push_back(line.substr(0, line.find('\0')));
        pos = lf ? lineEnd + 1 : end;
        if ( lf && lines.size() == PresetLineCount )
            used = pos;
    }
    return lines;
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    const char* data = reinterpret_cast<const char*>(input);

    // Chunk sizes of 0 to 31 bytes, taken in turn from the input's own bytes.
    PresetLineReader reader;
    std::size_t pos = 0;
    std::size_t used = 0;
    for ( std::size_t k = 0; !reader.IsDone() && pos < size; ++k )
    {
        std::size_t chunk = input[k % size] % 32;
        if ( chunk == 0 )
        {
            Check(reader.Feed(data + pos, 0) == 0);
            chunk = 1;
        }
        chunk = std::min(chunk, size - pos);
        const std::size_t took = reader.Feed(data + pos, chunk);
        Check(took <= chunk);
        Check(took == chunk || reader.IsDone());
        used += took;
        pos += chunk;
    }
    reader.Finish();
    Check(reader.IsDone());
    Check(reader.Feed(data, size) == 0);

    std::size_t wholeUsed = 0;
    const std::vector<std::string> whole = ReadWhole(data, size, wholeUsed);
    const std::vector<std::string>& lines = reader.GetLines();
    Check(lines.size() <= PresetLineCount);
    Check(lines == whole);
    Check(used == wholeUsed);

    for ( const std::string& line : lines )
    {
        Check(line.find('\n') == std::string::npos);
        Check(line.find('\0') == std::string::npos);

        // The command read must hold no line end or NUL either, and saving
        // it must give a line that reads back as the same command.
        const wxString command = DecodePresetLine(line);
        Check(command.find(wxUniChar('\n')) == wxString::npos);
        Check(command.find(wxUniChar(0)) == wxString::npos);
        std::string saved;
        Check(EncodePresetLine(command, saved));
        Check(DecodePresetLine(saved) == command);
    }
    return 0;
}
