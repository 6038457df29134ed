#pragma once

// A C stdio stream opened from a wide path, for the readers and writers that use the C library's functions.
// A file opened for writing ("w" modes) is written to a new file beside the target, so a full disk or a
// crash never leaves a half-written file in place of a complete one. Closing checks that every byte was
// written and synced; write errors are reported to the user and flag the saver's overwrite-backup guard as
// failed. CrtFile never declares a save successful: only the saver knows whether it wrote everything it
// meant to (FileOverwriteBackup::SetSucceeded).
//  - Without a guard, a file that closed without a write error replaces the target at once.
//  - With a guard, the written file goes to the guard, which puts it in place when it ends: over the target
//    after the saver's success, otherwise only where the target's name is free.
//  - After a write error the incomplete file is kept under the target's name only where that name is free
//    (the old file went to its backup), for the user to rescue what it holds; otherwise it is deleted.

#include <cstdio>
#include <functional>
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
    // Returns false when a write error was found (shown to the user); true says only that every byte the
    // writer gave reached the disk.
    bool Close();

    FILE* Get() const { return m_File; }
    operator FILE*() const { return m_File; }
    const std::wstring& GetPath() const { return m_Path; }

private:
    bool OpenReplacement(const std::string& target, const std::string& mode);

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

// Moves a file written beside `target` to the target's name and makes the move durable. With `replace`
// an existing target gives way; without it the move happens only where the name is free. When the move
// fails the written file is deleted. Byte paths.
bool MoveWrittenFile(const std::string& written, const std::string& target, bool replace);

// One whole save of `path` through CrtFile: the old file moved aside (FileOverwriteBackup), the open stream
// handed to `writer`, and success declared only when the writer returned true and the close found no write
// error. False otherwise; the old file then stays, under its backup name when the writer left anything.
bool WriteFileWithOverwriteBackup(const std::wstring& path, const std::function<bool(FILE* file)>& writer,
                                  const wchar_t* mode = L"wb");
