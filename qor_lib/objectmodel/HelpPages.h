#pragma once

// The help page for what the user is doing: the reference of the focused dialog or of the running
// command, else the general help, in the interface language when that page exists.  Pages are opened as
// file URLs built by the toolkit, so blanks, "#", "%" and "?" in the documentation folder's path stay part
// of the path and the topic stays the anchor.  Main thread only.

#include <QUrl>

#include <functional>
#include <string>

// The topic of a dialog's page URL ("MeshDialog.htm", "Options.htm" or "ObjectPropertiesDialog.htm"
// anywhere in it, letter case counting), else the running command's name; lower case, "" for neither.
std::wstring GetHelpTopic(const std::wstring& focusedDialogUrl, const std::wstring& runningCommand);

// The topic of what the user is doing now: the dialog holding the keyboard focus, else the running command.
std::wstring GetCurrentHelpTopic();

// The command reference with the topic as anchor, or the general help without one; "_<language>" before
// ".htm" when that file is in the folder (which ends in a separator).
QUrl GetHelpUrl(const std::wstring& docsDir, const std::wstring& language, const std::wstring& topic);

// Opens a local page or document with the desktop's handler; tests put their own opener in.
using LocalPageOpener = std::function<void(const QUrl&)>;
void SetLocalPageOpener(LocalPageOpener opener);
void OpenLocalPage(const QUrl& url);
