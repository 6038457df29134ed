#pragma once

// A mapping of space that the kernel applies to B-reps and curves: every point p goes to a deformed point
// q(p).  Deformers that know their first derivatives say so; the kernel then uses them to shape the refitted
// geometry, and takes differences of positions otherwise.

#include "platform/kernel/IwBase.h"

class IwSpaceDeformer
{
public:
    virtual ~IwSpaceDeformer() = default;

    // The deformed position q(p).
    virtual IwVector3d DeformPoint(const IwVector3d& p) = 0;
    // Whether DeformPointDer delivers derivatives.
    virtual bool CanDeformPointDer() { return false; }
    // The deformed position and the partial derivatives of q with respect to the world x, y and z of p: in
    // the row-vector convention dx, dy and dz are the first three rows of the local linear map (dx is the
    // image of a unit step along x).  Without derivatives of its own the deformer answers the identity.
    virtual void DeformPointDer(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                                IwVector3d& dz)
    {
        q = DeformPoint(p);
        dx = {1, 0, 0};
        dy = {0, 1, 0};
        dz = {0, 0, 1};
    }
};

// The base of deformers that compute their position together with their derivatives.
class IwSpaceDeformerDer : public IwSpaceDeformer
{
public:
    IwVector3d DeformPoint(const IwVector3d& p) override
    {
        IwVector3d q, dx, dy, dz;
        DeformPointDer(p, q, dx, dy, dz);
        return q;
    }
    bool CanDeformPointDer() override { return true; }
    void DeformPointDer(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                        IwVector3d& dz) override = 0;
};
