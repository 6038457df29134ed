#pragma once

// The components that higher subsystems add to the document, each at its fixed place in the order in which
// the document builds them and in the (different) order in which it takes them down. A subsystem installs
// its steps when the library loads, before the document is built. A step nobody installed is skipped.

#include <functional>
#include <memory>
#include <string>

// What the command line asked of the window, handed to the main window when it is created.
struct QorDocumentStartInfo
{
    std::wstring fileToOpen;
    std::wstring startupScript;
    bool showWindow = false;
};

enum class DocumentBuildStep
{
    StartupWorkingDirectory, // working-directory setting, last file-dialog folder
    ObjectModel,             // the root script object and its children, the geometry database among them
    AnnotationPreset,
    DialogAndFlyoutManagers,
    CommandManager,
    MainWindow, // created, not yet laid out, handed the start info
    MenuBar,
    MainWindowLayout,
    KeyboardInput,
    Commands,
    Renderer,
    Count
};

enum class DocumentTeardownStep
{
    ScriptGarbageCollect, // script wrappers drop their references to native objects
    BackgroundImages,
    Renderer,
    SaveSettings,  // every script object writes its settings into the store
    Dialogs,       // open dialogs closed, the dialog manager deleted
    Flyouts,       // open flyouts closed, the flyout manager deleted
    CommandSets,   // command-set pages and cached command data released
    PanelContents, // every HTML panel empties its page
    MainWindow,
    CommandManager,
    ObjectModel, // database, selection, panels and data kept from opened files released
    BitmapCache,
    ThreadPools, // worker pools told to quit and waited for
    Count
};

// A build step reports false when its component could not be made; the document then stays uninitialised
// and start-up does not run the main loop.
using DocumentBuildFunction = std::function<bool(const QorDocumentStartInfo&)>;
using DocumentTeardownFunction = std::function<void()>;

void SetDocumentBuildStep(DocumentBuildStep step, DocumentBuildFunction function);
void SetDocumentTeardownStep(DocumentTeardownStep step, DocumentTeardownFunction function);

const DocumentBuildFunction& GetDocumentBuildStep(DocumentBuildStep step);
const DocumentTeardownFunction& GetDocumentTeardownStep(DocumentTeardownStep step);

class QorWidget;

// Makes the window script object of a top-level widget, returned as a counted reference whose deleter drops
// it. Installed by the object model; until then widgets have none.
using WindowObjectFactory = std::shared_ptr<void> (*)(QorWidget* widget);
void SetWindowObjectFactory(WindowObjectFactory factory);
WindowObjectFactory GetWindowObjectFactory();
