#include "kernel/FaceCopy.h"

#include "kernel/KernelContext.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFaceCopy.h"

#include <memory>
#include <unordered_map>

IwBrep* CopyFaces(const IwBrep* source, const std::vector<IwFace*>& faces)
{
    if (!source)
        return nullptr;
    IwBrep* copy = nullptr;
    return IwCopyFaces(*GetIwContext(), *source, faces, copy) == IW_SUCCESS ? copy : nullptr;
}

IwBrep* CopyFaces(const IwBrep* source, const IwTArray<IwFace*>& faces)
{
    return CopyFaces(source, std::vector<IwFace*>(faces.begin(), faces.end()));
}

bool KeepOnlyFaces(IwBrep* brep, const std::vector<IwFace*>& faces)
{
    if (!brep)
        return false;
    // The kept records move into the B-rep: they are made in its context.
    IwBrep* made = nullptr;
    if (IwCopyFaces(*brep->GetContext(), *brep, faces, made) != IW_SUCCESS)
        return false;
    std::unique_ptr<IwBrep> kept(made);
    brep->ReplaceContents(*kept);
    return true;
}

IwBrep* CopyFace(IwFace* face)
{
    return face ? CopyFaces(face->GetBrep(), std::vector<IwFace*>{face}) : nullptr;
}

namespace
{

template <class T>
bool MatchByPosition(const IwTArray<T*>& inSource, const IwTArray<T*>& inCopy, const std::vector<T*>& given,
                     std::vector<T*>& out)
{
    if (given.empty())
        return true;
    if (inSource.GetSize() != inCopy.GetSize())
        return false;
    std::unordered_map<const T*, std::size_t> positions;
    for (std::size_t i = 0; i < inSource.GetSize(); ++i)
        positions.emplace(inSource[i], i);
    for (T* element : given)
    {
        const auto found = positions.find(element);
        if (found == positions.end() || found->second >= inCopy.GetSize())
            return false;
        out.push_back(inCopy[found->second]);
    }
    return true;
}

} // namespace

bool GetMatchingEdgesInCopiedBrep(const IwBrep* source, const IwBrep* copy, const std::vector<IwEdge*>& edges,
                                  std::vector<IwEdge*>& out)
{
    if (edges.empty())
        return true;
    if (!source || !copy)
        return false;
    IwTArray<IwEdge*> a, b;
    source->GetEdges(a);
    copy->GetEdges(b);
    return MatchByPosition(a, b, edges, out);
}

bool GetMatchingFacesInCopiedBrep(const IwBrep* source, const IwBrep* copy, const std::vector<IwFace*>& faces,
                                  std::vector<IwFace*>& out)
{
    if (faces.empty())
        return true;
    if (!source || !copy)
        return false;
    IwTArray<IwFace*> a, b;
    source->GetFaces(a);
    copy->GetFaces(b);
    return MatchByPosition(a, b, faces, out);
}
