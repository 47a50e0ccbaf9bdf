// Putting a complete new file in the place of an old one, telling a refusal from a lack of room, and closing a written file.
#include "presets/file_replace.h"

#include <wx/filefn.h>

#include <stdio.h>

#ifdef __UNIX__
    #include <errno.h>
#endif
#ifdef __WINDOWS__
    #include <wx/msw/wrapwin.h>
#endif

#ifdef __WINDOWS__
namespace
{

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers do not define.
constexpr unsigned long DiskQuotaExceeded = 1295;

} // anonymous namespace
#endif

bool CloseStream(wxFFile& file)
{
    if ( !file.IsOpened() )
        return true;
    return fclose(file.Detach()) == 0;
}

unsigned long LastSystemError()
{
#ifdef __WINDOWS__
    return ::GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
}

bool IsOutOfRoom(unsigned long error)
{
    // Everything else that stops a replace (rights, a file that another
    // program holds or that is mounted over its name, a read-only or
    // immutable folder, a share that cannot replace files, a name too long
    // for a temporary name beside it) may still let the file be written.
#ifdef __WINDOWS__
    switch ( error )
    {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case DiskQuotaExceeded:
        case ERROR_FILE_TOO_LARGE:
        case ERROR_CRC:
        case ERROR_SEEK:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
            return true;
    }
    return false;
#else
    const int code = static_cast<int>(error);
    return code == ENOSPC || code == EDQUOT || code == EFBIG || code == EIO;
#endif
}

ReplaceOutcome OutcomeOfError(unsigned long error)
{
    return IsOutOfRoom(error) ? ReplaceOutcome::Failed : ReplaceOutcome::Refused;
}

ReplaceOutcome RenameOver(const wxString& tmpName, const wxString& target)
{
    // Not wxRenameFile(): where a rename is refused it deletes the old file
    // and copies the new one, which is neither atomic nor the same file.
#if defined(__UNIX__)
    if ( rename(tmpName.fn_str(), target.fn_str()) == 0 )
        return ReplaceOutcome::Replaced;
#elif defined(__WINDOWS__)
    // A rename cannot replace an existing file here. ReplaceFileW swaps the
    // files in one step and keeps the old file's attributes and security; a
    // new file is moved into place, and the move reaches the disk before it
    // returns.
    if ( wxFileExists(target) )
    {
        if ( ::ReplaceFileW(target.wc_str(), tmpName.wc_str(), nullptr, 0, nullptr, nullptr) )
            return ReplaceOutcome::Replaced;
        return AfterFailedReplace(::GetLastError(), tmpName, target);
    }
    if ( ::MoveFileExW(tmpName.wc_str(), target.wc_str(), MOVEFILE_WRITE_THROUGH) )
        return ReplaceOutcome::Replaced;
#else
    if ( wxRenameFile(tmpName, target, true) )
        return ReplaceOutcome::Replaced;
#endif
    return OutcomeOfError(LastSystemError());
}

#ifdef __WINDOWS__
ReplaceOutcome AfterFailedReplace(unsigned long error, const wxString& tmpName,
                                  const wxString& target)
{
    // Without a backup name, ReplaceFileW fails with these two only after it
    // has taken the old file away from its name: with the first the old file
    // is gone, with the second it lives on under a name of the system's. The
    // new content is then only in the temporary file, which must not be
    // deleted: it is moved under the preset's name, and stays where it is
    // should that fail too.
    if ( error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 )
    {
        return ::MoveFileExW(tmpName.wc_str(), target.wc_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? ReplaceOutcome::Replaced
                   : ReplaceOutcome::Stranded;
    }
    return OutcomeOfError(error);
}
#endif
