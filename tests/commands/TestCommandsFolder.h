#pragma once

#include "runtime/Settings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The commands folder of this test program with its command scripts and pages (named unlike the system's
// own commands, which the built-in folder finds first), named in the settings
// before anything reads them (the folders are read once per run).
inline QString TestCommandsFolder()
{
    static QTemporaryDir dir;
    static const bool made = []
    {
        Settings.SetIniFile((dir.path() + "/qor.ini").toStdWString());
        Settings.SetString(L"Commands", L"AdditionalCommandsDirs", dir.path().toStdWString());
        auto write = [](const char* name, const char* text)
        {
            QFile file(dir.path() + "/" + name);
            file.open(QIODevice::WriteOnly);
            file.write(text);
        };
        write("Crate.js", "// config: NoRepeat\n1;");
        write("Crate.htm", "<html></html>");
        write("Disc.js", "2;");
        write("Pick.js", R"(qor.log("start " + qor.page);
var waiter = qor.waiter;
if (waiter.waitForEvent())
    qor.log("event " + waiter.event);
else
    qor.log("cancel " + waiter.cancelReason);
)");
        write("Pick.htm", R"(<html><body>
<input id="radius" class="Wide NumericInput" value="2">
<button id="done">Done</button>
<script>var initialized = false; function Initialize() { initialized = true; }</script>
</body></html>)");
        write("Shapes.htm", "<html><body>palette</body></html>");
        return true;
    }();
    (void)made;
    return dir.path();
}
