// The command processor as shipped, with the test factories registered: tests start it as the child
// of a window.
#include "ProcessorTestFactories.h"

#include "commandprocessor/ProcessorClient.h"
#include "runtime/CrashHandler.h"
#include "runtime/Startup.h"

int main(int argc, char** argv)
{
    if (!QorInitCommandProcessor())
        return 1;
    InitSilentCrashHandler();
    RegisterProcessorTestFactories();
    return RunCommandProcessor(argc, argv);
}
