#pragma once

// Toolkit message boxes and native modal dialogs, while which the application's event wrapping stands
// aside: no hooks, shortcuts, command launches or repaint checks.

#include <string>

class QMessageBox;
class QWidget;

// Nesting depths of running toolkit message boxes and native modal dialogs (file, colour and font
// choosers). Counted, so that a box opened from inside another leaves the outer one's state in place
// when it closes. Main thread only.
extern int g_InMessageBox;
extern int g_InModalNativeDialog;

// True while either kind of modal window runs its own loop.
bool IsInNativeModalLoop();

// Runs a prepared toolkit message box modally; returns its result.
int ExecQMessageBox(QMessageBox& box);

// A modal message box in plain text with the toolkit's single OK button. Tabs become four blanks. The
// owner is accepted and not used: the box has no parent.
void QtMessageBox(const std::wstring& text, const std::wstring& title, QWidget* owner = nullptr);

// Bracket a native dialog run elsewhere (the file dialogs).
void BeginInModalNativeDialog();
void EndInModalNativeDialog();
