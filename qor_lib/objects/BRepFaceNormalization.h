#pragma once

// What a B-rep's faces are given when the B-rep enters the document: huge
// parameter domains brought onto the unit square, and trim curve ends that
// almost meet made to meet. Each changes the kernel face in place.

class IwBrep;
class IwFace;

// Splits faces where their surfaces are not tangent-continuous, in passes until
// a pass splits nothing (at most 10). Faces on B-spline surfaces of more than
// 500 control points in u or v are left whole; a failed pass is reported to the
// kernel's error routine and ends the splitting. The number of faces added.
int SplitFacesAtDiscontinuities(IwBrep* brep);

// When the face alone uses its surface (a B-spline surface or a plane whose
// domain is at least 1e-12 wide each way) and the domain is wider or taller
// than 5000 or starts more than 1000 from 0 in u or v, the surface is
// re-parameterised onto the unit square (a plane is replaced by an equal one
// over it) and the face's trim curves are mapped alike. An exact plane,
// cylinder or cone instead keeps its form: its parameters that are lengths
// (a plane's both, the others' along the axis) are moved to start at 0, and
// the trims alike. True when the face changed.
bool ReparameterizeHugeDomain(IwFace* face);

// Where a trim curve's start and the end of the trim before it in the loop lie
// within 1% of the surface's domain of each other (but not at a collapsed side
// of the surface), both move to one point: a domain corner either lies on,
// else a domain side either lies on, else their midpoint. Ends whose surface
// points both lie within the tolerance of the vertex there already meet: they
// are joined only where neither moves on the surface farther than its edge's
// tolerance and the trims rebuilt still run at their parameters (not the
// B-spline forms of arcs, which are not rebuilt to tell), and never where an
// exact trim would become a B-spline to close a gap of rounding (1e-10 on the
// surface). The number of joins made.
int SnapTrimEnds(IwFace* face);
