#include "runtime/Startup.h"

bool g_Initialized = false;
bool g_ShuttingDown = false;
bool g_AttachedToCommandProcessor = false;
std::vector<std::wstring> g_CommandLineArgs;

bool QorInitCommandProcessor()
{
    g_AttachedToCommandProcessor = true;
    return true;
}
