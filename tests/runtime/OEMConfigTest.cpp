/*
 * Writes a settings file beside the program, reads the title and icon back through it and removes
 * it again.
 */
#include "runtime/OEMConfig.h"

#include "runtime/AppFolders.h"

#include <QFile>

#include <gtest/gtest.h>

// The file is read once per process, so one test covers its keys.
TEST(OEMConfig, TitleAndIconFromTheProgramFolder)
{
    const QString path = QString::fromStdWString(GetProcessDir()) + "OEMConfig.txt";
    // Stops before a file that is already there could be overwritten and then deleted.
    ASSERT_FALSE(QFile::exists(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The space before the first "=" makes that a different key; of the two exact matches, the
        // earlier wins.
        file.write("; branding\r\nMainWindowTitleText =Not the title\r\nMainWindowTitleText=Bright\r\n"
                   "MainWindowTitleText=Second\r\nMainWindowIconFileName=icons/bright.png\r\n");
    }
    std::wstring title = L"Qor";
    std::wstring icon = L"default.png";
    OEMMainWindowTitleText(title);
    OEMMainWindowIconFileName(icon);
    QFile::remove(path);
    EXPECT_EQ(L"Bright", title);
    EXPECT_EQ(GetProcessDir() + L"icons/bright.png", icon);
}
