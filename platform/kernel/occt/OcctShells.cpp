/*
 * Groups faces with a union-find over their shared edges, then makes each group a shell or, where
 * it closes, a solid. Positions in the deduplicated face list index parent, shells and open alike,
 * and a group's shell and flag sit at its root's position. The unions must all be done before
 * shells are filled, or one group could be split over several roots. No faces give an empty
 * compound.
 */
#include "platform/kernel/occt/OcctShells.h"

#include "platform/kernel/occt/OcctOutwardFaces.h"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <numeric>

namespace
{

// Relinks each node visited to its grandparent, shortening later walks: with parents 0, 0, 1,
// asking for 2 links it straight to 0.
int Root(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

TopoDS_Shape OcctShellsOfFaces(const std::vector<TopoDS_Face>& given)
{
    // Each face once, in the order given.
    TopTools_IndexedMapOfShape faceIndex;
    std::vector<TopoDS_Face> faces;
    for (const TopoDS_Face& face : given)
    {
        // With two faces kept, a new one gets index 3 and is kept, while a repeat gets 1 or 2.
        // Orientation is ignored, so the first one given stays.
        if (faceIndex.Add(face) > static_cast<int>(faces.size()))
            faces.push_back(face);
    }
    // Each edge with the faces that use it, once per use (a seam twice, and an edge inside its face, met
    // on both sides, too).
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        for (TopExp_Explorer e(faces[i], TopAbs_EDGE); e.More(); e.Next())
        {
            const int k = edgeFaces.Add(e.Current(), TopTools_ListOfShape());
            edgeFaces.ChangeFromIndex(k).Append(faces[i]);
            if (e.Current().Orientation() == TopAbs_INTERNAL)
                edgeFaces.ChangeFromIndex(k).Append(faces[i]);
        }
    }
    std::vector<int> parent(faces.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (int k = 1; k <= edgeFaces.Extent(); ++k)
    {
        const TopTools_ListOfShape& users = edgeFaces.FindFromIndex(k);
        // Map indices start at 1, positions at 0.
        const int first = faceIndex.FindIndex(users.First()) - 1;
        for (const TopoDS_Shape& user : users)
            parent[Root(parent, faceIndex.FindIndex(user) - 1)] = Root(parent, first);
    }

    BRep_Builder builder;
    std::vector<TopoDS_Shell> shells(faces.size());
    std::vector<bool> open(faces.size(), false);
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        const int root = Root(parent, static_cast<int>(i));
        if (shells[root].IsNull())
            builder.MakeShell(shells[root]);
        builder.Add(shells[root], faces[i]);
    }
    for (int k = 1; k <= edgeFaces.Extent(); ++k)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(k));
        // One use is a free border and three or more a junction of sheets; either keeps the group
        // a shell.
        if (!BRep_Tool::Degenerated(edge) && edgeFaces.FindFromIndex(k).Extent() != 2)
            open[Root(parent, faceIndex.FindIndex(edgeFaces.FindFromIndex(k).First()) - 1)] = true;
    }

    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        if (shells[i].IsNull())
            continue;
        if (!open[i])
        {
            shells[i].Closed(true);
            BRepBuilderAPI_MakeSolid make(shells[i]);
            if (make.IsDone())
            {
                TopoDS_Solid solid = make.Solid();
                // Faces copied from a solid mostly come looking out of it already, which is told far more
                // cheaply than the classifier tells it.
                if (OcctFacesLookOutwards(solid) || BRepLib::OrientClosedSolid(solid))
                {
                    builder.Add(compound, solid);
                    continue;
                }
            }
        }
        // Open groups, and closed ones that could not be made or oriented as solids, are kept as
        // shells, so no face is lost.
        builder.Add(compound, shells[i]);
    }
    return compound;
}
