#pragma once

// Failed assertions: logged, and in a window process shown in a dialog that
// lets the user go on, silence later assertions, or break.

#include <atomic>
#include <string>

// Set by the main window while the script named on the command line runs;
// assertions are then neither logged nor shown.
extern std::atomic<bool> g_RunningCommandLineStartupScript;

struct AssertDialogInfo
{
    enum Result_Type
    {
        Report = 0,
        Ignore = 1,
        IgnoreAll = 2,
        Break = 3
    };

    const char* expression = nullptr;
    const char* message = nullptr;
    const char* file = nullptr;
    unsigned line = 0;
    bool generic = false;
    int result = Ignore;
};

// Reports a failed assertion; true only when the user chose to break. Nested
// assertions (one raised while another is being handled), assertions in the
// command processor and during the command-line script return false at once.
__attribute__((visibility("default"))) bool DoAssert(const char* expression, const char* message,
                                                     const char* file, unsigned line, bool generic);

// "Assert failed   File: <file>  Line: <line>\n\n", then the message and
// "\n\n" when there is one, then the expression when there is one, then "\n".
std::string BuildAssertString(const char* expression, const char* message, const char* file, unsigned line);

// Shows the dialog on the main thread (from another thread: waits for it) and
// stores the button chosen in `info->result`.
void ShowAssertDialog(AssertDialogInfo* info);
