#include "objects/EdgeQueryLinks.h"

#include "runtime/Log.h"

EdgeQueryLinks& GetEdgeQueryLinks()
{
    static EdgeQueryLinks s_Links{[](const Curve*, std::vector<Face*>&)
                                  { QOR_LOG("Finding the faces of an edge is not available"); }};
    return s_Links;
}
