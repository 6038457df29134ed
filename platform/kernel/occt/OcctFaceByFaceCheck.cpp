#include "platform/kernel/occt/OcctFaceByFaceCheck.h"

#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctShapeCheck.h"

#include <BRepCheck_Analyzer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

namespace
{
bool HasLooseElements(const TopoDS_Shape& shape)
{
    return TopExp_Explorer(shape, TopAbs_EDGE, TopAbs_FACE).More() ||
           TopExp_Explorer(shape, TopAbs_VERTEX, TopAbs_EDGE).More();
}
} // namespace

bool PassesFaceByFace(const TopoDS_Shape& shape)
{
    if (HasLooseElements(shape))
        return BRepCheck_Analyzer(shape).IsValid();
    // Each face once, as first met, as the checker takes it.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    const int count = faces.Extent();
    const int stopped =
        IwParallelFor(count, [&](int i) { return BRepCheck_Analyzer(faces(i + 1)).IsValid() == Standard_True; });
    return stopped == count && ShellsAndSolidsPass(shape);
}
