#pragma once

// A C stdio stream opened from a wide path, for the readers and writers that use the C library's functions.
// A file opened for writing ("w" modes) is written to a new file beside the target and moves over the target
// only when closing found every byte written and synced, so a full disk or a crash never leaves a
// half-written file in place of a complete one. Write errors are reported to the user and to the saver's
// overwrite-backup guard.

#include <cstdio>
#include <string>

class FileOverwriteBackup;

class CrtFile
{
public:
    CrtFile() = default;
    CrtFile(const std::wstring& path, const wchar_t* mode, FileOverwriteBackup* backup = nullptr);
    ~CrtFile();
    CrtFile(const CrtFile&) = delete;
    CrtFile& operator=(const CrtFile&) = delete;

    // A write mode that cannot open its file shows the file-write error; a read that cannot is silent.
    bool Open(const std::wstring& path, const wchar_t* mode, FileOverwriteBackup* backup = nullptr);
    // Returns false when a write error was found.
    bool Close();

    FILE* Get() const { return m_File; }
    operator FILE*() const { return m_File; }
    const std::wstring& GetPath() const { return m_Path; }

private:
    bool OpenReplacement(const std::string& target, const std::string& mode);
    // Moves the written file over the target; false when that failed.
    bool CommitReplacement();
    void DiscardReplacement();

    std::wstring m_Path;
    FILE* m_File = nullptr;
    bool m_WriteMode = false;
    FileOverwriteBackup* m_Backup = nullptr;
    // Write mode: the file the target is replaced by, and the target with symbolic links resolved.
    std::string m_TempPath;
    std::string m_TargetPath;
};

// The file-write error box naming `path` (warning, OK button); nothing for an empty path or while the
// command-line start-up script runs.
void ShowFileWriteErrorDialog(const std::wstring& path);
