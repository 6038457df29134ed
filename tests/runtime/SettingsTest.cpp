#include "runtime/Settings.h"
#include "runtime/IniFormat.h"
#include "runtime/Log.h"
#include "runtime/SettingsFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string ReadBytes(const std::wstring& path)
{
    QFile file(QString::fromStdWString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

void WriteBytes(const std::wstring& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdWString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A store over a settings file with the given content in a fresh folder.
class SettingsFile : public ::testing::Test
{
protected:
    void Load(const QByteArray& content)
    {
        WriteBytes(m_path, content);
        m_store.SetIniFile(m_path);
    }

    std::string Saved()
    {
        EXPECT_TRUE(m_store.WriteIniFile());
        return ReadBytes(m_path);
    }

    QTemporaryDir m_dir;
    std::wstring m_path = m_dir.path().toStdWString() + L"/qor.ini";
    SettingsManager m_store;
};

const QByteArray c_Sample = "; user comment\n"
                            "[View]\n"
                            "Zoom=2\n"
                            "Unknown=kept\n"
                            "zoom=99\n"
                            "; after the keys\n"
                            "\n"
                            "[Colors]\n"
                            "Back=255,128,0\n"
                            "Hot=300,0,0\n"
                            "Spaced=1, 2, 3\n"
                            "Answer=Yes\n";
} // namespace

TEST_F(SettingsFile, ReadingWithoutChangesWritesNothing)
{
    Load(c_Sample);
    std::wstring value;
    EXPECT_TRUE(m_store.GetString(L"view", L"ZOOM", value));
    EXPECT_EQ(value, L"2"); // the first of two duplicate keys counts
    EXPECT_TRUE(m_store.SetString(L"View", L"Zoom", L"2"));
    EXPECT_FALSE(m_store.IsChanged());

    QFile::remove(QString::fromStdWString(m_path));
    EXPECT_TRUE(m_store.WriteIniFile());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(m_path)));
}

TEST_F(SettingsFile, ChangedValueRewritesOnlyItsLineAndNewKeysFollowTheLastKey)
{
    Load(c_Sample);
    EXPECT_TRUE(m_store.SetValue(L"VIEW", L"zoom", 3));
    EXPECT_TRUE(m_store.SetString(L"View", L"Grid", L"on"));
    EXPECT_TRUE(m_store.SetString(L"New Section", L"Key", L"v"));
    EXPECT_EQ(Saved(), std::string("; user comment\n"
                                   "\n" // a header gets a blank line before it
                                   "[View]\n"
                                   "zoom=3\n"
                                   "Unknown=kept\n"
                                   "Grid=on\n"
                                   "zoom=99\n"
                                   "; after the keys\n"
                                   "\n"
                                   "[Colors]\n"
                                   "Back=255,128,0\n"
                                   "Hot=300,0,0\n"
                                   "Spaced=1, 2, 3\n"
                                   "Answer=Yes\n"
                                   "\n"
                                   "[New Section]\n"
                                   "Key=v\n"));

    // What the store writes reads back to the same bytes.
    const std::string first = ReadBytes(m_path);
    m_store.SetIniFile(m_path);
    m_store.SetString(L"View", L"Grid", L"off");
    m_store.SetString(L"View", L"Grid", L"on");
    EXPECT_EQ(Saved(), first);
}

TEST_F(SettingsFile, EscapesRoundTrip)
{
    Load("");
    const std::wstring zurich = L"Z\u00FCrich";
    const std::wstring emoji = std::wstring(L"smile ") + wchar_t(0x1F600);
    m_store.SetString(L"S", L"City", zurich);
    m_store.SetString(L"S", L"a=b", L"x");
    m_store.SetString(L"S", L"Tab", L"a\tb");
    m_store.SetString(L"S", L"Emoji", emoji);
    m_store.SetString(L"S", L"Literal", L"$unicode$0041");
    m_store.SetString(L"S", L"Line", L"one\n[Injected]\nKey=1");
    const std::string saved = Saved();
    EXPECT_TRUE(Contains(saved, "City=$unicode$005A00FC0072006900630068\n"));
    EXPECT_TRUE(Contains(saved, "a\\=b=x\n"));
    EXPECT_TRUE(Contains(saved, "Tab=$unicode$006100090062\n"));
    EXPECT_TRUE(Contains(saved, "Emoji=$unicode$0073006D0069006C00650020D83DDE00\n"));
    EXPECT_FALSE(Contains(saved, "[Injected]"));

    SettingsManager reread;
    reread.SetIniFile(m_path);
    std::wstring value;
    for (const auto& [key, expected] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"City", zurich},
                                                            {L"a=b", L"x"},
                                                            {L"Tab", L"a\tb"},
                                                            {L"Emoji", emoji},
                                                            {L"Literal", L"$unicode$0041"},
                                                            {L"Line", L"one\n[Injected]\nKey=1"}})
    {
        EXPECT_TRUE(reread.GetString(L"S", key, value)) << key;
        EXPECT_EQ(value, expected) << key;
    }
    EXPECT_FALSE(reread.HasSection(L"Injected"));
}

TEST(IniFormat, ParseLines)
{
    struct Case
    {
        std::wstring line;
        bool ok;
        std::wstring name, value;
    };
    const Case cases[] = {
        {L"Key=Value", true, L"Key", L"Value"},
        {L"  Key  =  padded  ", true, L"Key", L"padded"},
        {L"=value", false, L"", L""},
        {L"Key=", true, L"Key", L""},
        {L"no equals", false, L"", L""},
        {L"", false, L"", L""},
        {L"a\\=b=c=d", true, L"a=b", L"c=d"},
        {L"\\=x=1", true, L"=x", L"1"},
        {L"$unicode$005A=$unicode$00FC", true, L"Z", L"\u00FC"},
        {L"K=$unicode$", true, L"K", L"$unicode$"},
        {L"K=$unicode$00410", true, L"K", L"$unicode$00410"},
    };
    for (const Case& c : cases)
    {
        std::wstring name, value;
        EXPECT_EQ(ParseIniNameValue(c.line, name, value), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ(name, c.name) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(IniFormat, YesNoWords)
{
    for (const wchar_t* word : {L"Yes", L"TRUE", L"t", L"y", L"1"})
    {
        bool flag = false;
        EXPECT_TRUE(IsIniBoolValue(word, flag) && flag) << word;
    }
    for (const wchar_t* word : {L"F", L"0", L"no", L"N", L"false"})
    {
        bool flag = true;
        EXPECT_TRUE(IsIniBoolValue(word, flag) && !flag) << word;
    }
    bool flag = true;
    EXPECT_FALSE(IsIniBoolValue(L"maybe", flag));
    EXPECT_FALSE(IsIniBoolValue(L"", flag));
    EXPECT_TRUE(flag);
}

TEST_F(SettingsFile, TypedValues)
{
    Load(c_Sample);
    unsigned color = 7;
    EXPECT_TRUE(m_store.GetRGBValue(L"Colors", L"Back", color));
    EXPECT_EQ(color, 0xFF8000u);
    EXPECT_TRUE(m_store.GetRGBValue(L"Colors", L"Hot", color));
    EXPECT_EQ(color, 0xFF0000u);
    color = 7;
    EXPECT_FALSE(m_store.GetRGBValue(L"Colors", L"Spaced", color));
    EXPECT_FALSE(m_store.GetRGBValue(L"Colors", L"Missing", color));
    EXPECT_EQ(color, 7u);
    bool answer = false;
    EXPECT_TRUE(m_store.GetValue(L"Colors", L"Answer", answer));
    EXPECT_TRUE(answer);

    m_store.SetValue(L"N", L"A", 2.5);
    m_store.SetValue(L"N", L"B", 3.0);
    m_store.SetValue(L"N", L"C", 0.0);
    m_store.SetValue(L"N", L"D", 0.125, 6);
    m_store.SetValue(L"N", L"E", -1.0);
    m_store.SetValue(L"N", L"F", 20.0, 0);
    m_store.SetValue(L"N", L"G", 1.5f);
    std::wstring text;
    for (const auto& [key, expected] : std::vector<std::pair<std::wstring, std::wstring>>{{L"A", L"2.5"},
                                                                                          {L"B", L"3.0"},
                                                                                          {L"C", L"0.0"},
                                                                                          {L"D", L"0.125"},
                                                                                          {L"E", L"-1.0"},
                                                                                          {L"F", L"20"}})
    {
        EXPECT_TRUE(m_store.GetString(L"N", key, text));
        EXPECT_EQ(text, expected) << key;
    }
    double number = 0;
    EXPECT_TRUE(m_store.GetValue(L"N", L"A", number));
    EXPECT_DOUBLE_EQ(number, 2.5);

    // Unsigned keys refuse negative numbers instead of wrapping them around.
    m_store.SetString(L"N", L"Negative", L"-1");
    m_store.SetString(L"N", L"Trailing", L"12px");
    m_store.SetString(L"N", L"Empty", L"");
    unsigned count = 5;
    int signedCount = 5;
    EXPECT_FALSE(m_store.GetValue(L"N", L"Negative", count));
    EXPECT_TRUE(m_store.GetValue(L"N", L"Negative", signedCount));
    EXPECT_EQ(signedCount, -1);
    EXPECT_FALSE(m_store.GetValue(L"N", L"Trailing", count));
    EXPECT_FALSE(m_store.GetValue(L"N", L"Empty", count));
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(m_store.GetString(L"N", L"Empty", text)); // present, but no value for the typed getters
    std::wstring kept = L"default";
    EXPECT_FALSE(m_store.GetValue(L"N", L"Empty", kept));
    EXPECT_EQ(kept, L"default");

    const QRect rect(QPoint(1, 2), QPoint(30, 40));
    m_store.SetValue(L"W", L"Rect", rect);
    m_store.SetValue(L"W", L"Point", QPoint(-5, 6));
    m_store.SetValue(L"W", L"Flag", true);
    QRect readRect;
    QPoint readPoint;
    EXPECT_TRUE(m_store.GetValue(L"W", L"Rect", readRect));
    EXPECT_EQ(readRect, rect);
    EXPECT_TRUE(m_store.GetString(L"W", L"Rect", text));
    EXPECT_EQ(text, L"1,2,30,40");
    EXPECT_TRUE(m_store.GetValue(L"W", L"Point", readPoint));
    EXPECT_EQ(readPoint, QPoint(-5, 6));
    EXPECT_FALSE(m_store.GetValue(L"W", L"Rect", readPoint));
    EXPECT_TRUE(m_store.GetString(L"W", L"Flag", text));
    EXPECT_EQ(text, L"y");
}

TEST_F(SettingsFile, ListsAndColours)
{
    Load("");
    m_store.SetCommaDelimitedValue(L"L", L"Ints", std::vector<int>{3, -1, 7});
    std::vector<int> ints;
    EXPECT_TRUE(m_store.GetCommaDelimitedValue(L"L", L"Ints", ints));
    EXPECT_EQ(ints, (std::vector<int>{3, -1, 7}));
    std::vector<unsigned> unsignedInts = {9};
    EXPECT_FALSE(m_store.GetCommaDelimitedValue(L"L", L"Ints", unsignedInts));
    EXPECT_EQ(unsignedInts, std::vector<unsigned>{9});

    const std::vector<std::vector<unsigned>> groups = {{1, 2}, {}, {3}};
    m_store.SetMultiCommaDelimitedValues(L"L", L"Groups", groups);
    std::wstring text;
    m_store.GetString(L"L", L"Groups", text);
    EXPECT_EQ(text, L"1,2;;3");
    std::vector<std::vector<unsigned>> readGroups;
    EXPECT_TRUE(m_store.GetMultiCommaDelimitedValues(L"L", L"Groups", readGroups));
    EXPECT_EQ(readGroups, (std::vector<std::vector<unsigned>>{{1, 2}, {3}}));

    m_store.SetARGBValue(L"L", L"Argb", 0x80FF0010u);
    unsigned argb = 0;
    m_store.GetString(L"L", L"Argb", text);
    EXPECT_EQ(text, L"128,255,0,16");
    EXPECT_TRUE(m_store.GetARGBValue(L"L", L"Argb", argb));
    EXPECT_EQ(argb, 0x80FF0010u);

    m_store.SetRGBValues(L"L", L"Palette", {0x010203u, 0xFFFFFFu});
    std::vector<unsigned> colors = {0x42};
    EXPECT_TRUE(m_store.GetRGBValues(L"L", L"Palette", colors));
    EXPECT_EQ(colors, (std::vector<unsigned>{0x42, 0x010203u, 0xFFFFFFu}));
    m_store.SetString(L"L", L"BadPalette", L"1,2,3;4,5");
    EXPECT_FALSE(m_store.GetRGBValues(L"L", L"BadPalette", colors));
    EXPECT_EQ(colors.size(), 3u);
}

TEST_F(SettingsFile, SectionsRemovalAndInsertion)
{
    Load("[A]\na=1\n;c=2\nb=2\n\n[B]\nx=1\n[A]\nlate=1\n");
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    m_store.GetSection(L"a", pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"1"}, {L"b", L"2"}}));
    std::wstring value;
    EXPECT_FALSE(m_store.GetString(L"A", L"late", value)); // a repeated header starts no section

    m_store.RemoveKey(L"A", L"b");
    m_store.SetString(L"A", L"c", L"3"); // goes after the new last key, a
    m_store.InsertSectionAfter(L"Mid", L"A");
    m_store.SetString(L"Mid", L"m", L"1");
    m_store.SetSection(L"B", {L"y=2", L"comment without key", L"y=3", L"z=4"});
    m_store.AddBlankKeyIfNotPresent(L"B", L"blank");
    m_store.AddBlankKeyIfNotPresent(L"B", L"z");
    EXPECT_EQ(Saved(),
              std::string("[A]\na=1\n;c=2\nc=3\n\n[Mid]\nm=1\n\n[B]\ny=3\nz=4\nblank=\n\n[A]\nlate=1\n"));

    EXPECT_FALSE(m_store.SetString(L"", L"k", L"v"));
    EXPECT_FALSE(m_store.SetString(L"S", L"", L"v"));
    EXPECT_FALSE(m_store.SetString(L"Bad]Name", L"k", L"v"));
    EXPECT_FALSE(m_store.IsChanged());
}

TEST(Settings, EmptyPathDisablesTheStore)
{
    SettingsManager store;
    std::wstring value;
    EXPECT_FALSE(store.SetString(L"S", L"K", L"v"));
    EXPECT_FALSE(store.GetString(L"S", L"K", value));
    EXPECT_FALSE(store.IsChanged());
}

TEST_F(SettingsFile, FailedWriteIsReportedAndRetried)
{
    Load("[S]\nK=old\n");
    m_store.SetString(L"S", L"K", L"new");
    // A folder in the file's place cannot be replaced by the new file.
    const QString path = QString::fromStdWString(m_path);
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(m_store.WriteIniFile());
    EXPECT_TRUE(m_store.IsChanged());
    EXPECT_NE(ReadLog().find("Cannot write the settings file"), std::string::npos);
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(m_store.WriteIniFile());
    EXPECT_EQ(ReadBytes(m_path), std::string("[S]\nK=new\n"));
}

TEST_F(SettingsFile, ByteOrderMarkSelectsUnicodeAndCarriageReturnsAreDropped)
{
    Load("\xEF\xBB\xBF[S]\r\nName=Z\xC3\xBCrich\r\n");
    std::wstring value;
    EXPECT_TRUE(m_store.GetString(L"S", L"Name", value));
    EXPECT_EQ(value, L"Z\u00FCrich");

    Load("[S]\nName=Z\xFCrich\n"); // Windows-1252
    EXPECT_TRUE(m_store.GetString(L"S", L"Name", value));
    EXPECT_EQ(value, L"Z\u00FCrich");
}

// A file written in UTF-8 or UTF-16 (with its byte-order mark) was written back as Windows-1252, which
// turned every character of its lines outside it into "?"; a Windows-1252 file that gains such a line moves
// to UTF-8 rather than lose it.
TEST_F(SettingsFile, WritesBackInTheEncodingItReadAndNeverLosesACharacter)
{
    const QString kanji = QString::fromUtf8("\xE6\xBC\xA2\xE5\xAD\x97");
    auto encode = [](const char* codec, const QString& text)
    {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return QTextCodec::codecForName(codec)
            ->fromUnicode(text.constData(), text.size(), &state)
            .toStdString();
    };
    for (const char* codec : {"UTF-8", "UTF-16LE", "UTF-16BE"})
    {
        SCOPED_TRACE(codec);
        Load(QByteArray::fromStdString(encode(codec, QStringLiteral("\uFEFF[A]\nx=") + kanji + "\n")));
        m_store.SetString(L"A", L"y", L"1");
        EXPECT_EQ(encode(codec, QStringLiteral("\uFEFF[A]\nx=") + kanji + "\ny=1\n"), Saved());
        // And the store reads its own file back.
        m_store.SetIniFile(m_path);
        std::wstring value;
        EXPECT_TRUE(m_store.GetString(L"A", L"x", value));
        EXPECT_EQ(kanji.toStdWString(), value);
    }

    // A Windows-1252 file stays one while its lines fit, and becomes UTF-8 when a raw line does not.
    Load("[A]\nx=Z\xFCrich\n");
    m_store.SetString(L"A", L"y", L"1");
    EXPECT_EQ("[A]\nx=Z\xFCrich\ny=1\n", Saved());
    m_store.SetSection(L"A", {L"x=Z\u00FCrich", L"k=" + kanji.toStdWString()});
    EXPECT_EQ(encode("UTF-8", QStringLiteral("\uFEFF[A]\nx=Z\u00FCrich\nk=") + kanji + "\n"), Saved());

    // A new file is UTF-8 with its mark, so that a raw line added later reads back as written.
    QFile::remove(QString::fromStdWString(m_path));
    m_store.SetIniFile(m_path);
    m_store.SetString(L"A", L"x", L"1");
    EXPECT_EQ("\xEF\xBB\xBF[A]\nx=1\n", Saved());
}

namespace
{
// Every key of the named sections, in file order.
std::vector<std::wstring> Keys(const SettingsManager& store, std::initializer_list<const wchar_t*> sections)
{
    std::vector<std::wstring> keys;
    for (const wchar_t* section : sections)
    {
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        store.GetSection(section, pairs);
        for (const auto& [name, value] : pairs)
            keys.push_back(std::wstring(section) + L"/" + name + L"=" + value);
    }
    return keys;
}
} // namespace

// A byte-order mark at a line's start hid a section header on reading, but vanished when the line was
// written, so a rewritten file gave other keys than the file it came from.  What is read, written and
// read again must stay the same.
TEST_F(SettingsFile, FileReadsTheSameAfterItIsRewritten)
{
    const struct
    {
        const char* name;
        QByteArray content;
        std::vector<std::wstring> keys;
    } cases[] = {
        {"two files with marks joined", "\xEF\xBB\xBF[A]\nk=1\n\xEF\xBB\xBF[B]\nk=2\n", {L"A/k=1", L"B/k=2"}},
        {"stray carriage returns", "[A]\r\r\nk=1\r\r\r\nj=\r2\r", {L"A/k=1", L"A/j=2"}},
        // Found by fuzzing: a lone CR, a NUL and a mark in mid-file.
        {"fuzz finding",
         QByteArray::fromBase64("77u/W1NldHQAXQ1l5m4CPQp5ouWtlw0K77u/W1NldHRpbmdzXQpL3QBcCktleT0NZQA="),
         {std::wstring(L"Settings/Key=e\0", 15)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(c.content);
        EXPECT_EQ(c.keys, Keys(m_store, {L"A", L"B", L"Settings"}));
        m_store.SetString(L"Z", L"changed", L"1");
        ASSERT_TRUE(m_store.WriteIniFile());
        m_store.SetIniFile(m_path);
        EXPECT_EQ(c.keys, Keys(m_store, {L"A", L"B", L"Settings"}));
    }

    // A raw line given with a mark is stored as it would be read.
    Load("[A]\n");
    m_store.SetSection(L"A", {L"\uFEFFk=1"});
    ASSERT_TRUE(m_store.WriteIniFile());
    m_store.SetIniFile(m_path);
    EXPECT_EQ(std::vector<std::wstring>{L"A/k=1"}, Keys(m_store, {L"A"}));
}

namespace
{
// Runs `body` in a child process that becomes an unprivileged user when the test runs as root (where
// permissions bind nobody), with an alarm that ends it when it hangs; its exit code, or 1000 + a signal.
int RunAsUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::alarm(10);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}
} // namespace

// An unreadable settings file (write-only permissions, a FIFO, a folder) was taken as empty and replaced by
// the defaults at exit, losing every key; a FIFO also hung start-up in its open.
TEST_F(SettingsFile, FileThatCannotBeReadIsNeverWrittenOver)
{
    const QByteArray path = QString::fromStdWString(m_path).toLocal8Bit();
    ::chmod(m_dir.path().toLocal8Bit().constData(), 0777);
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"write-only file",
         [&]
         {
             WriteBytes(m_path, "[S]\nK=mine\n");
             ::chmod(path.constData(), 0222);
         }},
        {"FIFO", [&] { ASSERT_EQ(0, ::mkfifo(path.constData(), 0666)); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(QString::fromStdWString(m_path))); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.make();
        const std::wstring filePath = m_path;
        const int result = RunAsUser(
            [&]
            {
                SettingsManager store;
                store.SetIniFile(filePath);
                if (store.GetFileState() != SettingsManager::FileState::Unreadable ||
                    store.GetReadProblem().empty())
                    return 1;
                std::wstring value;
                if (store.GetString(L"S", L"K", value))
                    return 2;
                store.SetString(L"S", L"K", L"default");
                return store.WriteIniFile() || !store.IsChanged() ? 3 : 0;
            });
        EXPECT_EQ(0, result);
        ::chmod(path.constData(), 0644);
        const QFileInfo info(QString::fromStdWString(m_path));
        if (std::string(c.name) == "write-only file")
        {
            EXPECT_EQ("[S]\nK=mine\n", ReadBytes(m_path));
        }
        if (info.isDir())
            QDir().rmdir(info.filePath());
        QFile::remove(info.filePath());
    }
}

namespace
{
// Waits up to `seconds` for `child` to end; its exit code, 1000 + a signal, or -1 while it still runs.
int WaitForChild(pid_t child, double seconds)
{
    for (int waited = 0; waited <= seconds * 100; ++waited)
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        ::usleep(10000);
    }
    return -1;
}
} // namespace

// The lock was a machine-wide semaphore: a process killed while it held it left it taken, and every later
// read or write of any settings file, in every later process, waited for ever.
TEST_F(SettingsFile, KilledHolderOfTheLockLeavesTheNextWriterFree)
{
    Load("[S]\nK=old\n");
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t holder = ::fork();
    if (holder == 0)
    {
        ::alarm(20);
        SettingsFileLock lock(m_path, SettingsFileLock::Mode::Write);
        const char held = lock.IsHeld() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(1, ::read(ready[0], &held, 1));
    ::close(ready[0]);
    ASSERT_EQ('y', held);

    const std::wstring path = m_path;
    const pid_t writer = ::fork();
    if (writer == 0)
    {
        ::alarm(20);
        SettingsManager store;
        store.SetIniFile(path);
        store.SetString(L"S", L"K", L"new");
        ::_exit(store.WriteIniFile() ? 0 : 1);
    }
    // The lock keeps the writer out while its holder lives...
    EXPECT_EQ(-1, WaitForChild(writer, 0.3));
    // ...and its holder's death lets it in at once.
    ::kill(holder, SIGKILL);
    EXPECT_EQ(1000 + SIGKILL, WaitForChild(holder, 5));
    EXPECT_EQ(0, WaitForChild(writer, 5));
    ::kill(writer, SIGKILL);
    EXPECT_TRUE(Contains(ReadBytes(m_path), "K=new"));
}
