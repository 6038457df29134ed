#pragma once

// What the interface's texts ask of parts built after them: the user's
// language (the qor.ui object), the dialog a page is shown in ("Popups"), and
// the texts drawn outside pages (the scene browser, the text renderer's
// interface font).  Each provider installs its entries; until
// then the language is English, no page is in a dialog and nothing else is
// refreshed.

#include <string>

class QWidget;
class WebKitControl;

struct TextLinks
{
    std::wstring (*currentLanguage)() = nullptr;
    // The dialog window that shows the element's page; null when it is in none.
    QWidget* (*getDialogWindow)(WebKitControl& element) = nullptr;
    void (*refreshSceneBrowserText)() = nullptr;
    void (*clearRenderTextUIFont)() = nullptr;
};

TextLinks& GetTextLinks();
