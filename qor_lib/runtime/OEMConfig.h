#pragma once

// The window branding file "OEMConfig.txt" in the program folder: an installation may replace the product
// title in the main window's title bar ("MainWindowTitleText") and name a window icon
// ("MainWindowIconFileName", relative to the program folder). Read once, at the first request.

#include <string>

void InitOEMTable();
// Replaces `title` when the file gives one; otherwise leaves it.
void OEMMainWindowTitleText(std::wstring& title);
// Replaces `name` by the program folder followed by the file's icon name when it gives one.
void OEMMainWindowIconFileName(std::wstring& name);
