// The shown preset: its six commands, its saved flag and number, and its file.
#ifndef VARNOK_PRESETS_PRESET_STORE_H
#define VARNOK_PRESETS_PRESET_STORE_H

#include <wx/string.h>

#include <cstdint>

/// Number of the preset last loaded (also when its file was missing) or last
/// saved, so the number of the preset the window shows. 0 at start.
extern std::int32_t CurrentPresetNumber;

/// True while the shown preset holds nothing that still needs saving; while
/// it is set, SavePreset() writes nothing.
extern bool PresetSaved;

/// The commands of pushes 1 to 6 of the shown preset; empty means no command.
extern wxString PresetCommand1;
extern wxString PresetCommand2;
extern wxString PresetCommand3;
extern wxString PresetCommand4;
extern wxString PresetCommand5;
extern wxString PresetCommand6;

/// Decimal text of n (no sign, no leading zeros) in a buffer of the store's
/// that the next call overwrites; empty for a negative n.
const char* NumberToText(std::int32_t n);

/// Replaces the six commands with those of preset n's file ("commands" + n +
/// ".ini" in the current directory), reading at most its first six lines.
/// False when the file cannot be opened (the commands are then empty and
/// PresetSaved set) or n is negative (nothing changes).
bool LoadPreset(std::int32_t n);

/// Writes the six commands to preset n's file, six lines ended by CR LF,
/// unless PresetSaved is set or all six are empty (then it only sets
/// PresetSaved). A symbolic link stays a link and its target gets the
/// commands. The new file replaces the old one only once it is complete,
/// where replacing changes nothing but the content; where the replace is
/// refused (the folder's rights, a mount over the name), or the file has
/// other hard links, another owner or group or an access control list of its
/// own, the existing file is written in place, once the disk has set the
/// room for the new content aside. False when the file could not be written,
/// as on a full disk, when it (after its links) is something other than an
/// ordinary file, or when n is negative: nothing in the variables changes
/// then, nor on disk, except where a file written in place fails after the
/// room for it was found (a failing disk).
bool SavePreset(std::int32_t n);

#endif // VARNOK_PRESETS_PRESET_STORE_H
