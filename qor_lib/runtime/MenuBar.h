#pragma once

// The window's menu bar with the Window menu: an item that opens a new window, then the windows of all
// running instances of the application, the current one checked; choosing one brings it to the front. The
// menu bar belongs to the main window, whose layout places it. Main thread only.

class QAction;
class QMenu;
class QMenuBar;

// Called once while the document is built.
void InitOSXMenuBar();
// Rebuilds the window list just before the Window menu opens.
void FillWindowMenu();
void OnWindowMenuActionTriggered(QAction* action);

// Null before InitOSXMenuBar and once the main window has taken them down.
QMenuBar* GetApplicationMenuBar();
QMenu* GetWindowMenu();
