#pragma once

// The system's ready-made HTML dialogs: the message box and the name editor.
// Both run modally over the main window and return once the user answered.

#include <string>

class QorVariant;

struct MessageBoxParams
{
    std::wstring titleId;
    std::wstring title;
    std::wstring msgId;
    std::wstring msg;
    // 1 OK, 2 Retry, 4 Cancel, 8 warning icon; 0 counts as OK.
    int flags = 0;
};

// "MessageBoxDialog.htm" with its title in the URL and the message and
// buttons as page globals ("msgid" or "msg"; "use_ok", "use_retry",
// "use_cancel", "use_warningicon" for the flags set).  True with the value
// the page ended with, false when the user cancelled (-1, or the window
// closed) or no dialog could be made.
bool QorMessageBox(const MessageBoxParams& params, QorVariant* result);

// "EditNameDialog.htm" showing the name (page global "nameval"); true with
// the new name when the page ended with a text.
bool EditNameDialog(const std::wstring& titleKey, const std::wstring& name, std::wstring& newName);

// A URL parameter's value made safe for any text: "&", "#", "?", "%" and
// every character beyond ASCII are percent-encoded.
std::wstring EncodeUrlParameter(const std::wstring& value);
