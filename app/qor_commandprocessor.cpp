// The command-processor executable: a window process starts it to calculate geometry factories away from
// the window, and kills it to abandon a calculation.

#include "commandprocessor/ProcessorClient.h"
#include "runtime/CrashHandler.h"
#include "runtime/Startup.h"

int main(int argc, char** argv)
{
    if (!QorInitCommandProcessor())
        return 1;
    // A crash ends the process with the code its window reads as a failed calculation.
    InitSilentCrashHandler();
    return RunCommandProcessor(argc, argv);
}
