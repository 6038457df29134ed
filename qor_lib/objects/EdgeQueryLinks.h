#pragma once

// The B-rep edge queries that curve scripts rely on and that are installed by the code that implements
// them.  Until one is installed its default reports that the query is not available: an empty answer and a
// line in the log.

#include <functional>
#include <vector>

class Curve;
class Face;

struct EdgeQueryLinks
{
    // Appends the document faces that use the edge of an edge curve of one segment whose B-rep exists.
    std::function<void(const Curve* curve, std::vector<Face*>& faces)> getFacesOfEdge;
};

EdgeQueryLinks& GetEdgeQueryLinks();
