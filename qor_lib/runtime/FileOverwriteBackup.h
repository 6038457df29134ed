#pragma once

// Saving never loses the user's old file: before a saver writes its target, an existing file of that name is
// moved aside to a backup beside it ("a.3dm" to "a_bak.3dm", numbered when that name is taken). When the
// saver is done the backup goes away only if the saver reported that it wrote the whole file; when it wrote
// nothing the old file comes back under its own name; otherwise both stay for the user to choose from.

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
    // The writer completed the file.
    void SetSucceeded() { m_Succeeded = true; }

    const std::wstring& GetTargetPath() const { return m_Target; }
    const std::wstring& GetBackupPath() const { return m_Backup; }
    bool IsFailed() const { return m_Failed; }

private:
    std::wstring m_Target;
    std::wstring m_Backup;
    bool m_Failed = false;
    bool m_Succeeded = false;
};
