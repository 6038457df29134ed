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
                             // The table is written by the object model among the other settings.
                             InitializeKeyboardInput();
                             return true;
                         });
    InstallCommandEventHooks();
    return true;
}();
} // namespace
