#pragma once

// The settings store: the INI file "qor.ini" held in memory line for line, so comments, blank lines, keys
// nobody uses and the order of keys survive; a changed value rewrites only its own line.  Section and key
// names are compared without regard to letter case.  Components read their keys with defaults (a getter
// that fails leaves its target unchanged) and write them back through the setters.
//
// The file is read once at start-up and written when changed.  Several window processes share the file;
// a lock file beside it (SettingsFileLock) lets one process write at a time, but there is no merge: the
// process that writes last replaces the others' changes.

#include <QReadWriteLock>

#include <concepts>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QByteArray;
class QPoint;
class QRect;
class QTextCodec;

// Orders names by a letter-case-insensitive comparison that does not depend on the current locale.
struct CaseInsensitiveLess
{
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

class SettingsManager
{
public:
    using Lines = std::list<std::wstring>;
    using LineIter = Lines::iterator;

    struct NameValueEntry
    {
        LineIter line;
        std::wstring value;
    };

    struct SectionEntry
    {
        LineIter header;
        LineIter last; // the section's last key line, or the header while it has none
        std::map<std::wstring, NameValueEntry, CaseInsensitiveLess> keys;
    };

    // What the last read found: no file named, no file there yet (defaults; it is created when something
    // changes), the file read, or a file there that could not be read (defaults; it is never written over,
    // so the user's keys survive a file made unreadable by its permissions or something that is no file).
    enum class FileState
    {
        NoFile,
        Missing,
        Read,
        Unreadable,
    };

    SettingsManager() = default;
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    // Sets the file and reads it, discarding unsaved changes.
    void SetIniFile(const std::wstring& path);
    // "qor.ini" in the program folder when present (portable use), else in the application-data folder.
    void SetDefaultIniFile();
    const std::wstring& GetIniFile() const { return m_filePath; }
    void ReadIniFile();
    // Writes only when something changed.  False, with the change kept for a later write, when the file
    // could not be replaced.
    bool WriteIniFile();
    bool IsChanged() const { return m_changed; }
    FileState GetFileState() const { return m_fileState; }
    // Why the file could not be read ("permission denied", "not a regular file"); empty otherwise.
    const std::wstring& GetReadProblem() const { return m_readProblem; }

    bool GetString(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
    bool SetString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void RemoveKey(const std::wstring& section, const std::wstring& key);
    void AddBlankKeyIfNotPresent(const std::wstring& section, const std::wstring& key);
    bool HasSection(const std::wstring& section) const;
    // Appends the section's key lines (decoded name and value) in file order.
    void GetSection(const std::wstring& section,
                    std::vector<std::pair<std::wstring, std::wstring>>& pairs) const;
    // Replaces the section's key lines by raw lines; lines that are no key lines are dropped.  A byte-order
    // mark at a line's start is dropped, as in a line read from the file.
    void SetSection(const std::wstring& section, const std::vector<std::wstring>& lines);
    // Creates `section` right after `after` when `section` is missing and `after` exists.
    void InsertSectionAfter(const std::wstring& section, const std::wstring& after);

    // Numbers: int, unsigned int, unsigned long, float and double.  The whole text must convert; unsigned
    // types refuse a minus sign.
    template <typename T> bool GetValue(const std::wstring& section, const std::wstring& key, T& value) const;
    // int, unsigned int and unsigned long; floating-point values go to the fixed-decimals overload.
    template <std::integral T>
    bool SetValue(const std::wstring& section, const std::wstring& key, const T& value);
    // Stored verbatim.
    bool SetValue(const std::wstring& section, const std::wstring& key, const wchar_t* value);

    bool GetValue(const std::wstring& section, const std::wstring& key, bool& value) const;
    bool SetValue(const std::wstring& section, const std::wstring& key, const bool& value);
    bool GetValue(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
    // Fixed notation with `decimals` decimals, trailing zeros removed but one kept after the point.
    bool SetValue(const std::wstring& section, const std::wstring& key, double value, int decimals = 6);
    bool GetValue(const std::wstring& section, const std::wstring& key, QPoint& value) const;
    bool SetValue(const std::wstring& section, const std::wstring& key, const QPoint& value);
    // Left, top, right and bottom (right and bottom inclusive).
    bool GetValue(const std::wstring& section, const std::wstring& key, QRect& value) const;
    bool SetValue(const std::wstring& section, const std::wstring& key, const QRect& value);

    // int and unsigned int lists, items joined by ",".
    template <typename T>
    bool GetCommaDelimitedValue(const std::wstring& section, const std::wstring& key,
                                std::vector<T>& values) const;
    template <typename T>
    bool SetCommaDelimitedValue(const std::wstring& section, const std::wstring& key,
                                const std::vector<T>& values);
    // unsigned int lists of lists, groups joined by ";".
    template <typename T>
    bool GetMultiCommaDelimitedValues(const std::wstring& section, const std::wstring& key,
                                      std::vector<std::vector<T>>& groups) const;
    template <typename T>
    bool SetMultiCommaDelimitedValues(const std::wstring& section, const std::wstring& key,
                                      const std::vector<std::vector<T>>& groups);

    // Colours "r,g,b" as 0xRRGGBB and "a,r,g,b" as 0xAARRGGBB; components are clamped to 255.
    bool GetRGBValue(const std::wstring& section, const std::wstring& key, unsigned& color) const;
    bool SetRGBValue(const std::wstring& section, const std::wstring& key, unsigned color);
    bool GetARGBValue(const std::wstring& section, const std::wstring& key, unsigned& color) const;
    bool SetARGBValue(const std::wstring& section, const std::wstring& key, unsigned color);
    // Colours joined by ";", appended to `colors`.
    bool GetRGBValues(const std::wstring& section, const std::wstring& key,
                      std::vector<unsigned>& colors) const;
    bool SetRGBValues(const std::wstring& section, const std::wstring& key,
                      const std::vector<unsigned>& colors);

private:
    using SectionMap = std::map<std::wstring, SectionEntry, CaseInsensitiveLess>;

    // Builds the lines and sections from the file's bytes and keeps the encoding they were in.
    void ParseLines(const QByteArray& bytes);
    // Callers hold the write lock.
    SectionEntry& CreateSection(const std::wstring& section, const std::wstring& after);
    NameValueEntry& CreateKey(SectionEntry& entry, const std::wstring& key);
    bool UsableNames(const std::wstring& section, const std::wstring& key) const;

    std::wstring m_filePath;
    bool m_changed = false;
    FileState m_fileState = FileState::NoFile;
    std::wstring m_readProblem;
    // The encoding the file was read in, used again to write it; null for a new file (UTF-8 with a
    // byte-order mark, so that the reader, which takes text without one as Windows-1252, gets it back).
    QTextCodec* m_codec = nullptr;
    Lines m_lines;
    SectionMap m_sections;
    mutable QReadWriteLock m_lock;
};

// The application's settings store.
extern SettingsManager Settings;

// The "DisableFileCaching" key of section "UI": files are read again on every load while it is set.
void InitDisableFileCaching();
bool GetDisableFileCaching();
