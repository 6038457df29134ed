#pragma once

// What "fillet" and "chamfer" share: the choice of work from the selected objects, the enlarged copy for
// very small sizes, and the rounding or bevelling of B-rep edges through the kernel's fillet driver.  The
// commands supply their sizes, their cross-section and each edge's fillet definition.

#include "commands/GeometryFactory.h"

#include <memory>
#include <set>
#include <vector>

class IwAObject;
class IwBrep;
class IwEdge;
class IwFace;
class IwEdgeuse;
class IwFilletLaw;
class IwFilletSolver;
class IwFilletSurfaceGenerator;

class FilletFactoryBase : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(FilletFactoryBase)
public:
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // True when "Objects" holds an inner edge curve of a B-rep, a face of a multi-face B-rep or a
    // multi-face B-rep.
    QorVariant get_doingEdges();

    // The work is done on a copy enlarged by this factor (1 unless the size is small).
    double GetScaleFactor() const { return m_ScaleFactor; }

protected:
    // The size that decides the enlargement.
    virtual double GetToleranceRadius() const = 0;
    // Reads the sizes; false when they make nothing.
    virtual bool GetParameters() = 0;
    // Called for each B-rep's working copy before it is enlarged and its edges' definitions are asked for.
    virtual void PreprocessEdges(const IwBrep* source, const std::vector<IwEdge*>& edges, IwBrep* copy,
                                 const std::vector<IwEdge*>& copyEdges)
    {
    }
    // The cross-section of every fillet; the caller owns it.
    virtual IwFilletSurfaceGenerator* CreateFilletSurfaceGenerator() = 0;
    // The fillet definition for the edge use (null to leave the edge); a radius law it makes goes to laws.
    virtual IwFilletSolver* CreateFilletRailGenerator(IwEdgeuse* use,
                                                      std::vector<std::unique_ptr<IwFilletLaw>>& laws) = 0;

    // The working copy's face as it was when PreprocessEdges saw it (enlarging may rebuild the copy).
    static const IwAObject* GetOriginalFace(const IwFace* face);

private:
    void FilletEdges(const std::set<Curve*>& edges, bool straightCorners, ObjectVector& removed,
                     ObjectVector& created);
    bool FilletBrepEdges(const std::vector<IwEdge*>& copyEdges, IwBrep* copy, bool straightCorners);

    double m_ScaleFactor = 1;
};

// The edge curves of "Objects" whose edges are filleted: inner edge curves, the edges of faces of multi-face
// B-reps and of multi-face B-reps.  Naked edge curves go to `naked`.
void CollectFilletEdges(const ObjectList& list, std::set<Curve*>& inner, std::set<Curve*>& naked);
