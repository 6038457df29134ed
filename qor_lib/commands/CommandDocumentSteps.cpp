// The command manager's and the shortcut table's places in the document's build and teardown, and the
// keyboard handling and command launching in the application's event wrapping.

#include "commands/CommandManager.h"
#include "commands/KeyboardInput.h"
#include "commands/ShortcutKeys.h"
#include "runtime/DocumentComponents.h"

namespace
{
const bool s_Installed = []
{
    SetDocumentBuildStep(DocumentBuildStep::CommandManager,
                         [](const QorDocumentStartInfo&)
                         {
                             CreateCommandManager();
                             return true;
                         });
    SetDocumentTeardownStep(DocumentTeardownStep::CommandManager, &DestroyCommandManager);
    SetDocumentBuildStep(DocumentBuildStep::KeyboardInput,
                         [](const QorDocumentStartInfo&)
                         {
                             InitializeKeyboardInput();
                             // The shortcut table is written with the other settings.
                             const DocumentTeardownFunction saveOthers =
                                 GetDocumentTeardownStep(DocumentTeardownStep::SaveSettings);
                             SetDocumentTeardownStep(DocumentTeardownStep::SaveSettings,
                                                     [saveOthers]
                                                     {
                                                         if (saveOthers)
                                                             saveOthers();
                                                         SaveShortcuts();
                                                     });
                             return true;
                         });
    InstallCommandEventHooks();
    return true;
}();
} // namespace
