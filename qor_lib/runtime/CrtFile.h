#pragma once

// A C stdio stream opened from a wide path, for the readers and writers that use the C library's functions.
// A file opened for writing ("w" modes) is written to a new file beside the target (symbolic links
// resolved, so a link stays and the file it points to gets the new data) and takes the target's name by one
// rename, so at every instant the name holds the old file or the new one whole. Closing checks that every
// byte was written and synced; write errors are reported to the user, delete the new file and flag the
// saver's overwrite-backup guard as failed. CrtFile never declares a save successful: only the saver knows
// whether it wrote everything it meant to (FileOverwriteBackup::SetSucceeded).
//  - Without a guard, a file that closed without a write error replaces the target at once.
//  - With a guard, the written file goes to the guard, which puts it in place after the saver's success
//    and deletes it otherwise.
//  - Only a regular file the user may write is replaced: a folder, a device or a read-only file is
//    refused when the file is opened.

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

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

// The file-read error box naming `path`: the file is damaged, or not of the type its name says. Nothing
// for an empty path (data that came from no file).
void ShowFileReadErrorDialog(const std::wstring& path);

// Where a save of `path` writes: the file itself behind symbolic links. False for a folder, a device or a
// read-only file, which are never replaced. `permissions` gets those the new file is given: the old file's,
// else those of any new file. Byte paths.
bool ResolveWriteTarget(const std::string& path, std::string& target, mode_t& permissions);

// Creates a new hidden file beside `target` (".name-<random>.ext": beside it, so the rename over the target
// stays on one file system; with its extension, for writers that go by it) with `permissions`, open for
// writing (and reading when `readable`). Its descriptor and name, or -1.
int CreateFileBeside(const std::string& target, mode_t permissions, bool readable, std::string& created);

// Syncs a file that a library wrote itself and checks, as far as can be told from outside, that it came out
// whole: a regular file, not empty, synced without error, and no sign that a full disk or the process's
// file-size limit cut it short.
bool IsWrittenFileWhole(const std::string& path);

// Renames a complete file written beside `target` over the target and makes the rename durable. When the
// rename fails the written file is deleted. Byte paths.
bool MoveWrittenFile(const std::string& written, const std::string& target);

// One whole save of `path` through CrtFile under a FileOverwriteBackup guard: the open stream handed to
// `writer`, and success declared only when the writer returned true and the close found no write error.
// False otherwise; the old file then stays under its name and nothing else is left behind.
bool WriteFileWithOverwriteBackup(const std::wstring& path, const std::function<bool(FILE* file)>& writer,
                                  const wchar_t* mode = L"wb");
