// qor.filesystem from command scripts: filter texts and the filter each one chose last, listings,
// path forms, copies and deletes that answer whether they happened, and program starts whose hostile
// parameters reach the program as plain arguments with no shell in between.

#include "objectmodel/FilesystemObjectModel.h"
#include "ScriptDocumentTest.h"
#include "script/MethodArgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QString>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class FilesystemTest : public ScriptDocumentTest
{
protected:
    QString Native(const char* name) const { return m_Dir.filePath(name); }
    std::wstring Quoted(const char* name) const { return L"'" + Native(name).toStdWString() + L"'"; }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(Native(name).toStdString(), std::ios::binary) << bytes;
    }
    std::string Bytes(const char* name) const
    {
        std::ifstream in(Native(name).toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in a folder, sorted, joined by "|".
    QString Entries(const char* folder) const
    {
        return QDir(Native(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|');
    }
    // A listing call's items, sorted and joined by "|".
    static std::wstring Listed(const std::wstring& call)
    {
        return Run(L"var l = " + call + L"; var a = []; for (var i = 0; i < l.length; ++i) a.push(l[i]); "
                   L"return a.sort().join('|');");
    }
    // The text as a quoted script string.
    static std::wstring JsText(const std::wstring& text)
    {
        QString quoted = QString::fromStdWString(text);
        quoted.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n").replace("\r", "\\r");
        return L"'" + quoted.toStdWString() + L"'";
    }
    // The script form of an entry of the temporary folder.
    std::wstring ScriptForm(const QString& name) const
    {
        return L"z:" + QDir::toNativeSeparators(m_Dir.filePath(name)).replace('/', '\\').toStdWString();
    }
};

TEST(ScriptFileFilter, PairsOfDescriptionAndPatterns)
{
    struct Case
    {
        const wchar_t* text;
        std::vector<std::vector<std::wstring>> filters; // description, patterns, default extension
    };
    const Case cases[] = {
        {L"3DM|*.3dm|All|*", {{L"3DM", L"*.3dm", L".3dm"}, {L"All", L"*", L""}}},
        // A last description without patterns is dropped; so are empty parts.
        {L"3DM|*.3dm|Orphan", {{L"3DM", L"*.3dm", L".3dm"}}},
        {L"||Text||*.txt *.md||", {{L"Text", L"*.txt *.md", L".txt"}}},
        {L"Scripts|;*.js;*.htm", {{L"Scripts", L";*.js;*.htm", L".js"}}},
        {L"Named|readme", {{L"Named", L"readme", L"readme"}}},
        {L"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        const std::vector<ScriptFileFilter> filters = ParseScriptFileFilter(c.text);
        ASSERT_EQ(filters.size(), c.filters.size());
        for (size_t i = 0; i < filters.size(); ++i)
        {
            EXPECT_EQ(filters[i].description, c.filters[i][0]);
            EXPECT_EQ(filters[i].patterns, c.filters[i][1]);
            EXPECT_EQ(filters[i].defaultExtension, c.filters[i][2]);
        }
    }
}

TEST_F(FilesystemTest, EachFilterTextStartsOnTheFilterItChoseLast)
{
    Write("notes.txt", "n");
    QStringList shownFilters;
    // Notes the filter the dialog starts on, then chooses `filter` and the notes, or cancels.
    auto whenShown = [&](const QString& filter)
    {
        QTimer::singleShot(0,
                           [&, filter]
                           {
                               auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(dialog, nullptr);
                               shownFilters << dialog->selectedNameFilter();
                               if (filter.isEmpty())
                                   return dialog->reject();
                               dialog->selectNameFilter(filter);
                               dialog->selectFile(Native("notes.txt"));
                               static_cast<QDialog*>(dialog)->accept();
                           });
    };
    const std::wstring filterText = L"'3DM|*.3dm|All|*'";
    whenShown("All (*)");
    EXPECT_EQ(Run(L"return qor.filesystem.getOpenFileName('Open', " + filterText + L");"),
              ScriptForm("notes.txt"));
    whenShown("");
    EXPECT_EQ(Run(L"return qor.filesystem.getOpenFileName('Open', " + filterText + L");"), L"");
    // Another filter text, and the save dialogs, remember their own choice.
    whenShown("");
    EXPECT_EQ(Run(L"return qor.filesystem.getOpenFileName('Open', '3DM|*.3dm|Any|*');"), L"");
    whenShown("");
    EXPECT_EQ(Run(L"return qor.filesystem.getSaveFileName('Save', " + filterText + L");"), L"");
    EXPECT_EQ(shownFilters, QStringList({"3DM (*.3dm)", "All (*)", "3DM (*.3dm)", "3DM (*.3dm)"}));

    EXPECT_EQ(Run(L"qor.filesystem.getOpenFileName('Open');"),
              L"threw: Required function argument 2 (string) missing.");
    EXPECT_EQ(Run(L"qor.filesystem.getSaveFileName();"),
              L"threw: Required function argument 1 (string) missing.");
}

TEST_F(FilesystemTest, ListingsMatchPatternsIgnoringCaseAndLeaveHiddenEntriesOut)
{
    ASSERT_TRUE(QDir(m_Dir.path()).mkpath("in/sub.js/deeper") && QDir(m_Dir.path()).mkpath("in/b") &&
                QDir(m_Dir.path()).mkpath("in/.git"));
    for (const char* name : {"in/a.JS", "in/page.htm", "in/notes.txt", "in/.hidden.js", "in/sub.js/c.js"})
        Write(name, "x");
    const std::wstring in = Quoted("in");
    const std::wstring a = ScriptForm("in/a.JS"), page = ScriptForm("in/page.htm"),
                       notes = ScriptForm("in/notes.txt");
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + in + L", ';*.JS;*.HTM')"), a + L"|" + page);
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + in + L", '*.js;*.htm;')"), a + L"|" + page);
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + in + L", '')"), a + L"|" + notes + L"|" + page);
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + in + L", 'no?es.[st]xt')"), notes);

    // Folders end in the separator; the folder's own entry and its parent's are listed when matched.
    const std::wstring self = ScriptForm("in/.\\"), parent = ScriptForm("in/..\\"), b = ScriptForm("in/b\\"),
                       sub = ScriptForm("in/sub.js\\");
    EXPECT_EQ(Listed(L"qor.filesystem.getDirs(" + in + L")"), parent + L"|" + self + L"|" + b + L"|" + sub);
    EXPECT_EQ(Listed(L"qor.filesystem.getDirs(" + in + L", '')"), parent + L"|" + self + L"|" + b + L"|" + sub);
    EXPECT_EQ(Listed(L"qor.filesystem.getDirs(" + in + L", '*.JS')"), sub);
    EXPECT_EQ(Listed(L"qor.filesystem.getDirs(" + in + L", '..')"), parent);

    // A folder in script form lists the same; a missing folder lists nothing.
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + JsText(ScriptForm("in")) + L", '*.htm')"), page);
    EXPECT_EQ(Listed(L"qor.filesystem.getFiles(" + Quoted("missing") + L", '*')"), L"");
    EXPECT_EQ(Run(L"qor.filesystem.getFiles(" + in + L");"),
              L"threw: Required function argument 2 (string) missing.");
}

TEST_F(FilesystemTest, PathFormsNamesAndFolders)
{
    Write("part.3dm", "x");
    Write("part01.3dm", "x");
    const std::wstring part = ScriptForm("part.3dm");
    const auto js = &JsText;
    EXPECT_EQ(Run(L"return qor.filesystem.toScriptPath(" + Quoted("part.3dm") + L");"), part);
    EXPECT_EQ(Run(L"return qor.filesystem.toNativePath(" + js(part) + L");"), Native("part.3dm").toStdWString());
    EXPECT_EQ(Run(L"return qor.filesystem.fileExists(" + js(part) + L") + '|' + qor.filesystem.dirExists(" +
                  js(part) + L") + '|' + qor.filesystem.fileExists(" + Quoted("in") + L") + '|' +"
                  L"qor.filesystem.dirExists(" + Quoted("") + L") + '|' + qor.filesystem.fileExists(" +
                  Quoted("") + L");"),
              L"true|false|false|true|true");
    EXPECT_EQ(Run(L"return qor.filesystem.incrementFileName(" + js(part) + L");"), ScriptForm("part02.3dm"));
    EXPECT_EQ(Run(L"qor.filesystem.incrementFileName(" + Quoted(".3dm") + L");"), L"threw: Operation failed");
    EXPECT_EQ(Run(L"return qor.filesystem.getFileNameFromPath(" + js(part) + L");"), L"part.3dm");
    // The compact form is for display and stays native.
    const std::wstring compact = Run(L"return qor.filesystem.getCompactPath(" + js(part) + L", 24);");
    EXPECT_LT(compact.size(), Native("part.3dm").size());
    EXPECT_EQ(compact.find(L'\\'), std::wstring::npos) << QString::fromStdWString(compact).toStdString();
    EXPECT_NE(compact.find(L"/part.3dm"), std::wstring::npos) << QString::fromStdWString(compact).toStdString();
    EXPECT_EQ(Run(L"qor.filesystem.getCompactPath(" + js(part) + L");"),
              L"threw: Required function argument 2 (integer) missing.");
    EXPECT_EQ(Run(L"return qor.filesystem.getPathDelimiter();"), L"/");
    EXPECT_EQ(Run(L"return qor.filesystem.processFileNameToUI(" + js(part) + L");"),
              Native("part.3dm").toStdWString());
    // Folders come in script form, ending in a separator.
    for (const wchar_t* getter : {L"getProcessDir", L"getTempDir", L"getAppDataDir", L"getUIDir", L"getCommandsDir"})
    {
        const std::wstring folder = Run(std::wstring(L"return qor.Filesystem.") + getter + L"();");
        EXPECT_EQ(folder.substr(0, 3), L"z:\\") << QString::fromWCharArray(getter).toStdString();
        EXPECT_EQ(folder.back(), L'\\') << QString::fromWCharArray(getter).toStdString();
    }
    // Every method with a first argument requires it.
    for (const wchar_t* method :
         {L"incrementFileName", L"getCompactPath", L"getFileNameFromPath", L"processFileNameToUI",
          L"processFileNameFromUI", L"openFileStream", L"getFiles", L"getDirs", L"fileExists", L"dirExists",
          L"shellExecute", L"deleteFile", L"copyFile", L"toNativePath", L"toScriptPath"})
        EXPECT_EQ(Run(std::wstring(L"qor.filesystem.") + method + L"();"),
                  L"threw: Required function argument 1 (string) missing.")
            << QString::fromWCharArray(method).toStdString();
}

// Runs `call` in a child process after `restrict` (a limit, another user) and gives what it returned.
bool InChild(const std::function<bool()>& restrict, const std::function<bool()>& call)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(restrict() && call() ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return false;
    return WEXITSTATUS(status) == 0;
}

// Files may not grow beyond the limit: a full disk.  Without the signal the write fails.
bool LimitFileSize(rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limits{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &limits) == 0;
}

// Root writes into any folder; an ordinary user is bound by its permissions.
bool BecomeOrdinaryUser()
{
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

TEST_F(FilesystemTest, CopiesAndDeletesThatFailChangeNothingAndSaySo)
{
    Write("source.txt", std::string(4096, 's'));
    Write("existing.txt", "kept");
    ASSERT_TRUE(QDir(m_Dir.path()).mkpath("readonly") && QDir(m_Dir.path()).mkpath("full"));
    ASSERT_EQ(chmod(Native("readonly").toLocal8Bit().constData(), 0555), 0);
    const std::wstring source = Quoted("source.txt");
    struct Case
    {
        const char* target;
        const wchar_t* keepExisting;
        const wchar_t* result;
    };
    const Case cases[] = {
        {"existing.txt", L"", L"false"},
        {"existing.txt", L", false", L"false"},
        {"existing.txt", L", true", L"false"},
        {"no-such-folder/copy.txt", L"", L"false"},
        {"copy.txt", L"", L"true"},
        {"copy.txt", L"", L"false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Run(L"return qor.filesystem.copyFile(" + source + L", " + Quoted(c.target) + c.keepExisting + L");"),
                  c.result);
    }
    EXPECT_EQ(Bytes("existing.txt"), "kept");
    EXPECT_EQ(Bytes("copy.txt"), Bytes("source.txt"));
    EXPECT_EQ(Run(L"return qor.filesystem.copyFile(" + Quoted("missing.txt") + L", " + Quoted("other.txt") + L");"),
              L"false");
    EXPECT_FALSE(QFile::exists(Native("other.txt")));
    EXPECT_EQ(Run(L"qor.filesystem.copyFile(" + source + L");"),
              L"threw: Required function argument 2 (string) missing.");

    // A folder the user may not write to, and a full disk: nothing is left behind, not even a part.
    ASSERT_TRUE(QDir(m_Dir.path()).mkpath("open"));
    for (const char* folder : {"", "open"})
        ASSERT_EQ(chmod(Native(folder).toLocal8Bit().constData(), 0777), 0);
    FilesystemObjectModel filesystem;
    auto copy = [&](const char* target)
    {
        const QorVariant arguments[] = {QorVariant(Native("source.txt").toStdWString()),
                                        QorVariant(Native(target).toStdWString())};
        MethodArgs args(2, arguments);
        const QorVariant result = filesystem.copyFile(args);
        return !result.IsException() && result.ToBool();
    };
    EXPECT_TRUE(InChild(&BecomeOrdinaryUser, [&] { return !copy("readonly/copy.txt") && copy("open/copy.txt"); }));
    EXPECT_EQ(Entries("readonly"), "");
    EXPECT_EQ(Entries("open"), "copy.txt");
    EXPECT_TRUE(InChild([] { return LimitFileSize(1024); }, [&] { return !copy("full/copy.txt"); }));
    EXPECT_EQ(Entries("full"), "");

    EXPECT_EQ(Run(L"return qor.filesystem.deleteFile(" + Quoted("copy.txt") + L") + '|' + "
                  L"qor.filesystem.deleteFile(" + Quoted("copy.txt") + L");"),
              L"true|false");
}

// The arguments the probe child wrote, or "<none>" when it did not write within the time.
QStringList ProbeArguments(const QString& file, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(file) && timer.elapsed() < waitMs)
        QThread::msleep(10);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {"<none>"};
    QList<QByteArray> bytes = in.readAll().split('\0');
    bytes.removeLast();
    QStringList arguments;
    for (const QByteArray& argument : bytes)
        arguments << QString::fromUtf8(argument);
    return arguments;
}

TEST_F(FilesystemTest, HostileParametersReachTheProgramAsPlainArguments)
{
    const QString marker = Native("marker");
    const std::wstring m = marker.toStdWString();
    // Each text would make a shell create the marker; the toolkit's rules split at blanks, group words in
    // double quotes and read three double quotes as one.
    struct Case
    {
        std::wstring parameters;
        QStringList arguments;
    };
    const Case cases[] = {
        {L"a; touch " + m, {"a;", "touch", marker}},
        {L"a && touch " + m, {"a", "&&", "touch", marker}},
        {L"a | touch " + m, {"a", "|", "touch", marker}},
        {L"$(touch " + m + L")", {"$(touch", marker + ")"}},
        {L"`touch " + m + L"`", {"`touch", marker + "`"}},
        {L"\"two words\" 'single quoted' \"\"\"x\"\"\"", {"two words", "'single", "quoted'", "\"x\""}},
        {L"a\ntouch " + m + L"\r\nb", {"a", "touch", marker, "b"}},
        {L"-rf --help -", {"-rf", "--help", "-"}},
        {L"$HOME ~ * > " + m, {"$HOME", "~", "*", ">", marker}},
    };
    const QString out = Native("probe.out");
    qputenv("QOR_ARGV_PROBE_OUT", out.toLocal8Bit());
    const std::wstring probe = QString(QOR_ARGV_PROBE).toStdWString();
    const auto js = &JsText;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromStdWString(c.parameters).toStdString());
        // Waiting: the exit code (the probe's argument count) and output come back in a property bag.
        QFile::remove(out);
        EXPECT_EQ(Run(L"var r = qor.filesystem.shellExecute('" + probe + L"', " + js(c.parameters) +
                      L", true); return r.exitCode + '|' + r.output;"),
                  std::to_wstring(c.arguments.size()) + L"|");
        EXPECT_EQ(ProbeArguments(out, 0).join('#').toStdString(), c.arguments.join('#').toStdString());
        // Not waiting: undefined at once, the program started on its own.
        QFile::remove(out);
        EXPECT_EQ(Run(L"return qor.filesystem.shellExecute('" + probe + L"', " + js(c.parameters) + L");"),
                  L"undefined");
        EXPECT_EQ(ProbeArguments(out, 10000).join('#').toStdString(), c.arguments.join('#').toStdString());
    }
    EXPECT_FALSE(QFile::exists(marker)) << "a shell ran";
    qunsetenv("QOR_ARGV_PROBE_OUT");

    // The program's standard output comes back as text.
    EXPECT_EQ(Run(L"var r = qor.filesystem.shellExecute('printf', '\"%s|%s\" one two', true); "
                  L"return r.exitCode + '|' + r.output;"),
              L"0|one|two");
    // A program that cannot start gives exit code -1.
    EXPECT_EQ(Run(L"var r = qor.filesystem.shellExecute(" + Quoted("no-such-program") +
                  L", 'x', true); return r.exitCode + '|' + r.output;"),
              L"-1|");
}
} // namespace
