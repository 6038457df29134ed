// The side pane reaches the system's commands: every button of its page names a command script of the
// commands folder, so that no click on it fails to find what it launches.

#include "runtime/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

TEST(SidePaneCommandsTest, EveryButtonNamesACommandScript)
{
    QFile page(QString::fromStdWString(GetUIDir()) + "SidePane.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    const QDir scripts(QString::fromStdWString(GetCommandsDir()));
    int buttons = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression(R"re(<qor:Command(?:Split|Menu)?Button[^>]*\bcommand="([^"]*)")re").globalMatch(text);
    while (it.hasNext())
    {
        const QString command = it.next().captured(1);
        ++buttons;
        EXPECT_TRUE(scripts.exists(command + ".js")) << command.toStdString();
    }
    // The curve, surface, solid, transform, array, modify and analysis commands all have their button.
    EXPECT_GT(buttons, 80);
}
