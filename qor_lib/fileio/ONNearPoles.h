#pragma once

// Sides of a 3DM face's surface so short in space that they are poles in all but name. A file may store
// such a side as edges shorter than the tolerance, with one vertex at both ends of the side: the face's
// boundary then meets itself there at two places of its parameter plane that lie far apart, which the
// kernel's checker cannot tell apart from a wrong turn. Such trims are taken as the singular trims they
// stand for, the vertices they join as one; and every other use of an edge shorter than the tolerance whose
// two vertices thereby became one runs nowhere either. An edge already closed on one vertex joins nothing
// and stays an edge.

#include <map>
#include <set>
#include <vector>

class ON_Brep;

class ONNearPoles
{
public:
    ONNearPoles(const ON_Brep& b, double tolerance);

    // Whether the trim of this index is taken as singular.
    bool IsPole(int trim) const { return m_poles.count(trim) != 0; }
    // The vertex standing for the given one (itself, unless it was joined to another).
    int Vertex(int vertex) const;
    // The tolerance of the vertex standing for others: enough to reach all of them; `own` for any other.
    double Tolerance(int vertex, double own) const;

private:
    int Find(int vertex);

    std::vector<int> m_vertex;
    std::set<int> m_poles;
    std::map<int, double> m_tolerance;
};
