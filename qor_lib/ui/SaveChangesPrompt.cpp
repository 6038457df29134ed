// The question the document asks before its unsaved changes would be lost (closing the window, New, Open):
// the modal "PromptSaveChanges.htm" page over the main window, installed when the library loads.  Without a
// dialog manager no page can be made, and the document falls back to the toolkit's question box.

#include "database/DocumentFileServices.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"

namespace
{
bool AskWithThePage(bool& closed, int& result)
{
    DialogManager* dialogs = GetDialogManager();
    if (!dialogs)
        return false;
    CRefPtr<Dialog> dialog;
    dialogs->CreateDialogWindow(GetMainWindow(), L"qor://ui/PromptSaveChanges.htm", std::wstring(), dialog);
    if (!dialog)
        return false;
    QorVariant value;
    closed = dialog->DoModal(value);
    result = value.ToInt32();
    return true;
}

[[maybe_unused]] const bool s_Installed = []
{
    GetDocumentFileServices().promptSaveChangesPage = &AskWithThePage;
    return true;
}();
} // namespace
