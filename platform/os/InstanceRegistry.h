#pragma once

// Which running processes belong to this installation of the application.

#include <string>

// Whether a process with this id exists.
bool IsProcessAlive(int pid);

// Whether the process runs an executable from this process's install folder.
bool IsSameInstallation(int pid);
