// Putting a complete new file in the place of an old one, telling a refusal from a lack of room, and closing a written file.
#ifndef VARNOK_PRESETS_FILE_REPLACE_H
#define VARNOK_PRESETS_FILE_REPLACE_H

#include <wx/ffile.h>
#include <wx/string.h>

/// What became of an attempt to replace a file with a complete new one.
enum class ReplaceOutcome
{
    Replaced,   ///< the new file has taken the old one's place
    Refused,    ///< nothing changed: the folder or the file does not allow
                ///< the replace (rights, a file mounted over its name, a
                ///< name too long), or it would change more than the content
    Failed,     ///< nothing changed: the disk has no room for the new content
                ///< (a full disk, a quota, a size limit) or is failing
    Stranded    ///< the old file is gone and the new content could not be put
                ///< under its name: the temporary file, its only copy, stays
};

/// Closes the stream once, whatever fclose() answers, and answers whether
/// that succeeded (a failed close may have lost written data). Unlike
/// wxFFile::Close(), which keeps a stream whose fclose() failed marked open
/// although fclose() has freed it, so that a second Close() or the
/// destructor would close a freed stream.
bool CloseStream(wxFFile& file);

/// The system's code for why the last call failed: errno, or GetLastError()
/// on Windows.
unsigned long LastSystemError();

/// True when error tells that the disk cannot take the content at all: no
/// room is left, a quota or a size limit is reached, or the disk is failing.
/// Writing the old file in place would meet the same end, so a replace that
/// fails so is not tried again in place.
bool IsOutOfRoom(unsigned long error);

/// What a replace that failed with error comes to: Failed where the disk is
/// out of room (see IsOutOfRoom()), otherwise Refused, so that the existing
/// file is written in place as a plain open for writing would write it.
ReplaceOutcome OutcomeOfError(unsigned long error);

/// Puts the complete temporary file in the place of target in one step, so
/// that the name always holds either the old or the new content.
ReplaceOutcome RenameOver(const wxString& tmpName, const wxString& target);

#ifdef __WINDOWS__
/// Finishes a replace of target by tmpName whose ReplaceFileW() failed with
/// error. Where the old file is no longer under its name (the replacement
/// could not be moved), the temporary file is moved there; otherwise nothing
/// is done and the error tells a refusal from a lack of room.
ReplaceOutcome AfterFailedReplace(unsigned long error, const wxString& tmpName,
                                  const wxString& target);
#endif

#endif // VARNOK_PRESETS_FILE_REPLACE_H
