#pragma once

// A new window of the application is a new process of the same executable. The arguments reach it as they
// are: no shell sees them, so quotes, blanks and other special characters in paths need no escaping.

#include <QStringList>

// Starts the process detached from this one; false when it could not be started.
bool StartNewWindowProcess(const QStringList& arguments);
