#pragma once

// OCCT's record of a face's check (BRepCheck_Face) given the verdict of WireCrossing (occt/OcctWireCrossing)
// as its own step for the wires' crossing would leave it. Its later steps, the wires' nesting and their
// orientation, begin by asking that step and go on with the wires it mapped: recorded this way they run as
// they are without running the costly step again. Only kernel sources include this.

#include <BRepCheck_Face.hxx>

// The record must be made for `face` and not have run its crossing step yet; OCCT's exceptions pass to the
// caller, with the record as it was.
void RecordWireCrossing(BRepCheck_Face& record, const TopoDS_Face& face);
