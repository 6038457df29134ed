#pragma once

// An object's versioned state alone as a complete object stream: the blob that objects leave on their
// kernel objects, that undo keeps for property changes and that 3DM files carry.  Both run on any thread
// through the thread's small stream instances and answer false instead of throwing.

#include <cstdint>
#include <vector>

class GeomObjectBase;

// False for a null object.
bool SerializeVersionedObjectState(const GeomObjectBase* object, std::vector<uint8_t>& bytes,
                                   bool includeSubObjects, std::vector<uint32_t>* styleMap);
// True when the blob's first chunk is a versioned state, which is then applied; false for a null object,
// an empty or malformed blob or another first chunk.
bool UnserializeVersionedObjectState(GeomObjectBase* object, const std::vector<uint8_t>& bytes,
                                     bool includeSubObjects);
