#pragma once

// Saving never loses the user's old file: before a saver writes its target, an existing file of that name is
// moved aside to a backup beside it ("a.3dm" to "a_bak.3dm", numbered when that name is taken). When the
// saver is done the backup goes away only if the saver itself reported that it wrote the whole file
// (SetSucceeded); when it wrote nothing the old file comes back under its own name; otherwise both stay for
// the user to choose from. Nothing but the saver declares success: a file that closed without a write error
// may still be one the saver stopped writing half-way.
//
// A saver's whole sequence:
//     FileOverwriteBackup guard(path);
//     CrtFile file(path, L"wb", &guard);
//     if (!file.Get()) return false;
//     const bool written = WriteEverything(file);     // the saver's own verdict
//     if (file.Close() && written) guard.SetSucceeded();
// (WriteFileWithOverwriteBackup in CrtFile.h does exactly this.) Savers whose libraries write the file
// themselves call SetSucceeded when the library reported success, SetFailed after an error.

#include <string>

// The backup name an existing file at `path` was moved to; empty when there was nothing to move or it could
// not be moved.
std::wstring PrepareFileOverwriteBackup(const std::wstring& path);

// After a successful save: deletes the backup when the new file exists, else moves the backup back.
void RemoveFileOverwriteBackup(const std::wstring& path, const std::wstring& backupPath);

// After a save that did not report success: moves the backup back only when nothing was written, so a
// truncated or half-written file never costs the user the old one.
void RestoreFileOverwriteBackup(const std::wstring& path, const std::wstring& backupPath);

// The scoped guard every saver creates for its target before writing it.
class FileOverwriteBackup
{
public:
    explicit FileOverwriteBackup(const std::wstring& target);
    ~FileOverwriteBackup();
    FileOverwriteBackup(const FileOverwriteBackup&) = delete;
    FileOverwriteBackup& operator=(const FileOverwriteBackup&) = delete;

    // The writer found a write error; the backup stays whatever else is reported.
    void SetFailed() { m_Failed = true; }
    // The saver completed the file. Only the saver calls this, never CrtFile.
    void SetSucceeded() { m_Succeeded = true; }

    const std::wstring& GetTargetPath() const { return m_Target; }
    const std::wstring& GetBackupPath() const { return m_Backup; }
    bool IsFailed() const { return m_Failed; }
    bool IsSucceeded() const { return m_Succeeded; }

    // CrtFile hands over the file it wrote beside the target (`written`, with the target it stands for,
    // symbolic links resolved; byte paths). When the guard ends after the saver's success it replaces the
    // target; otherwise it takes the target's name only where that name is free (the old file went to its
    // backup), else it is deleted, so the old file never gives way to a file the saver did not complete.
    void AdoptWrittenFile(const std::string& written, const std::string& target);

private:
    // Moves the adopted file into place; false when that failed.
    bool PlaceWrittenFile(bool replace);

    std::wstring m_Target;
    std::wstring m_Backup;
    bool m_Failed = false;
    bool m_Succeeded = false;
    std::string m_Written;
    std::string m_WrittenTarget;
};
