#pragma once

// What the mesh-export tests share: an application object for the posted
// events, a notify that records every call, and checks of the meshes.

#include "objects/BRep.h"
#include "runtime/Settings.h"
#include "tessellation/MeshExport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace mesh_export_test
{
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "test_tessellation";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}

// Processes events until the condition holds; false after the timeout.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class TestNotify : public IMeshTransactionNotify
{
public:
    struct Update
    {
        qint64 atMs;
        uint64_t done, total;
        size_t meshes;
    };

    TestNotify() { clock.start(); }

    void OnMeshTransactionCompleted(std::list<CRefPtr<MeshObject>>& newMeshes,
                                    std::list<CRefPtr<Curve>>& newCurves) override
    {
        ++completions;
        meshes.splice(meshes.end(), newMeshes);
        curves.splice(curves.end(), newCurves);
    }
    void OnMeshTransactionUpdate(uint64_t done, uint64_t total, std::list<CRefPtr<MeshObject>>& newMeshes,
                                 std::list<CRefPtr<Curve>>& newCurves) override
    {
        updates.push_back({clock.elapsed(), done, total, newMeshes.size()});
        meshes.splice(meshes.end(), newMeshes);
        curves.splice(curves.end(), newCurves);
    }
    void OnMeshTransactionOutOfMemory() override { ++outOfMemory; }
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    void OnMeshTransactionEdgeFailures(uint64_t edges) override { failedEdges += edges; }
    void OnMeshTransactionFaceFailures(uint64_t faces) override { failedFaces += faces; }

    int calls() const { return completions + outOfMemory + int(updates.size()); }

    QElapsedTimer clock;
    std::atomic<int32_t> refs{0};
    int completions = 0;
    int outOfMemory = 0;
    uint64_t failedEdges = 0;
    uint64_t failedFaces = 0;
    std::vector<Update> updates;
    std::list<CRefPtr<MeshObject>> meshes;
    std::list<CRefPtr<Curve>> curves;
};

using Key = std::tuple<double, double, double>;

// Mesh edges (welded by exact position) not used by exactly two triangles.
inline int OpenEdges(const Mesh& mesh)
{
    std::map<Key, uint32_t> welded;
    std::vector<uint32_t> ids(mesh.vertexCount);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const BasePoint3D<double>& p = mesh.positions[v];
        ids[v] = welded.emplace(Key{p.x, p.y, p.z}, uint32_t(welded.size())).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = ids[mesh.triangles[t].v[k]], b = ids[mesh.triangles[t].v[(k + 1) % 3]];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    return int(std::count_if(edges.begin(), edges.end(), [](const auto& e) { return e.second != 2; }));
}

// Vertices whose normal is not a unit vector. Where the surface has no normal
// (a cone's apex, a patch corner between tangent sides) the vertex takes one
// from a neighbouring corner, so even there no normal is zero.
inline int BadNormals(const Mesh& mesh)
{
    int bad = 0;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        bad += std::abs(mesh.normals[v].Length() - 1) < 1e-9 ? 0 : 1;
    }
    return bad;
}

// Triangles on flat parts of a surface (all three vertex normals equal) whose
// winding turns them against those normals: the mesh folds over itself there.
inline int FoldedFlatTriangles(const Mesh& mesh)
{
    int folded = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint32_t* v = mesh.triangles[t].v;
        const BasePoint3D<double>& normal = mesh.normals[v[0]];
        if (normal.LengthSq() == 0 || !(mesh.normals[v[1]] == normal) || !(mesh.normals[v[2]] == normal))
            continue;
        const BasePoint3D<double>& a = mesh.positions[v[0]];
        folded += (mesh.positions[v[1]] - a).Cross(mesh.positions[v[2]] - a).Dot(normal) < 0 ? 1 : 0;
    }
    return folded;
}

inline std::vector<Key> SortedPositions(const Mesh& mesh)
{
    std::vector<Key> keys;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        keys.emplace_back(mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The pool is rebuilt with the given thread limit ("Mesh Export" ThreadLimit).
inline void RestartPool(unsigned threadLimit)
{
    CleanupMeshThreads();
    Settings.SetValue(L"Mesh Export", L"ThreadLimit", threadLimit);
}

inline CRefPtr<BRep> MakeBRep(IwBrep* kernel, const wchar_t* name = L"")
{
    BRep::CreateOptions options;
    options.noMeshes = true;
    CRefPtr<BRep> brep(BRep::Create(kernel, options));
    brep->SetName(name);
    return brep;
}

// Runs one transaction to its end.
inline void Export(TestNotify& notify, const std::list<CRefPtr<BRep>>& breps, const std::list<CRefPtr<Curve>>& curves,
            const ExportTessParams& params = {})
{
    QueueExportMeshTransaction(breps, curves, params, &notify);
    ASSERT_TRUE(WaitFor([&] { return notify.completions > 0 || notify.outOfMemory > 0; }));
}

class MeshExportPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        CleanupMeshThreads();
        Settings.SetIniFile(m_dir.filePath("qor.ini").toStdWString());
    }
    void TearDown() override
    {
        CleanupMeshThreads();
        Settings.SetIniFile(std::wstring());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace mesh_export_test
