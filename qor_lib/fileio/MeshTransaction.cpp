#include "fileio/MeshTransaction.h"

#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "database/GeometryDatabase.h"
#include "database/SelectionServices.h"
#include "fileio/MeshExportSettings.h"
#include "objects/ObjectServices.h"
#include "runtime/Document.h"
#include "runtime/DialogServices.h"
#include "runtime/WindowPlacement.h"

#include <cmath>

namespace
{
// Every visible top-level object of the document, hidden now and recorded with its selection.
void HideDocumentObjects(GeometryDatabase& database, HiddenObjectList& hidden)
{
    for (const CRefPtr<GeomObjectBase>& object : database.GetObjects())
    {
        if (object->IsHidden())
            continue;
        hidden.push_back({object, object->IsSelected()});
        object->SetHidden(true);
    }
}
} // namespace

MeshTransaction::MeshTransaction(HiddenObjectList* hidden, MeshObjectList& meshes, CurveList& curves, uint64_t id)
    : m_Hidden(hidden), m_Meshes(&meshes), m_Curves(&curves), m_Id(id)
{
}

bool MeshTransaction::ApplyNewObjects(MeshObjectList& meshes, CurveList& curves, bool final)
{
    if (m_Id != GetMeshSettingsManager().transactionSerial || !m_Meshes || !m_Curves)
        return false;
    if (meshes.empty() && curves.empty() && !final)
        return true;
    GeometryDatabase* database = GetGeometryDatabase();
    if (m_FirstBatch)
    {
        if (m_Hidden && m_Hidden->empty() && database)
            HideDocumentObjects(*database, *m_Hidden);
        RemoveMeshes(*m_Meshes, *m_Curves);
        m_Meshes->clear();
        m_Curves->clear();
    }
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        const Mesh& mesh = object->GetMesh();
        if (mesh.indexCount == 0 || mesh.vertexCount == 0 || mesh.polygonCount == 0)
            continue;
        if (database)
            database->AddObject(object.Get());
        m_Points += mesh.vertexCount;
        m_Polygons += mesh.polygonCount;
    }
    for (const CRefPtr<Curve>& curve : curves)
    {
        if (database)
            database->AddObject(curve.Get());
        m_Points += curve->GetSegmentCount() + (curve->IsClosed() ? 0 : 1);
    }
    SetMeshDisplay(meshes);
    SetPolygonCounts(m_Points, m_Polygons);
    m_Meshes->splice(m_Meshes->end(), meshes);
    m_Curves->splice(m_Curves->end(), curves);
    m_FirstBatch = false;
    return true;
}

void MeshTransaction::OnMeshTransactionUpdate(uint64_t done, uint64_t total, MeshObjectList& meshes,
                                              CurveList& curves)
{
    if (!ApplyNewObjects(meshes, curves, false) || total == 0 || done > total)
        return;
    ShowProgressBar(true);
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
        container->SetElementProperty(L"progressbar", L"value",
                                      QorVariant(int32_t(std::lround(double(done) / double(total) * 100))));
}

void MeshTransaction::OnMeshTransactionCompleted(MeshObjectList& meshes, CurveList& curves)
{
    if (!ApplyNewObjects(meshes, curves, true))
        return;
    SetMeshExportBusy(false);
    FlashIfMinimized(GetMainWindowWidget());
    ShowProgressBar(false);
    SetFinished();
    SetStaticObjectRevision();
}

void MeshTransaction::OnMeshTransactionOutOfMemory()
{
    if (m_Id != GetMeshSettingsManager().transactionSerial)
        return;
    if (m_Meshes && m_Curves)
    {
        RemoveMeshes(*m_Meshes, *m_Curves);
        m_Meshes->clear();
        m_Curves->clear();
    }
    SetMeshExportBusy(false);
    m_Points = m_Polygons = 0;
    SetPolygonCounts(0, 0);
    ShowProgressBar(false);
    CommandLinkCall::ShowMemoryWarning(true);
    // The run never completes: a wait for it ends now instead of holding the user until a cancel.
    m_Failed = true;
    Cancel(CancelReason_Other);
}

bool EndTransaction(CRefPtr<MeshTransaction>& transaction, bool accept)
{
    if (!transaction)
        return false;
    bool accepted = accept && !transaction->IsFailed();
    if (accepted && transaction->GetEventState() != WaitableEvent_Finished)
        accepted = transaction->WaitForFinishedOrCancel() && !transaction->IsFailed();
    if (!accepted)
        CancelExportMeshTransaction();
    ++GetMeshSettingsManager().transactionSerial;
    return accepted;
}

void SetMeshExportBusy(bool busy)
{
    if (QorDocument* document = QorDocument::Current())
        document->SetBusyCursor(busy);
}

void RemoveMeshes(const MeshObjectList& meshes, const CurveList& curves)
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    for (const CRefPtr<MeshObject>& mesh : meshes)
        database->RemoveObject(mesh.Get());
    for (const CRefPtr<Curve>& curve : curves)
        database->RemoveObject(curve.Get());
}

void SetMeshDisplay(const MeshObjectList& meshes)
{
    const std::wstring& display = GetMeshSettingsManager().display;
    const bool shaded = display != L"wireframe";
    const bool edges = display != L"shadednoedges";
    for (const CRefPtr<MeshObject>& mesh : meshes)
    {
        if (mesh->showShading == shaded && mesh->showEdges == edges)
            continue;
        mesh->showShading = shaded;
        mesh->showEdges = edges;
        ObjectService::ObjectWireframeChanged(mesh.Get());
    }
    SelectionService::InvalidateViewports();
}

void ShowProgressBar(bool show)
{
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
        container->SetElementDisplay(L"progressbar", show ? L"block" : L"none");
}

void SetPolygonCounts(uint64_t points, uint64_t polygons)
{
    CommandUIContainerInterface* container = GetCommandUIContainer();
    if (!container)
        return;
    container->SetElementProperty(L"numpoints", L"textContent", QorVariant(std::to_wstring(points)));
    container->SetElementProperty(L"numpolys", L"textContent", QorVariant(std::to_wstring(polygons)));
}
