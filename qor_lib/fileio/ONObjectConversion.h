#pragma once

// One 3DM object into document objects, on a pool thread: points, curves, surfaces, B-reps and
// extrusions. Objects of other types (meshes, annotations, instance references and the rest) and objects
// that do not convert are not consumed: the caller keeps them for the next save.

#include "fileio/ONLoadData.h"

#include "platform/opennurbs/ON_Layer.h"

// The hidden, locked and selected state from the attributes and their layer.
ONObjectProperties ONObjectPropertiesFor(const ON_3dmObjectAttributes& attributes,
                                         const std::vector<std::unique_ptr<ON_Layer>>& layers, bool import,
                                         const ON_Object* object);

// True when the object was consumed (converted; the caller then forgets it), false when it is kept.
bool LoadOnObject(std::unique_ptr<ON_Object>& object, const ONObjectProperties& properties,
                  LoadONObjectData& data);

// Hidden and locked flags, update with history, history text and stored state. Selection is left to the
// main thread (OrderedObject::select).
void ApplyProperties(GeomObjectBase* object, const ON_Object* source, const ONObjectProperties& properties);
