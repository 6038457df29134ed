// Kernel curve and B-rep records inside object-stream chunks, with the read-back check of written B-reps.
#include "database/KernelRecordIO.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepData.h"
#include "platform/kernel/IwTopology.h"

#include <memory>

namespace
{
// Every use of every edge lies in a loop use and has its mate on the face's other side; every vertex use
// at the start of an edge use names its vertex and that edge use.
bool IsSoundTopology(const IwBrep& brep)
{
    if (brep.CheckLinks() != IW_SUCCESS)
        return false;
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    for (size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwTArray<IwEdgeuse*> uses;
        edges[i]->GetEdgeuses(uses);
        for (size_t j = 0; j < uses.GetSize(); ++j)
        {
            const IwEdgeuse* use = uses[j];
            if (!use->GetLoopuse() || !use->GetMate() || use->GetMate()->GetMate() != use)
                return false;
            const IwVertexuse* vertexuse = use->GetStartVertexuse();
            if (!edges[i]->IsDegenerate() && !vertexuse)
                return false;
            if (vertexuse && (!vertexuse->GetVertex() || vertexuse->GetEdgeuse() != use))
                return false;
        }
    }
    return true;
}
} // namespace

void Serializer::WriteIwCurve(IwBSplineCurve* curve)
{
    WriterIO io(*this);
    if (!curve || IwBrepData::WriteCurveToDB(*curve, IW_DB_FORMAT, io) != IW_SUCCESS)
        throw serialize_error();
}

void Serializer::WriteIwBrep(IwBrep* brep, bool validate)
{
    std::unique_ptr<IwBrepData> data(NewIwBrepData());
    if (!brep || data->FromBrep(*brep) != IW_SUCCESS)
        throw serialize_error();
    const size_t page = m_Current;
    const uint64_t offset = m_RawPages[m_Current].used;
    WriterIO io(*this);
    if (data->WriteToDB(IW_DB_FORMAT, io) != IW_SUCCESS)
        throw serialize_error();
    if (!validate)
        return;
    // The record is still in raw pages: B-reps are written inside a chunk, which holds compression back.
    if (m_CompressionLock == 0)
        throw serialize_error();
    ValidatorIO validator(*this, page, offset);
    IwBrepData* readData = nullptr;
    const IwStatus status = IwBrepData::ReadFromDB(*GetIwContext(), IW_DB_FORMAT, readData, validator);
    std::unique_ptr<IwBrepData> readBack(readData);
    if (status != IW_SUCCESS || !readBack)
        throw serialize_error();
    std::unique_ptr<IwBrep> check(readBack->MakeBrep(*GetIwContext()));
    if (!check || !IsSoundTopology(*check))
        throw serialize_error();
}

IwCurve* Unserializer::ReadIwCurve()
{
    ReaderIO io(*this);
    IwCurve* read = nullptr;
    const IwStatus status = IwBrepData::ReadCurveFromDB(*GetIwContext(), IW_DB_FORMAT, read, io);
    std::unique_ptr<IwCurve> curve(read);
    if (status != IW_SUCCESS || !curve || !curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        throw serialize_error();
    return curve.release();
}

IwBrep* Unserializer::ReadIwBrep()
{
    ReaderIO io(*this);
    IwBrepData* read = nullptr;
    const IwStatus status = IwBrepData::ReadFromDB(*GetIwContext(), IW_DB_FORMAT, read, io);
    std::unique_ptr<IwBrepData> data(read);
    if (status != IW_SUCCESS || !data)
        throw serialize_error();
    return data->MakeBrep(*GetIwContext());
}
