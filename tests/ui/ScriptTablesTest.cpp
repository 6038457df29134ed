// The script tables of the root object, the file-system object and file streams as command scripts
// (JavaScriptCore) and pages (QtWebKit) see them: every entry there with its kind, under its declared and
// upper-case spellings, and the read-only properties not written by an assignment.

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "commands/CommandManager.h"
#include "script/Variant.h"
#include "ui/UIPanel.h"

#include <QTemporaryDir>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A script that names every entry whose kind differs from the table: "get" a read-only property,
// "method" a function.
QString TableCheck(const QString& streamPath)
{
    // The result is text: "all 3", the number of tables, or the names of the wrong entries, so
    // that a failed comparison says which they are. Each name is tried twice, as in openFileStream
    // and OPENFILESTREAM. An assignment to a read-only property may throw or be ignored, so the
    // error is swallowed and the value read afterwards decides. The whole is one expression
    // without a closing semicolon, because one caller puts it inside String(...). The path lands
    // between single quotes unchanged, so it must hold neither a quote nor a backslash.
    return QStringLiteral(R"JS(
(function () {
  var get = 'get', method = 'method';
  var tables = [
    ['qor', qor, [['ui', get], ['selection', get], ['view', get], ['command', get], ['filesystem', get],
      ['geometryDatabase', get], ['vectorMath', get], ['test', method], ['getLog', method], ['log', method],
      ['copyTextToClipboard', method], ['createList', method], ['version', get], ['majorVersionNumber', get],
      ['launchHelp', method], ['exit', method], ['getExecutableCommandLineArgs', method], ['showEULA', method]]],
    ['qor.filesystem', qor.filesystem, [['incrementFileName', method], ['getCompactPath', method],
      ['getFileNameFromPath', method], ['getOpenFileName', method], ['getSaveFileName', method],
      ['getPathDelimiter', method], ['processFileNameToUI', method], ['processFileNameFromUI', method],
      ['openFileStream', method], ['getFiles', method], ['getDirs', method], ['fileExists', method],
      ['dirExists', method], ['shellExecute', method], ['deleteFile', method], ['copyFile', method],
      ['getProcessDir', method], ['getTempDir', method], ['getAppDataDir', method], ['getUIDir', method],
      ['getCommandsDir', method], ['toNativePath', method], ['toScriptPath', method]]],
    ['stream', qor.filesystem.openFileStream('%1', 'r'), [['readLine', method], ['writeLine', method],
      ['atEOF', get], ['close', method], ['setWriteBOM', method], ['setCodec', method]]]];
  var wrong = [];
  tables.forEach(function (table) {
    var object = table[1];
    table[2].forEach(function (entry) {
      [entry[0], entry[0].toUpperCase()].forEach(function (name) {
        var value = object[name];
        if (entry[1] == method ? typeof value != 'function' : (typeof value == 'function' || value === undefined)) {
          wrong.push(table[0] + '.' + name);
          return;
        }
        if (entry[1] == get) {
          try { object[name] = 'written'; } catch (e) {}
          if (object[name] === 'written')
            wrong.push(table[0] + '.' + name + ' written');
        }
      });
    });
  });
  return wrong.length ? wrong.join(' ') : 'all ' + tables.length;
})())JS")
        .arg(streamPath);
}

// The base supplies the document and its command manager, which the command script needs.
class ScriptTablesTest : public PopupTest
{
};

TEST_F(ScriptTablesTest, CommandScriptsAndPagesSeeTheSameTables)
{
    // The folder must last until both runs are over, since each opens a stream on a path in it.
    // Only the stream's members are examined, so the test puts no file there.
    QTemporaryDir dir;
    const QString check = TableCheck(dir.filePath("stream.txt"));

    CommandManager* manager = GetCommandManager();
    // A starting value that the check cannot produce tells a script that never reached setOption
    // from one that found wrong entries.
    manager->SetOption(L"out", QorVariant(std::wstring(L"<not run>")));
    // A command script has no return value to read here, so it leaves its result in a command
    // option, where the native side picks it up.
    manager->ExecCommand(L"script:qor.command.setOption('out', String(" + check.toStdWString() + L"));", false,
                         false);
    QorVariant out;
    manager->GetOption(L"out", out);
    EXPECT_EQ(out.ToString(), L"all 3");

    ScriptErrorsFail errors;
    // The page is empty on purpose: whatever the check finds under `qor` comes from the panel and
    // not from the page's own markup or scripts.
    WriteAppDataPage("script_tables.htm", "<html><body></body></html>");
    std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
    LoadAndWait(*panel, L"qor://appdata/script_tables.htm");
    // The same text runs in the page, so a difference between the two results lies in how each
    // engine is given the tables.
    EXPECT_EQ(panel->page()->mainFrame()->evaluateJavaScript(check).toString(), QStringLiteral("all 3"));
}
} // namespace
