#include "runtime/Settings.h"

#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"
#include "runtime/IniFormat.h"
#include "runtime/Log.h"
#include "runtime/SettingsFileLock.h"
#include "runtime/StringUtils.h"
#include "runtime/TextFile.h"

#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

SettingsManager Settings;

namespace
{
std::atomic<bool> s_DisableFileCaching{false};

// IANA numbers of the encodings the settings file is written in.
constexpr int c_Utf8Mib = 106;
constexpr int c_Windows1252Mib = 2252;

bool IsSectionHeader(const std::wstring& line)
{
    return !line.empty() && line[0] == L'[' && line.find(L']', 1) != std::wstring::npos;
}

std::wstring SectionName(const std::wstring& header)
{
    std::wstring name = header.substr(1, header.find(L']') - 1);
    const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), blank));
    name.erase(std::find_if_not(name.rbegin(), name.rend(), blank).base(), name.end());
    return name;
}

// A byte-order mark at a line's start (left where files with marks were joined) and carriage returns at its
// end carry nothing, so every line enters the store without them.  Kept, the mark would hide a section
// header on reading yet vanish on writing (QString takes a leading U+FEFF for a mark), and a file would
// read differently once it had been rewritten.
std::wstring PlainLine(std::wstring line)
{
    line.erase(0, line.find_first_not_of(L'\uFEFF'));
    line.erase(line.find_last_not_of(L'\r') + 1);
    return line;
}

bool IsBlank(const std::wstring& line)
{
    return std::all_of(line.begin(), line.end(),
                       [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); });
}

// Comments are never key lines, even when they hold an "=".
bool ParseKeyLine(const std::wstring& line, std::wstring& name, std::wstring& value)
{
    return !line.empty() && line[0] != L';' && ParseIniNameValue(line, name, value);
}

// A section name is written unescaped inside "[...]", so it must not end the header early or break
// the line.
bool IsWritableSectionName(const std::wstring& section)
{
    return std::none_of(section.begin(), section.end(),
                        [](wchar_t c) { return c < 0x20 || c == 0x7F || c == L']'; });
}

// The bytes of the settings file. Only a regular file is read, and opening it never waits: a FIFO or a
// device named as the settings file would otherwise hang start-up.
SettingsManager::FileState ReadSettingsFileBytes(const std::string& path, QByteArray& bytes,
                                                 std::wstring& problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return SettingsManager::FileState::Missing;
        problem = QString::fromLocal8Bit(std::strerror(errno)).toStdWString();
        return SettingsManager::FileState::Unreadable;
    }
    struct stat info = {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        problem = L"not a regular file";
        return SettingsManager::FileState::Unreadable;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
    {
        problem = file.errorString().toStdWString();
        return SettingsManager::FileState::Unreadable;
    }
    return SettingsManager::FileState::Read;
}

// The encoding the file was read in, unless it cannot hold the text (Windows-1252 and a character outside
// it): then UTF-8, as for a new file. Writing never loses a character.
QTextCodec* EncodingToWrite(QTextCodec* read, const QString& text)
{
    if (read && read->canEncode(text))
        return read;
    return QTextCodec::codecForMib(c_Utf8Mib);
}

// The text in `codec`; every encoding but Windows-1252 begins with its byte-order mark, which is what tells
// the reader the encoding.
QByteArray EncodeSettingsText(QTextCodec* codec, const QString& text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString marked = codec->mibEnum() == c_Windows1252Mib ? text : QChar(QChar::ByteOrderMark) + text;
    return codec->fromUnicode(marked.constData(), marked.size(), &state);
}

template <typename T> bool ParseNumber(const std::wstring& text, T& value)
{
    if (text.empty())
        return false;
    if constexpr (std::is_unsigned_v<T>)
    {
        // lexical_cast would wrap "-1" around to the largest value.
        if (text[0] == L'-')
            return false;
    }
    try
    {
        value = boost::lexical_cast<T>(text);
        return true;
    }
    catch (const boost::bad_lexical_cast&)
    {
        return false;
    }
}

template <typename T> bool ParseList(const std::wstring& text, std::vector<T>& values)
{
    std::vector<std::wstring> items;
    Tokenize(text, L",", items);
    std::vector<T> parsed(items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!ParseNumber(items[i], parsed[i]))
            return false;
    }
    values = std::move(parsed);
    return true;
}

template <typename T> std::wstring JoinList(const std::vector<T>& values)
{
    std::wstring text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += L',';
        text += std::to_wstring(values[i]);
    }
    return text;
}

// Components packed from the most significant byte down; each clamped to 255.
bool ParseColor(const std::wstring& text, size_t components, unsigned& color)
{
    std::vector<unsigned> items;
    if (!ParseList(text, items) || items.size() != components)
        return false;
    unsigned packed = 0;
    for (unsigned item : items)
        packed = (packed << 8) | std::min(item, 255u);
    color = packed;
    return true;
}

std::wstring ColorText(unsigned color, size_t components)
{
    std::vector<unsigned> items;
    for (size_t i = components; i-- > 0;)
        items.push_back((color >> (8 * i)) & 0xFF);
    return JoinList(items);
}

// Fixed notation without the trailing zeros, but with one digit after the point: 2 gives "2.0".
std::wstring FixedDecimalText(double value, int decimals)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 100));
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
    if (text.find('.') != std::string::npos)
    {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.size() >= 2 && text.back() == '.')
            text += '0';
    }
    return std::wstring(text.begin(), text.end());
}
} // namespace

bool CaseInsensitiveLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    // A fixed locale keeps the map's order stable whatever locale the process switches to.
    static const locale_t locale = GetUnixLocale(QorCP_UTF8);
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i)
    {
        const wint_t x = towlower_l(static_cast<wint_t>(a[i]), locale);
        const wint_t y = towlower_l(static_cast<wint_t>(b[i]), locale);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SettingsManager::SetIniFile(const std::wstring& path)
{
    m_filePath = path;
    ReadIniFile();
}

void SettingsManager::SetDefaultIniFile()
{
    const std::wstring portable = GetProcessDir() + L"qor.ini";
    if (FileExists(portable))
        m_filePath = portable;
    else if (!GetAppDataDir().empty())
        m_filePath = GetAppDataDir() + L"qor.ini";
    else
        m_filePath.clear();
    ReadIniFile();
}

void SettingsManager::ReadIniFile()
{
    m_lines.clear();
    m_sections.clear();
    m_changed = false;
    m_fileState = FileState::NoFile;
    m_readProblem.clear();
    m_codec = nullptr;
    if (!m_filePath.empty())
    {
        SettingsFileLock lock(m_filePath, SettingsFileLock::Mode::Read);
        QByteArray bytes;
        m_fileState = ReadSettingsFileBytes(FileNameW2A(m_filePath), bytes, m_readProblem);
        if (m_fileState == FileState::Unreadable)
            QOR_LOG("Cannot read the settings file " << FileNameW2A(m_filePath) << " ("
                                                     << FileNameW2A(m_readProblem)
                                                     << "); it is kept as it is and not written");
        if (m_fileState == FileState::Read)
            ParseLines(bytes);
    }
    InitDisableFileCaching();
}

void SettingsManager::ParseLines(const QByteArray& bytes)
{
    QTextStream stream(bytes, QIODevice::ReadOnly);
    InitReadQTextStream(stream);
    // Key lines after a repeated section header belong to no section: joining them to the earlier section
    // would make its range span the sections in between.
    SectionEntry* current = nullptr;
    while (!stream.atEnd())
    {
        const LineIter line = m_lines.insert(m_lines.end(), PlainLine(stream.readLine().toStdWString()));
        std::wstring name, value;
        if (line->empty() || (*line)[0] == L';')
            continue;
        if (IsSectionHeader(*line))
        {
            const std::wstring section = SectionName(*line);
            current = nullptr;
            if (m_sections.find(section) == m_sections.end())
            {
                current = &m_sections[section];
                current->header = current->last = line;
            }
        }
        else if (current && ParseIniNameValue(*line, name, value) &&
                 current->keys.find(name) == current->keys.end())
        {
            current->keys[name] = NameValueEntry{line, value};
            current->last = line;
        }
    }
    // The stream settles on the encoding its byte-order mark names, else stays with Windows-1252.
    m_codec = stream.codec();
}

bool SettingsManager::WriteIniFile()
{
    if (!m_changed)
        return true;
    if (m_filePath.empty())
        return false;
    if (m_fileState == FileState::Unreadable)
    {
        QOR_LOG("The settings file " << FileNameW2A(m_filePath)
                                     << " could not be read, so it is not written over");
        return false;
    }

    QString text;
    const std::wstring* previous = nullptr;
    for (const std::wstring& line : m_lines)
    {
        if (previous && IsSectionHeader(line) && !IsBlank(*previous))
            text += QLatin1Char('\n');
        text += QString::fromStdWString(line) + QLatin1Char('\n');
        previous = &line;
    }
    QTextCodec* codec = EncodingToWrite(m_codec, text);
    const QByteArray bytes = EncodeSettingsText(codec, text);

    SettingsFileLock lock(m_filePath, SettingsFileLock::Mode::Write);
    // Written beside the old file and renamed over it, so a crash or a full disk never leaves a
    // truncated settings file.
    QSaveFile file(QString::fromStdWString(m_filePath));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
    {
        m_changed = false;
        m_fileState = FileState::Read;
        m_codec = codec;
        return true;
    }
    QOR_LOG("Cannot write the settings file " << FileNameW2A(m_filePath) << ": "
                                              << file.errorString().toStdString());
    return false;
}

bool SettingsManager::UsableNames(const std::wstring& section, const std::wstring& key) const
{
    return !m_filePath.empty() && !section.empty() && !key.empty();
}

bool SettingsManager::GetString(const std::wstring& section, const std::wstring& key,
                                std::wstring& value) const
{
    if (!UsableNames(section, key))
        return false;
    QReadLocker lock(&m_lock);
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return false;
    const auto k = s->second.keys.find(key);
    if (k == s->second.keys.end())
        return false;
    value = k->second.value;
    return true;
}

bool SettingsManager::SetString(const std::wstring& section, const std::wstring& key,
                                const std::wstring& value)
{
    if (!UsableNames(section, key) || !IsWritableSectionName(section))
        return false;
    QWriteLocker lock(&m_lock);
    NameValueEntry& entry = CreateKey(CreateSection(section, std::wstring()), key);
    std::wstring line;
    MakeIniNameValue(key, value, line);
    if (entry.value != value || *entry.line != line)
    {
        entry.value = value;
        *entry.line = line;
        m_changed = true;
    }
    return true;
}

void SettingsManager::RemoveKey(const std::wstring& section, const std::wstring& key)
{
    if (!UsableNames(section, key))
        return;
    QWriteLocker lock(&m_lock);
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return;
    const auto k = s->second.keys.find(key);
    if (k == s->second.keys.end())
        return;
    const LineIter line = k->second.line;
    if (s->second.last == line)
        s->second.last = std::prev(line);
    m_lines.erase(line);
    s->second.keys.erase(k);
    m_changed = true;
}

void SettingsManager::AddBlankKeyIfNotPresent(const std::wstring& section, const std::wstring& key)
{
    std::wstring value;
    if (!GetString(section, key, value))
        SetString(section, key, std::wstring());
}

bool SettingsManager::HasSection(const std::wstring& section) const
{
    QReadLocker lock(&m_lock);
    return m_sections.find(section) != m_sections.end();
}

void SettingsManager::GetSection(const std::wstring& section,
                                 std::vector<std::pair<std::wstring, std::wstring>>& pairs) const
{
    QReadLocker lock(&m_lock);
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return;
    for (auto line = std::next(s->second.header); line != std::next(s->second.last); ++line)
    {
        std::wstring name, value;
        if (ParseKeyLine(*line, name, value))
            pairs.emplace_back(std::move(name), std::move(value));
    }
}

void SettingsManager::SetSection(const std::wstring& section, const std::vector<std::wstring>& given)
{
    if (m_filePath.empty() || section.empty() || !IsWritableSectionName(section))
        return;
    std::vector<std::wstring> lines;
    for (const std::wstring& line : given)
        lines.push_back(PlainLine(line));
    QWriteLocker lock(&m_lock);
    SectionEntry& entry = CreateSection(section, std::wstring());
    const LineIter first = std::next(entry.header);
    const LineIter end = std::next(entry.last);
    if (std::equal(first, end, lines.begin(), lines.end()))
        return;

    m_changed = true;
    m_lines.erase(first, end);
    entry.last = entry.header;
    entry.keys.clear();
    for (const std::wstring& line : lines)
    {
        std::wstring name, value;
        // A line break inside a given line would split it into lines the store does not know about.
        if (line.find_first_of(L"\r\n") != std::wstring::npos || !ParseKeyLine(line, name, value))
            continue;
        NameValueEntry& key = CreateKey(entry, name);
        *key.line = line;
        key.value = value;
    }
}

void SettingsManager::InsertSectionAfter(const std::wstring& section, const std::wstring& after)
{
    if (section.empty() || !IsWritableSectionName(section) || HasSection(section) || !HasSection(after))
        return;
    QWriteLocker lock(&m_lock);
    CreateSection(section, after);
}

SettingsManager::SectionEntry& SettingsManager::CreateSection(const std::wstring& section,
                                                              const std::wstring& after)
{
    const auto found = m_sections.find(section);
    if (found != m_sections.end())
        return found->second;
    LineIter position = m_lines.end();
    if (!after.empty())
    {
        const auto previous = m_sections.find(after);
        if (previous != m_sections.end())
            position = std::next(previous->second.last);
    }
    SectionEntry& entry = m_sections[section];
    entry.header = entry.last = m_lines.insert(position, L"[" + section + L"]");
    m_changed = true;
    return entry;
}

SettingsManager::NameValueEntry& SettingsManager::CreateKey(SectionEntry& entry, const std::wstring& key)
{
    const auto found = entry.keys.find(key);
    if (found != entry.keys.end())
        return found->second;
    entry.last = m_lines.insert(std::next(entry.last), std::wstring());
    m_changed = true;
    return entry.keys[key] = NameValueEntry{entry.last, std::wstring()};
}

template <typename T>
bool SettingsManager::GetValue(const std::wstring& section, const std::wstring& key, T& value) const
{
    std::wstring text;
    return GetString(section, key, text) && ParseNumber(text, value);
}

template <std::integral T>
bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, const T& value)
{
    return SetString(section, key, std::to_wstring(value));
}

template bool SettingsManager::GetValue(const std::wstring&, const std::wstring&, int&) const;
template bool SettingsManager::GetValue(const std::wstring&, const std::wstring&, unsigned int&) const;
template bool SettingsManager::GetValue(const std::wstring&, const std::wstring&, unsigned long&) const;
template bool SettingsManager::GetValue(const std::wstring&, const std::wstring&, float&) const;
template bool SettingsManager::GetValue(const std::wstring&, const std::wstring&, double&) const;
template bool SettingsManager::SetValue(const std::wstring&, const std::wstring&, const int&);
template bool SettingsManager::SetValue(const std::wstring&, const std::wstring&, const unsigned int&);
template bool SettingsManager::SetValue(const std::wstring&, const std::wstring&, const unsigned long&);

bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, const wchar_t* value)
{
    return SetString(section, key, value ? value : L"");
}

bool SettingsManager::GetValue(const std::wstring& section, const std::wstring& key, bool& value) const
{
    std::wstring text;
    return GetString(section, key, text) && IsIniBoolValue(text, value);
}

bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, const bool& value)
{
    return SetString(section, key, ConvertIniBoolValue(value));
}

bool SettingsManager::GetValue(const std::wstring& section, const std::wstring& key,
                               std::wstring& value) const
{
    std::wstring text;
    if (!GetString(section, key, text) || text.empty())
        return false;
    value = std::move(text);
    return true;
}

bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, double value,
                               int decimals)
{
    return SetString(section, key, FixedDecimalText(value, decimals));
}

bool SettingsManager::GetValue(const std::wstring& section, const std::wstring& key, QPoint& value) const
{
    std::wstring text;
    std::vector<int> items;
    if (!GetString(section, key, text) || !ParseList(text, items) || items.size() != 2)
        return false;
    value = QPoint(items[0], items[1]);
    return true;
}

bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, const QPoint& value)
{
    return SetString(section, key, JoinList(std::vector<int>{value.x(), value.y()}));
}

bool SettingsManager::GetValue(const std::wstring& section, const std::wstring& key, QRect& value) const
{
    std::wstring text;
    std::vector<int> items;
    if (!GetString(section, key, text) || !ParseList(text, items) || items.size() != 4)
        return false;
    value = QRect(QPoint(items[0], items[1]), QPoint(items[2], items[3]));
    return true;
}

bool SettingsManager::SetValue(const std::wstring& section, const std::wstring& key, const QRect& value)
{
    return SetString(section, key,
                     JoinList(std::vector<int>{value.left(), value.top(), value.right(), value.bottom()}));
}

template <typename T>
bool SettingsManager::GetCommaDelimitedValue(const std::wstring& section, const std::wstring& key,
                                             std::vector<T>& values) const
{
    std::wstring text;
    return GetString(section, key, text) && ParseList(text, values);
}

template <typename T>
bool SettingsManager::SetCommaDelimitedValue(const std::wstring& section, const std::wstring& key,
                                             const std::vector<T>& values)
{
    return SetString(section, key, JoinList(values));
}

template <typename T>
bool SettingsManager::GetMultiCommaDelimitedValues(const std::wstring& section, const std::wstring& key,
                                                   std::vector<std::vector<T>>& groups) const
{
    std::wstring text;
    if (!GetString(section, key, text))
        return false;
    std::vector<std::wstring> groupTexts;
    Tokenize(text, L";", groupTexts);
    std::vector<std::vector<T>> parsed(groupTexts.size());
    for (size_t i = 0; i < groupTexts.size(); ++i)
    {
        if (!ParseList(groupTexts[i], parsed[i]))
            return false;
    }
    groups = std::move(parsed);
    return true;
}

template <typename T>
bool SettingsManager::SetMultiCommaDelimitedValues(const std::wstring& section, const std::wstring& key,
                                                   const std::vector<std::vector<T>>& groups)
{
    std::wstring text;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        if (i > 0)
            text += L';';
        text += JoinList(groups[i]);
    }
    return SetString(section, key, text);
}

template bool SettingsManager::GetCommaDelimitedValue(const std::wstring&, const std::wstring&,
                                                      std::vector<int>&) const;
template bool SettingsManager::GetCommaDelimitedValue(const std::wstring&, const std::wstring&,
                                                      std::vector<unsigned int>&) const;
template bool SettingsManager::SetCommaDelimitedValue(const std::wstring&, const std::wstring&,
                                                      const std::vector<int>&);
template bool SettingsManager::SetCommaDelimitedValue(const std::wstring&, const std::wstring&,
                                                      const std::vector<unsigned int>&);
template bool SettingsManager::GetMultiCommaDelimitedValues(const std::wstring&, const std::wstring&,
                                                            std::vector<std::vector<unsigned int>>&) const;
template bool SettingsManager::SetMultiCommaDelimitedValues(const std::wstring&, const std::wstring&,
                                                            const std::vector<std::vector<unsigned int>>&);

bool SettingsManager::GetRGBValue(const std::wstring& section, const std::wstring& key, unsigned& color) const
{
    std::wstring text;
    return GetString(section, key, text) && ParseColor(text, 3, color);
}

bool SettingsManager::SetRGBValue(const std::wstring& section, const std::wstring& key, unsigned color)
{
    return SetString(section, key, ColorText(color, 3));
}

bool SettingsManager::GetARGBValue(const std::wstring& section, const std::wstring& key,
                                   unsigned& color) const
{
    std::wstring text;
    return GetString(section, key, text) && ParseColor(text, 4, color);
}

bool SettingsManager::SetARGBValue(const std::wstring& section, const std::wstring& key, unsigned color)
{
    return SetString(section, key, ColorText(color, 4));
}

bool SettingsManager::GetRGBValues(const std::wstring& section, const std::wstring& key,
                                   std::vector<unsigned>& colors) const
{
    std::wstring text;
    if (!GetString(section, key, text))
        return false;
    std::vector<std::wstring> groups;
    Tokenize(text, L";", groups);
    std::vector<unsigned> parsed(groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
    {
        if (!ParseColor(groups[i], 3, parsed[i]))
            return false;
    }
    colors.insert(colors.end(), parsed.begin(), parsed.end());
    return true;
}

bool SettingsManager::SetRGBValues(const std::wstring& section, const std::wstring& key,
                                   const std::vector<unsigned>& colors)
{
    std::wstring text;
    for (size_t i = 0; i < colors.size(); ++i)
    {
        if (i > 0)
            text += L';';
        text += ColorText(colors[i], 3);
    }
    return SetString(section, key, text);
}

void InitDisableFileCaching()
{
    bool disable = s_DisableFileCaching;
    if (Settings.GetValue(L"UI", L"DisableFileCaching", disable))
        s_DisableFileCaching = disable;
}

bool GetDisableFileCaching()
{
    return s_DisableFileCaching;
}
