#pragma once

// The batch of show and hide requests for elements of the running command's
// options page, by element id, applied together by EndUIUpdate: in request
// order, so that a hide and a show of one id leave it shown; the command
// palettes are compacted once when anything was shown.  There is no nesting:
// BeginUIUpdate drops the requests collected so far, and requests made
// without it wait for the next EndUIUpdate.  Scripts reach it as
// qor.ui.beginUIUpdate and the rest; the file loader, imports and viewports
// use it natively.  Main thread only.

#include <string>

void BeginUIUpdate();
void ShowUI(const std::wstring& id);
void HideUI(const std::wstring& id);
void EndUIUpdate();
