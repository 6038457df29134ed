#pragma once

#include "platform/kernel/IwBase.h"

class IwBrep;

// Sewing: faces whose naked edges lie within the tolerance of each other are
// joined along them (the edges become one shared edge), and every shell that
// is then closed becomes the boundary of a solid region.
class IwSew
{
public:
    explicit IwSew(double tolerance) : m_tolerance(tolerance) {}

    // Sews the B-rep in place (new records are made in its context); its faces, edges and vertices that
    // survive keep their attributes. nakedBefore and nakedAfter count the lamina edges before and after; a
    // B-rep without lamina edges is left as it is. The status is 1000 unless the B-rep could not be converted
    // or the sewing failed (the B-rep is then unchanged).
    IwStatus DoSewing(IwBrep& brep, long& nakedBefore, long& nakedAfter);

private:
    double m_tolerance;
};

// The number of lamina (naked) edges of the B-rep.
long IwCountLaminaEdges(const IwBrep& brep);
