// The application executable: the main library runs the whole life of the window process.

#include "runtime/Startup.h"

int main(int argc, char** argv)
{
    return QorMainMac(argc, argv);
}
