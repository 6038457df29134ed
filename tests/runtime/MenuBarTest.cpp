/*
 * Builds the menu bar on a real widget and watches the window menu through its entry texts, its
 * check mark and the effect of triggering an entry. Services come first, because the bar gets its
 * parent window from them; opening the menu is imitated by emitting aboutToShow.
 */
#include "runtime/MenuBar.h"

#include "ShellTestApp.h"
#include "runtime/DialogServices.h"

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}
} // namespace

TEST(MenuBar, WindowMenuListsThisWindowCheckedAndActivatesIt)
{
    // A runtime folder of its own: no other running instance is found.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EnsureTestApplication();
    QWidget mainWindow;
    DialogServices services;
    services.getMainWindow = [&] { return &mainWindow; };
    SetDialogServices(services);

    InitOSXMenuBar();
    ASSERT_TRUE(GetWindowMenu());
    EXPECT_EQ(&mainWindow, GetApplicationMenuBar()->parentWidget());
    EXPECT_EQ((QStringList{"New window menu item", "-", "Untitled"}), Texts(GetWindowMenu()));

    // Opening the menu twice rebuilds the list rather than adding to it.
    for (int i = 0; i < 2; ++i)
        emit GetWindowMenu()->aboutToShow();
    EXPECT_EQ((QStringList{"New window menu item", "-", "Untitled window menu item"}),
              Texts(GetWindowMenu()));
    QAction* own = GetWindowMenu()->actions().back();
    EXPECT_TRUE(own->isChecked());

    QWidget other;
    mainWindow.show();
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Activation must first have moved to the other window, or the last check would pass without
    // the trigger doing anything.
    ASSERT_FALSE(mainWindow.isActiveWindow());
    own->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(mainWindow.isActiveWindow());
    // The installed lambda refers to the local mainWindow, so the services are emptied before that
    // widget goes out of scope.
    SetDialogServices({});
}
