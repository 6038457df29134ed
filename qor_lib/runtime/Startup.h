#pragma once

// The life of a window process: start-up, the main loop and shutdown, and the process-wide state flags
// that other parts test.

#include <functional>
#include <string>
#include <vector>

// Set just before the main loop starts, that is only when the document was fully built.
extern bool g_Initialized;
// Set as soon as the main loop has returned.
extern bool g_ShuttingDown;
// True in the command-processor process, which never runs the window sequence.
extern bool g_AttachedToCommandProcessor;

// All process arguments, the program path first, decoded as file names; start-up strips one pair of
// surrounding double quotes in place, so later readers see the stripped text.
extern std::vector<std::wstring> g_CommandLineArgs;

// Start-up services of the web engine of the interface framework, above this library's lower layers. Each
// member may stay empty until its owner installs it, which it does when the library loads.
struct StartupHooks
{
    std::function<void()> initWebEngine;
    std::function<void()> cleanupWebEngine;
};
void SetStartupHooks(StartupHooks hooks);

// Runs a window process; the main loop's exit code, or -1 when the document could not be built.
int QorMain(int argc, char** argv);

// Asks for the settings file to be opened in the default text editor after shutdown; an empty path
// cancels an earlier request.
void SetEditQorIniAtExit(const std::wstring& path);

// Opens a file with the desktop's default application for its type; false when none could be started.
bool OpenInTextEditor(const std::wstring& path);

// Makes the folder "qt" beside the library the toolkit's only plug-in path when it exists.
void InitQtPluginsPath();

extern "C"
{
    // The entry functions of the two executables.
    __attribute__((visibility("default"))) int QorMainMac(int argc, char** argv);
    __attribute__((visibility("default"))) bool QorInitCommandProcessor();
}
