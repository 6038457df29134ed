#pragma once

// Saving never loses the user's old file, and at every instant the document's name holds the old file or
// the new one whole. Savers write a new file beside the target (CrtFile does so for them) and only a saver
// that reported the whole file written lets that file take the target's name, by one rename. While the
// save runs the old file also has a second name beside it ("a.3dm" also as "a_bak.3dm", numbered when that
// name is taken): a hard link, not a copy and not a move, so the old file stays under its own name until
// the rename. The backup name goes when the guard ends, unless the target's name no longer holds the old
// file while the save did not succeed (a library that wrote over the target in place): then both stay for
// the user to choose from. A crash during the save leaves the old file under its name.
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

// The second name the old file at `path` was given for the time of the save; empty when there was no
// regular file with content at `path` or the link could not be made.
std::wstring PrepareFileOverwriteBackup(const std::wstring& path);

// After the save: removes the backup name when the target's name holds a file, else gives the old file
// its name back.
void RemoveFileOverwriteBackup(const std::wstring& path, const std::wstring& backupPath);

// The scoped guard every saver creates for its target before writing it.
class FileOverwriteBackup
{
public:
    explicit FileOverwriteBackup(const std::wstring& target);
    ~FileOverwriteBackup();
    FileOverwriteBackup(const FileOverwriteBackup&) = delete;
    FileOverwriteBackup& operator=(const FileOverwriteBackup&) = delete;

    // The writer found a write error; the new file never takes the target's name.
    void SetFailed() { m_Failed = true; }
    // The saver completed the file. Only the saver calls this, never CrtFile.
    void SetSucceeded() { m_Succeeded = true; }

    const std::wstring& GetTargetPath() const { return m_Target; }
    const std::wstring& GetBackupPath() const { return m_Backup; }
    bool IsFailed() const { return m_Failed; }
    bool IsSucceeded() const { return m_Succeeded; }

    // CrtFile hands over the complete file it wrote beside the target (`written`, with the target it stands
    // for, symbolic links resolved; byte paths). When the guard ends after the saver's success it replaces
    // the target; otherwise it is deleted.
    void AdoptWrittenFile(const std::string& written, const std::string& target);

private:
    std::wstring m_Target;
    std::wstring m_Backup;
    bool m_Failed = false;
    bool m_Succeeded = false;
    std::string m_Written;
    std::string m_WrittenTarget;
};
