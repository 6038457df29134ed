/*
 * Checks the faces apart from the shells and solids that hold them. Each distinct face is gathered
 * into one compound and checked there, and only when those pass are the solids and shells
 * examined. The quick plain tests are asked first, so OCCT's own check objects are built just
 * where those tests cannot tell.
 */
#include "platform/kernel/occt/OcctShapeCheck.h"

#include "platform/kernel/occt/OcctFacesToCheck.h"
#include "platform/kernel/occt/OcctHolds.h"
#include "platform/kernel/occt/OcctPlainShell.h"
#include "platform/kernel/occt/OcctPlainSolid.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

namespace
{
// A result passes its own check when the first status of its shape is no error, as the checker asks.
bool Passes(const Handle(BRepCheck_Result)& result)
{
    return result->Status().First() == BRepCheck_NoError;
}

// Reads the whole list, where Passes reads its first status; an empty list passes.
bool AllPass(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses)
        if (status != BRepCheck_NoError)
            return false;
    return true;
}

} // namespace

bool ShellsAndSolidsPass(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
    {
        const TopoDS_Solid& solid = TopoDS::Solid(s.Current());
        if (!IsPlainSolid(solid) && !Passes(new BRepCheck_Solid(solid)))
            return false;
        for (TopoDS_Iterator it(solid); it.More(); it.Next())
        {
            // A plain closed shell skips both checks below, alone and in its solid.
            if (it.Value().ShapeType() != TopAbs_SHELL || IsPlainClosedShell(TopoDS::Shell(it.Value())))
                continue;
            const Handle(BRepCheck_Shell) shell = new BRepCheck_Shell(TopoDS::Shell(it.Value()));
            if (!Passes(shell))
                return false;
            // This must come before StatusOnShape, which looks up the statuses recorded here for
            // this solid.
            shell->InContext(solid);
            if (!AllPass(shell->StatusOnShape(solid)))
                return false;
        }
    }
    // The third argument passes over shells inside solids, which the loop above has dealt with.
    for (TopExp_Explorer s(shape, TopAbs_SHELL, TopAbs_SOLID); s.More(); s.Next())
    {
        const TopoDS_Shell& shell = TopoDS::Shell(s.Current());
        if (!IsPlainClosedShell(shell) && !Passes(new BRepCheck_Shell(shell)))
            return false;
    }
    return true;
}

bool IsValidShape(const TopoDS_Shape& shape)
{
    // Edges and vertices outside the faces are checked by the checker on the whole shape only.
    if (OcctHolds(shape, TopAbs_EDGE, TopAbs_FACE) || OcctHolds(shape, TopAbs_VERTEX, TopAbs_EDGE))
        return BRepCheck_Analyzer(shape, Standard_True, Standard_True).IsValid();
    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    TopTools_MapOfShape seen;
    // The map ignores orientation, so a face shared by two solids, reversed in one, is added once.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (seen.Add(f.Current()))
            AddFaceToCheck(TopoDS::Face(f.Current()), builder, faces);
    return FacesToCheckPass(faces) && ShellsAndSolidsPass(shape);
}
