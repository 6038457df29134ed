// Text file streams from command scripts: the open modes, line ends, byte-order marks and codecs, and
// every failed open or write reported to the script instead of lost text taken for saved text.

#include "objectmodel/FileStreamObjectModel.h"
#include "ScriptDocumentTest.h"
#include "script/MethodArgs.h"

#include <QString>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class FileStreamTest : public ScriptDocumentTest
{
protected:
    std::wstring Path(const char* name) const { return m_Dir.filePath(name).toStdWString(); }
    std::string Bytes(const char* name) const
    {
        std::ifstream in(m_Dir.filePath(name).toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_Dir.filePath(name).toStdString(), std::ios::binary) << bytes;
    }
    // Runs the statements with `s` a stream opened on the file with the mode.
    std::wstring WithStream(const char* name, const std::wstring& mode, const std::wstring& statements)
    {
        return Run(L"var s = qor.filesystem.openFileStream('" + Path(name) + L"', '" + mode + L"'); " +
                   statements);
    }
};

TEST_F(FileStreamTest, ModeLettersChooseReadingWritingAndAppending)
{
    struct Case
    {
        const wchar_t* mode;
        const char* afterWriting;  // the file after writeLine('new'), "" when the write must fail
        const wchar_t* firstLine;  // what readLine gives first
    };
    const Case cases[] = {
        // An appending stream starts at the end.
        {L"a", "old\nnew\n", L""},
        {L"ra", "old\nnew\n", L""},
        {L"w", "new\n", L""},
        {L"wa", "old\nnew\n", L""},
        // Read and write without truncation: the text is written over the start.
        {L"rw", "new\n", L"old"},
        {L"", "new\n", L"old"},
        // Upper-case and other letters are not mode letters.
        {L"RWx", "new\n", L"old"},
        {L"r", "", L"old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.mode).toStdString());
        Write("f.txt", "old\n");
        EXPECT_EQ(WithStream("f.txt", c.mode, L"return s.readLine();"), c.firstLine);
        Write("f.txt", "old\n");
        const std::wstring written = WithStream("f.txt", c.mode, L"s.writeLine('new'); s.close();");
        if (*c.afterWriting)
        {
            EXPECT_EQ(written, L"undefined");
            EXPECT_EQ(Bytes("f.txt"), c.afterWriting);
        }
        else
        {
            EXPECT_EQ(written, L"threw: Operation failed");
            EXPECT_EQ(Bytes("f.txt"), "old\n");
        }
    }
}

TEST_F(FileStreamTest, FailedOpensReadAsEmptyAndRefuseWrites)
{
    // A missing file opened for reading is at its end at once and is not created.
    EXPECT_EQ(WithStream("missing.txt", L"r", L"return s.atEOF + '|' + s.readLine() + '|' + s.atEOF;"),
              L"true||true");
    EXPECT_FALSE(QFile::exists(m_Dir.filePath("missing.txt")));
    // A file that cannot be made reports the lost line.
    const std::wstring unmakeable = L"'" + Path("no-such-folder/f.txt") + L"'";
    EXPECT_EQ(Run(L"var s = qor.filesystem.openFileStream(" + unmakeable +
                  L", 'w'); var eof = s.atEOF; s.writeLine('lost'); return eof;"),
              L"threw: Operation failed");
    EXPECT_EQ(Run(L"return qor.filesystem.openFileStream(" + unmakeable + L", 'w').atEOF;"), L"true");
    // A closed stream reads nothing and refuses writes.
    Write("f.txt", "one\ntwo\n");
    EXPECT_EQ(WithStream("f.txt", L"ra", L"s.readLine(); s.close(); return s.readLine() + '|' + s.atEOF;"),
              L"|true");
    EXPECT_EQ(WithStream("f.txt", L"a", L"s.close(); s.writeLine('lost');"), L"threw: Operation failed");
    EXPECT_EQ(Bytes("f.txt"), "one\ntwo\n");
    // Missing arguments.
    EXPECT_EQ(Run(L"qor.filesystem.openFileStream('" + Path("f.txt") + L"');"),
              L"threw: Required function argument 2 (string) missing.");
    EXPECT_EQ(WithStream("f.txt", L"a", L"s.writeLine();"),
              L"threw: Required function argument 1 (string) missing.");
    EXPECT_EQ(WithStream("f.txt", L"a", L"s.setCodec();"),
              L"threw: Required function argument 1 (string) missing.");
}

TEST_F(FileStreamTest, LinesEndInOneLineFeedAndReadWithoutTheirEnds)
{
    struct Case
    {
        const wchar_t* text;
        const char* written;
    };
    const Case cases[] = {
        {L"x\\r\\n", "x\n"}, {L"x\\n", "x\n"}, {L"x\\r", "x\n"}, {L"x\\n\\n", "x\n\n"},
        {L"x\\n\\r", "x\n\n"}, {L"", "\n"}, {L"a\\nb", "a\nb\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        EXPECT_EQ(WithStream("f.txt", L"w", std::wstring(L"s.writeLine('") + c.text + L"');"), L"undefined");
        EXPECT_EQ(Bytes("f.txt"), c.written);
    }

    Write("f.txt", "a\r\nb\n\nc");
    EXPECT_EQ(WithStream("f.txt", L"r",
                         L"var lines = []; while (!s.atEOF) lines.push(s.readLine()); "
                         L"return lines.join('|') + '#' + s.readLine();"),
              L"a|b||c#");
}

TEST_F(FileStreamTest, ByteOrderMarksAndCodecs)
{
    const std::wstring readAll = L"var lines = []; while (!s.atEOF) lines.push(s.readLine()); "
                                 L"return lines.join('|');";
    // A byte-order mark chooses the codec for reading, whatever the stream's codec.
    struct Read
    {
        const char* name;
        std::string bytes;
        const wchar_t* codec;
    };
    const Read reads[] = {
        {"utf16le", std::string("\xFF\xFE" "\xE9\x00" "\n\x00" "b\x00", 8), L"UTF-8"},
        {"utf16be", std::string("\xFE\xFF" "\x00\xE9" "\x00\n" "\x00" "b", 8), L"UTF-8"},
        {"utf8bom", "\xEF\xBB\xBF\xC3\xA9\nb", L"ISO-8859-1"},
        {"plain", "\xC3\xA9\nb", L"UTF-8"},
        {"latin1", "\xE9\nb", L"ISO-8859-1"},
    };
    for (const Read& r : reads)
    {
        SCOPED_TRACE(r.name);
        Write("in.txt", r.bytes);
        EXPECT_EQ(WithStream("in.txt", L"r", std::wstring(L"s.setCodec('") + r.codec + L"'); " + readAll),
                  L"\u00e9|b");
    }

    // Writing: the codec set last that the platform knows; a BOM only when asked for, before the first text.
    struct Write
    {
        const wchar_t* statements;
        std::string bytes;
    };
    const Write writes[] = {
        {L"s.writeLine('\u00e9');", "\xC3\xA9\n"},
        {L"s.setWriteBOM(); s.writeLine('\u00e9');", "\xEF\xBB\xBF\xC3\xA9\n"},
        {L"s.setWriteBOM(true); s.writeLine('a'); s.setWriteBOM(true); s.writeLine('b');", "\xEF\xBB\xBF" "a\nb\n"},
        {L"s.setWriteBOM(false); s.writeLine('a');", "a\n"},
        {L"s.setCodec('ISO-8859-1'); s.writeLine('\u00e9');", "\xE9\n"},
        {L"s.setCodec('UTF-16LE'); s.writeLine('\u00e9');", std::string("\xE9\x00\n\x00", 4)},
        {L"s.setCodec('UTF-16BE'); s.setWriteBOM(); s.writeLine('a');", std::string("\xFE\xFF\x00" "a\x00\n", 6)},
        {L"s.setCodec('ISO-8859-15'); s.setCodec('no-such-codec'); s.writeLine('\u20ac');", "\xA4\n"},
        {L"s.setCodec('no-such-codec'); s.writeLine('\u00e9');", "\xC3\xA9\n"},
    };
    for (const Write& w : writes)
    {
        SCOPED_TRACE(QString::fromWCharArray(w.statements).toStdString());
        EXPECT_EQ(WithStream("out.txt", L"w", w.statements), L"undefined");
        EXPECT_EQ(Bytes("out.txt"), w.bytes);
    }
}

TEST_F(FileStreamTest, AWriteTheSystemRefusesFailsTheCall)
{
    // A child limited to a small file size stands for a full disk; without the signal, the write fails.
    const std::wstring path = Path("full.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        CRefPtr<FileStreamObjectModel> stream(new FileStreamObjectModel(path, L"w"));
        const QorVariant fits(std::wstring(L"1234")), tooLong(std::wstring(L"5678901234"));
        MethodArgs first(1, &fits), second(1, &tooLong);
        const bool firstWritten = !stream->writeLine(first).IsException();
        const bool secondRefused = stream->writeLine(second).IsException();
        _exit(firstWritten && secondRefused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes("full.txt").substr(0, 5), "1234\n");
}
} // namespace
