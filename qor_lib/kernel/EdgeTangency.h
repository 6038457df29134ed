#pragma once

// Whether the faces on the two sides of a B-rep edge meet tangentially along it.

class IwEdge;

// Compares, at points spread along the edge, the normals of the face of the edge's primary use (its first)
// and of the face of the other use in the same shell, each turned to that shell's side; true when they
// differ by at most angleDegrees everywhere.  False for an edge with fewer than two such uses (a naked
// edge) or where a normal cannot be evaluated.
bool IsTangentEdge(const IwEdge* edge, double angleDegrees);
