#pragma once

// Every shape a shape holds, mapped once each. TopExp::MapShapes walks every shared element again wherever
// the shape reaches it (an edge from each of its faces, a vertex from each of its edges); an element met
// before (the same element at the same place) leads only to elements met before, so its walk can stop there
// with the same map. Only kernel sources include this.

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

// Adds the shape and everything it holds to `map` as TopExp::MapShapes(shape, map) adds them: each as first
// met, in that walk's order (nothing for a null shape). Filtered by type, that order is also
// TopExp::MapShapes(shape, type, map)'s.
void MapShapesOnce(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& map);
