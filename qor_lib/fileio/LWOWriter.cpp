#include "fileio/LWOWriter.h"

#include "database/GeometryDatabase.h"
#include "database/Styles.h"
#include "fileio/IFFChunk.h"
#include "fileio/MeshNameGroups.h"
#include "fileio/SmoothingGroups.h"
#include "objectmodel/FileExchangeOptions.h"
#include "runtime/BoundingBox.h"
#include "runtime/FileUtils.h"
#include "runtime/PolylineAlgorithms.h"
#include "runtime/Units.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
struct LWOSettings
{
    explicit LWOSettings(const FileExchangeOptions& o)
        : scaleToMeters(o.lwoScaleToMeters), writePartTags(o.lwoWritePartTags),
          writeTextureCoordinates(o.lwoWriteTextureCoordinates), writeMaterialAssignments(o.lwoWriteMaterialAssignments),
          normalStyle(o.lwoVertexNormalsStyle)
    {
    }

    bool scaleToMeters;
    bool writePartTags;
    bool writeTextureCoordinates;
    bool writeMaterialAssignments;
    int normalStyle;
};

struct StyleEntry
{
    bool used = false;
    bool solidOnly = true;
    uint16_t tag = 0;
};

// One mesh object as the layer writes it, welded or not.
struct LayerMesh
{
    const MeshObject* object = nullptr;
    std::vector<BasePoint3D<double>> points, normals;
    std::vector<OBJIndex> corners;
    std::vector<OBJFace> polygons;
    OBJMeshView view;
};

// An index past the end of the style list means style 0; a polygon without a style shows its object's.
uint32_t StyleOf(uint32_t index, const MeshObject& object, size_t styleCount)
{
    if (index == 0xFFFFFFFF)
        index = object.GetRawStyleIndex();
    return index < styleCount ? index : 0;
}

class LWOFileWriter
{
public:
    LWOFileWriter(IFFOutput& out, const LWOSettings& settings, bool weld)
        : m_Out(out), m_Settings(settings), m_Weld(weld), m_Styles(GetObjectStyleManager().GetStyles()),
          m_Entries(m_Styles.size())
    {
        const GeometryDatabase* database = GetGeometryDatabase();
        const auto units = database ? static_cast<UnitSystem_Type>(database->GetUnitSystem()) : UnitSystem_None;
        if (settings.scaleToMeters && units != UnitSystem_None)
            m_Scale = GetUnitSystemChangeScaleFactor(units, UnitSystem_Meters);
    }

    void Write(const std::list<CRefPtr<MeshObject>>& meshes);

private:
    void MarkUsedStyles(const std::list<CRefPtr<MeshObject>>& meshes);
    void WriteTags(const MeshNameGroups& groups);
    void WriteLayer(uint16_t number, const std::wstring& name, const std::vector<MeshObject*>& objects);
    void WritePolygons(const std::vector<LayerMesh>& meshes);
    void WritePointMaps(uint16_t number, const std::vector<LayerMesh>& meshes);
    void WriteCornerMaps(uint16_t number, const std::vector<LayerMesh>& meshes);
    void WriteSurfaceTags(const std::vector<LayerMesh>& meshes);
    void WritePartTags(const std::vector<LayerMesh>& meshes);
    void WriteSurfaces();
    // Calls `part(part number within the object, polygon)` for each polygon, part by part; parts join
    // polygons that share a mesh vertex. Returns the number of parts.
    template <typename PartFunction> uint32_t ForEachPart(const MeshObject& object, PartFunction&& part);

    IFFOutput& m_Out;
    const LWOSettings& m_Settings;
    bool m_Weld;
    const std::vector<CRefPtr<ObjectStyle>>& m_Styles;
    std::vector<StyleEntry> m_Entries;
    double m_Scale = 1;
    // Tags before the part tags, and the part tags given so far.
    uint32_t m_StyleTags = 0;
    uint32_t m_Parts = 0;
};

void LWOFileWriter::MarkUsedStyles(const std::list<CRefPtr<MeshObject>>& meshes)
{
    if (!m_Settings.writeMaterialAssignments || m_Styles.empty())
        return;
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        const Mesh& mesh = object->GetMesh();
        for (uint32_t p = 0; p < mesh.polygonCount; ++p)
        {
            StyleEntry& entry = m_Entries[StyleOf(mesh.polygons[p].styleIndex, *object, m_Styles.size())];
            entry.used = true;
            entry.solidOnly = entry.solidOnly && object->fromSolid;
        }
    }
}

template <typename PartFunction> uint32_t LWOFileWriter::ForEachPart(const MeshObject& object, PartFunction&& part)
{
    std::vector<OBJIndex> corners;
    std::vector<OBJFace> polygons;
    FillUnweldedFaces(object.GetMesh(), corners, polygons);
    FaceSmoothingGroupData groups;
    groups.Init(polygons.data(), uint32_t(polygons.size()), corners.data(), object.GetMesh().vertexCount);
    uint32_t count = 0;
    while (groups.GetAssignedCount() < groups.GetPolygonCount())
    {
        groups.GatherSmoothingGroupFaces();
        for (const uint32_t polygon : groups.GetGroup())
            part(count, polygon);
        ++count;
    }
    return count;
}

void LWOFileWriter::WriteTags(const MeshNameGroups& groups)
{
    IFFChunk chunk(m_Out);
    chunk.Begin("TAGS");
    for (size_t s = 0; s < m_Styles.size(); ++s)
    {
        if (!m_Styles[s] || !m_Entries[s].used)
            continue;
        m_Entries[s].tag = uint16_t(m_StyleTags++);
        chunk.Write(m_Styles[s]->GetName());
    }
    if (m_StyleTags == 0)
    {
        chunk.Write(std::string("Default"));
        m_StyleTags = 1;
    }
    if (m_Settings.writePartTags)
    {
        uint32_t parts = 0;
        for (const auto& [name, objects] : groups)
            for (const MeshObject* object : objects)
                for (uint32_t k = ForEachPart(*object, [](uint32_t, uint32_t) {}); k > 0; --k)
                    chunk.Write("Part" + std::to_string(++parts));
    }
    chunk.End();
}

void LWOFileWriter::WritePointMaps(uint16_t number, const std::vector<LayerMesh>& meshes)
{
    const std::string suffix = std::to_string(number + 1);
    const auto write = [&](const char (&id)[5], uint16_t dimension, const std::string& name, auto&& value)
    {
        IFFChunk chunk(m_Out);
        chunk.Begin("VMAP");
        chunk.WriteID(id);
        m_Out.U2(dimension);
        chunk.Write(name + suffix);
        uint32_t base = 0;
        for (const LayerMesh& mesh : meshes)
        {
            for (uint32_t i = 0; i < mesh.view.pointCount; ++i)
            {
                chunk.WriteIndex(base + i);
                value(chunk, mesh, i);
            }
            base += mesh.view.pointCount;
        }
        chunk.End();
    };
    if (m_Settings.writeTextureCoordinates)
        write("TXUV", 2, "uvmapping",
              [this](IFFChunk&, const LayerMesh& mesh, uint32_t i)
              {
                  m_Out.F4(float(mesh.view.textures[i].x));
                  m_Out.F4(float(mesh.view.textures[i].y));
              });
    write("NORM", 3, "vert_normals",
          [this](IFFChunk& chunk, const LayerMesh& mesh, uint32_t i)
          { chunk.WriteVertexNormal(mesh.view.normals[i], m_Settings.normalStyle); });
}

void LWOFileWriter::WriteCornerMaps(uint16_t number, const std::vector<LayerMesh>& meshes)
{
    const std::string suffix = std::to_string(number + 1);
    const auto write = [&](const char (&id)[5], uint16_t dimension, const std::string& name, auto&& value)
    {
        IFFChunk chunk(m_Out);
        chunk.Begin("VMAD");
        chunk.WriteID(id);
        m_Out.U2(dimension);
        chunk.Write(name + suffix);
        uint32_t pointBase = 0, polygonBase = 0;
        for (const LayerMesh& mesh : meshes)
        {
            for (uint32_t j = 0; j < mesh.polygons.size(); ++j)
            {
                const OBJFace& polygon = mesh.polygons[j];
                for (uint32_t c = 0; c < polygon.cornerCount; ++c)
                {
                    const OBJIndex& corner = mesh.corners[polygon.firstCorner + c];
                    chunk.WriteIndex(pointBase + corner.point);
                    chunk.WriteIndex(polygonBase + j);
                    value(chunk, mesh, corner);
                }
            }
            pointBase += mesh.view.pointCount;
            polygonBase += uint32_t(mesh.polygons.size());
        }
        chunk.End();
    };
    if (m_Settings.writeTextureCoordinates)
        write("TXUV", 2, "uvmapping",
              [this](IFFChunk&, const LayerMesh& mesh, const OBJIndex& corner)
              {
                  m_Out.F4(float(mesh.view.textures[corner.texture].x));
                  m_Out.F4(float(mesh.view.textures[corner.texture].y));
              });
    write("NORM", 3, "vert_normals",
          [this](IFFChunk& chunk, const LayerMesh& mesh, const OBJIndex& corner)
          { chunk.WriteVertexNormal(mesh.view.normals[corner.normal], m_Settings.normalStyle); });
}

void LWOFileWriter::WritePolygons(const std::vector<LayerMesh>& meshes)
{
    IFFChunk chunk(m_Out);
    chunk.Begin("POLS");
    chunk.WriteID("FACE");
    uint32_t base = 0;
    std::vector<uint32_t> order;
    for (const LayerMesh& mesh : meshes)
    {
        for (const OBJFace& polygon : mesh.polygons)
        {
            const uint32_t m = polygon.cornerCount;
            // The count field holds ten bits of flags above a 14-bit count.
            if (m >= 16384)
            {
                m_Out.U2(3), m_Out.U2(0), m_Out.U2(0), m_Out.U2(0);
                continue;
            }
            const uint32_t start = GetLWOStartCorner(polygon, mesh.corners.data(), mesh.view);
            order.clear();
            // The file winds polygons the other way round.
            for (uint32_t k = 0; k < m; ++k)
                order.push_back((start + (m >= 3 && k > 0 ? m - k : k)) % m);
            m_Out.U2(uint16_t(m));
            for (const uint32_t k : order)
                chunk.WriteIndex(base + mesh.corners[polygon.firstCorner + k].point);
        }
        base += mesh.view.pointCount;
    }
    chunk.End();
}

void LWOFileWriter::WriteSurfaceTags(const std::vector<LayerMesh>& meshes)
{
    IFFChunk chunk(m_Out);
    chunk.Begin("PTAG");
    chunk.WriteID("SURF");
    uint32_t number = 0;
    for (const LayerMesh& mesh : meshes)
    {
        for (const OBJFace& polygon : mesh.polygons)
        {
            chunk.WriteIndex(number++);
            const uint32_t style = StyleOf(polygon.styleIndex, *mesh.object, m_Styles.size());
            m_Out.U2(style < m_Entries.size() ? m_Entries[style].tag : 0);
        }
    }
    chunk.End();
}

void LWOFileWriter::WritePartTags(const std::vector<LayerMesh>& meshes)
{
    IFFChunk chunk(m_Out);
    chunk.Begin("PTAG");
    chunk.WriteID("PART");
    uint32_t base = 0;
    for (const LayerMesh& mesh : meshes)
    {
        m_Parts += ForEachPart(*mesh.object,
                               [&](uint32_t part, uint32_t polygon)
                               {
                                   chunk.WriteIndex(base + polygon);
                                   m_Out.U2(uint16_t(m_StyleTags + m_Parts + part));
                               });
        base += uint32_t(mesh.polygons.size());
    }
    chunk.End();
}

void LWOFileWriter::WriteLayer(uint16_t number, const std::wstring& name, const std::vector<MeshObject*>& objects)
{
    std::vector<LayerMesh> meshes(objects.size());
    BoundingBox box;
    bool perPoint = true;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        LayerMesh& mesh = meshes[i];
        mesh.object = objects[i];
        const Mesh& source = objects[i]->GetMesh();
        MakeOBJMesh(m_Weld, source, mesh.points, mesh.normals, mesh.corners, mesh.polygons, mesh.view);
        if (source.vertexCount > 0)
            box.Union(source.positions.get(), source.vertexCount);
        perPoint = perPoint && mesh.view.textureCount == mesh.view.pointCount &&
                   mesh.view.pointCount == mesh.view.normalCount;
    }

    IFFChunk layer(m_Out);
    layer.Begin("LAYR");
    m_Out.U2(number);
    m_Out.U2(0);
    const BasePoint3D<double> pivot = box.valid ? (box.min + box.max) * 0.5 : BasePoint3D<double>{0, 0, 0};
    layer.Write(pivot);
    layer.Write(name);
    layer.End();

    IFFChunk points(m_Out);
    points.Begin("PNTS");
    for (const LayerMesh& mesh : meshes)
        for (uint32_t i = 0; i < mesh.view.pointCount; ++i)
            points.Write(mesh.view.points[i], m_Scale);
    points.End();

    if (perPoint)
        WritePointMaps(number, meshes);
    WritePolygons(meshes);
    if (!perPoint)
        WriteCornerMaps(number, meshes);
    if (m_Settings.writeMaterialAssignments)
        WriteSurfaceTags(meshes);
    if (m_Settings.writePartTags)
        WritePartTags(meshes);
}

void LWOFileWriter::WriteSurfaces()
{
    const auto surface = [this](const std::wstring& name, uint32_t color, bool bothSides)
    {
        IFFChunk chunk(m_Out);
        chunk.Begin("SURF");
        chunk.Write(name);
        chunk.Write(std::string());
        if (color != 0)
        {
            IFFChunk sub(m_Out, true);
            sub.Begin("COLR");
            sub.WriteColor(float((color >> 16) & 0xFF) / 255, float((color >> 8) & 0xFF) / 255,
                           float(color & 0xFF) / 255);
            m_Out.U2(0);
            sub.End();
        }
        IFFChunk angle(m_Out, true);
        angle.Begin("SMAN");
        m_Out.F4(0.34906584f); // 20 degrees
        angle.End();
        if (bothSides)
        {
            IFFChunk side(m_Out, true);
            side.Begin("SIDE");
            m_Out.U2(3);
            side.End();
        }
        chunk.End();
    };
    bool written = false;
    for (size_t s = 0; s < m_Styles.size(); ++s)
    {
        if (!m_Styles[s] || !m_Entries[s].used)
            continue;
        surface(m_Styles[s]->GetName(), m_Styles[s]->GetColor(), !m_Entries[s].solidOnly);
        written = true;
    }
    if (!written)
        surface(L"Default", 0, true);
}

void LWOFileWriter::Write(const std::list<CRefPtr<MeshObject>>& meshes)
{
    IFFChunk form(m_Out);
    form.Begin("FORM");
    form.WriteID("LWO2");
    MeshNameGroups groups;
    GatherNamedObjects(meshes, groups);
    MarkUsedStyles(meshes);
    WriteTags(groups);
    uint16_t number = 0;
    for (const auto& [name, objects] : groups)
        WriteLayer(number++, name, objects);
    WriteSurfaces();
    form.End();
}
} // namespace

uint32_t GetLWOStartCorner(const OBJFace& polygon, const OBJIndex* corners, const OBJMeshView& view)
{
    const uint32_t m = polygon.cornerCount;
    const OBJIndex* c = corners + polygon.firstCorner;
    std::vector<BasePoint2D<double>> uv(m);
    for (uint32_t k = 0; k < m; ++k)
        uv[k] = view.textures[c[k].texture];
    const bool counterClockwise = GetPolygonWindingDirection(uv.data(), m);
    uint32_t best = 0;
    double bestValue = 2;
    for (uint32_t k = 0; k < m; ++k)
    {
        const uint32_t previous = (k + m - 1) % m, next = (k + 1) % m;
        const uint32_t a = counterClockwise ? previous : next, b = counterClockwise ? next : previous;
        if (GetTriangleArea(uv[a], uv[k], uv[b]) < 1e-12)
            continue;
        BasePoint3D<double> toA = view.points[c[a].point] - view.points[c[k].point];
        BasePoint3D<double> toB = view.points[c[b].point] - view.points[c[k].point];
        if (toA.LengthSq() < 1e-24 || toB.LengthSq() < 1e-24)
            continue;
        toA = toA / toA.Length();
        toB = toB / toB.Length();
        const double value = std::abs(toA.Dot(toB));
        if (value < bestValue)
        {
            bestValue = value;
            best = k;
        }
    }
    return best;
}

bool SaveLWOFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld)
{
    const LWOSettings settings(GetFileExchangeOptions());
    // The export's safe write guards the target and tells the user of a failure: this is its new file.
    FILE* file = std::fopen(FileNameW2A(path).c_str(), "wb");
    if (!file)
        return false;
    IFFOutput out(file);
    LWOFileWriter writer(out, settings, weld);
    writer.Write(meshes);
    const bool written = out.Flush();
    return std::fclose(file) == 0 && written;
}
