#include "platform/kernel/IwFaceCopy.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>

IwStatus IwCopyFaces(IwContext& context, const IwBrep& brep, const std::vector<IwFace*>& faces,
                     IwBrep*& result)
{
    result = nullptr;
    std::vector<const IwTopology*> chosen;
    for (IwFace* face : faces)
    {
        if (face && face->GetBrep() == &brep)
            chosen.push_back(face);
    }
    if (chosen.empty())
    {
        result = new IwBrep(context, brep.GetTolerance());
        return IW_SUCCESS;
    }
    return RunOcctOperation(
        context, {&brep}, brep.GetTolerance(),
        [&chosen](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map,
                  const Message_ProgressRange&)
        {
            // Each face as oriented in its shell, so that the copies' sides agree. A face two solids share
            // (the pieces of a merge) bounds them from opposite sides: when every chosen face bounds one
            // solid, the faces are taken as that solid has them, else as the first shell holding each has it.
            TopTools_IndexedMapOfShape oriented;
            for (TopExp_Explorer solid(shapes.front(), TopAbs_SOLID); solid.More() && oriented.IsEmpty();
                 solid.Next())
            {
                TopTools_IndexedMapOfShape bounding;
                for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next())
                    bounding.Add(f.Current());
                if (std::all_of(chosen.begin(), chosen.end(),
                                [&](const IwTopology* face) { return bounding.Contains(map.FindShape(face)); }))
                    oriented.Exchange(bounding);
            }
            if (oriented.IsEmpty())
                for (TopExp_Explorer f(shapes.front(), TopAbs_FACE); f.More(); f.Next())
                    oriented.Add(f.Current());
            std::vector<TopoDS_Face> copied;
            for (const IwTopology* face : chosen)
            {
                const int index = oriented.FindIndex(map.FindShape(face));
                if (index > 0)
                    copied.push_back(TopoDS::Face(oriented.FindKey(index)));
            }
            IwOcctRun run;
            run.result = OcctShellsOfFaces(copied);
            return run;
        },
        result);
}

IwStatus IwMergeWithoutIntersecting(IwContext& context, const std::vector<const IwBrep*>& breps,
                                    IwBrep*& result)
{
    result = nullptr;
    if (breps.empty())
        return IW_ERR_GENERAL;
    return RunOcctOperation(
        context, breps, breps.front()->GetTolerance(),
        [](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&)
        {
            BRep_Builder builder;
            TopoDS_Compound compound;
            builder.MakeCompound(compound);
            for (const TopoDS_Shape& shape : shapes)
                builder.Add(compound, shape);
            IwOcctRun run;
            run.result = compound;
            return run;
        },
        result);
}
