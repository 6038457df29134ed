#pragma once

// The display mesh settings as a 24-byte record of a command-processor message: the two angles as
// doubles, then the two flags as one byte each, then six bytes of padding that carry nothing.

struct MeshSettings;
class InterProcessMemoryReceiver;
class InterProcessMemorySender;

void AddMeshSettings(InterProcessMemorySender& sender, const MeshSettings& settings);
// False when the record does not fit in the rest of the payload; the settings are then unchanged.
bool ReadMeshSettings(InterProcessMemoryReceiver& receiver, MeshSettings& settings);
