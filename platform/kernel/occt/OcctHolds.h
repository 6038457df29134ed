#pragma once

// Whether a shape holds a sub-shape of a type, as TopExp_Explorer(shape, type, avoid).More() tells, without
// the explorer's stack: the explorer takes its stack of iterators from the allocator in one large block,
// and a large request makes the allocator first gather up every small piece freed since the last one, a
// cost an existence test need not pay. Nor does it enter an element whose children cannot lead to the type
// (a wire, which holds only edges, in a search for vertices outside edges). Only kernel sources include this.

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

// True where the shape is of the type, or holds an element of it reached without entering an element of
// type `avoid`, the shape itself included.
bool OcctHolds(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid = TopAbs_SHAPE);
