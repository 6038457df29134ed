#pragma once

// Transforming many objects at once: each original's result is made on one of a few worker threads, each
// with a kernel context of its own, when the selection is large enough to gain from it.

#include "objects/GeomObjectBase.h"

#include <functional>
#include <vector>

using TransformOne = std::function<void(const GeomObjectBase& original, CRefPtr<GeomObjectBase>& result)>;

// results[i] is what `transform` made of originals[i] (null when nothing); the kernel objects of the results
// belong to the calling thread when it returns. `transform` may run on several threads at once, each time
// for another original.
void TransformEach(const std::vector<CRefPtr<GeomObjectBase>>& originals, const TransformOne& transform,
                   std::vector<CRefPtr<GeomObjectBase>>& results);
