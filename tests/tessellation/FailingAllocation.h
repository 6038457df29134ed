#pragma once

#include <QString>

// Memory running out on one thread, for tests: while armed, the next allocation through operator new
// on a thread whose QThread object has the given name throws std::bad_alloc, once. The test program
// that links this file gets its operator new and delete.
void FailNextAllocationOnThread(const QString& threadName);
// Whether the armed failure happened; disarms it.
bool StopFailingAllocations();
