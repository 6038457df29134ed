// The command-processor executable: a window process starts it to calculate geometry factories. Its link
// to the window arrives with the command framework; until then it attaches the library and ends.

#include "runtime/CrashHandler.h"
#include "runtime/Startup.h"

int main()
{
    if (!QorInitCommandProcessor())
        return 1;
    InitSilentCrashHandler();
    return 0;
}
