/*
 * Builds the Window menu and keeps its list of running instances current. A document build step,
 * registered during static initialization, calls InitOSXMenuBar, which connects the menu's signals
 * to the two handlers. FillWindowMenu replaces the window items each time the menu is about to
 * show, and a click is traced through two parallel lists from the item to its process.
 */
#include "runtime/MenuBar.h"

#include "runtime/DialogServices.h"
#include "runtime/DocumentComponents.h"
#include "runtime/InstanceMessages.h"
#include "runtime/NewWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <vector>

#include <unistd.h>

namespace
{
// These pointers turn null when the widgets are destroyed, which is what the null tests in the
// functions below rely on.
QPointer<QMenuBar> s_MenuBar;
QPointer<QMenu> s_WindowMenu;
// The window items in menu order and the process each stands for.
std::vector<QAction*> s_MenuActions;
// Entry i belongs to s_MenuActions[i], so both lists must be filled and cleared together.
std::vector<int> s_MenuPids;

// The constant exists for the side effect of its initializer, which registers the build step.
const bool s_StepInstalled = []
{
    SetDocumentBuildStep(DocumentBuildStep::MenuBar,
                         [](const QorDocumentStartInfo&)
                         {
                             InitOSXMenuBar();
                             return true;
                         });
    return true;
}();

QString Text(const wchar_t* key)
{
    return QString::fromStdWString(GetDialogText(key));
}
} // namespace

void InitOSXMenuBar()
{
    if (s_WindowMenu)
        return;
    s_MenuBar = new QMenuBar(GetMainWindowWidget());
    s_WindowMenu = s_MenuBar->addMenu(Text(L"Window menu"));

    // This desktop has no application menu to take the item, so it heads the Window menu.
    QAction* newWindow = s_WindowMenu->addAction(Text(L"New window menu item"));
    newWindow->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(newWindow, &QAction::triggered, &OnNewWindowTriggered);
    s_WindowMenu->addSeparator();

    // The placeholder has no process. With one action and no pid the sizes differ, so
    // OnWindowMenuActionTriggered ignores a click on it.
    s_MenuActions = {s_WindowMenu->addAction(QStringLiteral("Untitled"))};
    s_MenuPids.clear();
    QObject::connect(s_WindowMenu, &QMenu::aboutToShow, &FillWindowMenu);
    QObject::connect(s_WindowMenu, &QMenu::triggered, &OnWindowMenuActionTriggered);
}

void FillWindowMenu()
{
    if (!s_WindowMenu)
        return;
    // Only the listed items are removed; the new-window item and the separator are not in the list
    // and stay.
    for (QAction* action : s_MenuActions)
    {
        s_WindowMenu->removeAction(action);
        delete action;
    }
    s_MenuActions.clear();
    s_MenuPids.clear();

    std::vector<MacWindowFile> windows;
    MacGetWindowFiles(windows);
    for (const MacWindowFile& window : windows)
    {
        QAction* action = s_WindowMenu->addAction(QString::fromStdWString(window.displayName));
        if (window.pid == int(::getpid()))
        {
            action->setCheckable(true);
            action->setChecked(true);
        }
        s_MenuActions.push_back(action);
        s_MenuPids.push_back(window.pid);
    }
}

void OnWindowMenuActionTriggered(QAction* action)
{
    if (!s_WindowMenu || s_MenuActions.size() != s_MenuPids.size())
        return;
    // The menu's signal fires for its other items too. The new-window item matches no entry, so
    // the loop ends without effect; it has its own handler.
    for (size_t i = 0; i < s_MenuActions.size(); ++i)
        if (s_MenuActions[i] == action)
            return MacActivateApp(s_MenuPids[i]);
}

QMenuBar* GetApplicationMenuBar()
{
    return s_MenuBar;
}

QMenu* GetWindowMenu()
{
    return s_WindowMenu;
}
