#include "runtime/FileDialogs.h"

#include "ShellTestApp.h"
#include "runtime/DialogServices.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/ModalState.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{
const FileFilterInfo c_Filters[] = {
    {L"3DM (*.3dm)", L"*.3dm", L".3dm"},
    {L"IGES (*.igs; *.iges)", L"*.igs;*.iges", L".igs"},
};
constexpr unsigned c_IgesRow = 1;

class FileDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        SetLastFileDialogDirectory(L"");
    }
    void TearDown() override { SetLastFileDialogDirectory(L""); }

    // Runs `act` on the file dialog once it shows, after noting what it shows.
    void WhenShown(std::function<void(QFileDialog&)> act)
    {
        QTimer::singleShot(0,
                           [this, act]
                           {
                               auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(nullptr, dialog);
                               m_Directory = dialog->directory().absolutePath();
                               m_Selected = dialog->selectedFiles();
                               m_Filter = dialog->selectedNameFilter();
                               m_NativeDepth = g_InModalNativeDialog;
                               act(*dialog);
                           });
    }

    QTemporaryDir m_Dir;
    QString m_Directory;
    QStringList m_Selected;
    QString m_Filter;
    int m_NativeDepth = 0;
};
} // namespace

TEST(ProcessFilter, ToolkitForm)
{
    EXPECT_EQ(L"IGES (*.igs *.iges)", ProcessFilter(L"IGES (*.igs; *.iges)", L"*.igs;*.iges"));
    EXPECT_EQ(
        L"All supported (*.3dm *.igs *.iges *.sat *.stp *.step *.ai *.eps *.pdf *.dxf)",
        ProcessFilter(L"All supported", L"*.3dm;*.igs;*.iges;*.sat;*.stp;*.step;*.ai;*.eps;*.pdf;*.dxf"));
    // Separators outside the parentheses are text.
    EXPECT_EQ(L"Text; tables (*.txt *.csv)", ProcessFilter(L"Text; tables", L"*.txt,*.csv"));
}

TEST(FitFileExtensionToFilter, ReplacesOnlyAnExtensionNoPatternMatches)
{
    const struct
    {
        const wchar_t* proposed;
        const wchar_t* expected;
    } cases[] = {
        {L"/d/part.3dm", L"/d/part.igs"},       {L"/d/part.IGES", L"/d/part.IGES"}, {L"/d/part", L"/d/part"},
        {L"/d/my.part.3dm", L"/d/my.part.igs"}, {L"/d.x/part", L"/d.x/part"},
    };
    for (const auto& c : cases)
    {
        std::wstring path = c.proposed;
        FitFileExtensionToFilter(path, c_Filters[c_IgesRow]);
        EXPECT_EQ(c.expected, path) << c.proposed;
    }
}

TEST_F(FileDialogsTest, SaveStartsWithTheFittedNameAndAddsTheFilterExtensionToATypedName)
{
    const QString folder = m_Dir.path();
    std::wstring path = (folder + "/part.3dm").toStdWString();
    unsigned memory = c_IgesRow;
    WhenShown(
        [&](QFileDialog& dialog)
        {
            dialog.selectFile(folder + "/typed");
            static_cast<QDialog&>(dialog).accept();
        });
    ASSERT_TRUE(GetSaveFileNameDialog(path, c_Filters, 2, memory, L"Save"));
    EXPECT_EQ((QStringList{folder + "/part.igs"}), m_Selected);
    EXPECT_EQ("IGES (*.igs *.iges)", m_Filter);
    EXPECT_EQ(1, m_NativeDepth);
    EXPECT_EQ(0, g_InModalNativeDialog);
    EXPECT_EQ((folder + "/typed.igs").toStdWString(), path);
    EXPECT_EQ(c_IgesRow, memory);
    EXPECT_EQ((folder + "/").toStdWString(), GetLastFileDialogDirectory());
}

TEST_F(FileDialogsTest, ChosenFilterIsRememberedAndCancelEmptiesThePath)
{
    std::wstring path = (m_Dir.path() + "/a.igs").toStdWString();
    unsigned memory = c_IgesRow;
    WhenShown(
        [&](QFileDialog& dialog)
        {
            dialog.selectNameFilter("3DM (*.3dm)");
            dialog.selectFile(m_Dir.path() + "/b.3dm");
            static_cast<QDialog&>(dialog).accept();
        });
    ASSERT_TRUE(GetSaveFileNameDialog(path, c_Filters, 2, memory, L"Save"));
    EXPECT_EQ(0u, memory);

    WhenShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(GetSaveFileNameDialog(path, c_Filters, 2, memory, L"Save"));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(0u, memory);
}

TEST_F(FileDialogsTest, FirstDialogStartsARelativeNameInTheDesktopFolderWithoutAFilterOutOfRange)
{
    // The dialog starts elsewhere when the folder is missing.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const bool made = !QDir(desktop).exists() && QDir().mkpath(desktop);
    std::wstring path = L"a.3dm";
    unsigned memory = 2;
    WhenShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(GetOpenFileNameDialog(path, c_Filters, 2, memory, L"Open"));
    if (made)
        QDir().rmdir(desktop);
    EXPECT_EQ((desktop + "/").toStdWString(), GetLastFileDialogDirectory());
    EXPECT_EQ(QDir(desktop).absolutePath(), m_Directory);
    EXPECT_EQ((QStringList{desktop + "/a.3dm"}), m_Selected);
    EXPECT_EQ(2u, memory);
}
