/*
 * Turns the export meshes into one assimp scene and hands it to assimp's exporter. The builder
 * first registers a material for each style in use, then splits every object's polygons by
 * material into scene meshes under one node, and at the end moves the collected materials, meshes
 * and nodes into the scene. Materials must be registered before the first mesh is added, since a
 * style without one falls back to a shared default. The scratch buffers are refilled for each
 * object, and the builder is spent after Finish.
 */
#include "fileio/FBXWriter.h"

#include "database/GeometryDatabase.h"
#include "database/Styles.h"
#include "fileio/MeshWelding.h"
#include "objectmodel/FileExchangeOptions.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "runtime/StringUtils.h"
#include "runtime/Units.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
const wchar_t* const c_Section = L"FBX Export";
// Stands for "none yet" in the style table and the fallback index, and also marks mesh vertices
// without an exporter vertex in m_VertexOf.
constexpr uint32_t c_NoMaterial = 0xFFFFFFFF;

// Read at export time; a key not there yet is written with its default, so users find it.
bool ReadFlag(const wchar_t* key, bool fallback)
{
    bool value = fallback;
    if (!Settings.GetValue(c_Section, key, value))
        Settings.SetValue(c_Section, key, fallback);
    return value;
}

// assimp writes one version of the format; the version setting of other writers cannot be followed.
void LogVersionOnce()
{
    static bool s_Logged = false;
    if (s_Logged)
        return;
    s_Logged = true;
    const std::wstring version = GetFileExchangeOptions().fbxVersion;
    WriteLog("FBX export: the file is written as FBX 7.4; the \"FBX Version\" setting (" +
             std::string(QorCW2A(version.c_str(), QorCP_UTF8).Get()) + ") is not used\n");
}

// Reads the colour as 0xRRGGBB and ignores the top byte: 0xFF8000 gives (1, 0.502, 0).
aiColor3D Color(uint32_t color)
{
    return aiColor3D(float((color >> 16) & 0xFF) / 255, float((color >> 8) & 0xFF) / 255, float(color & 0xFF) / 255);
}

// A colour of 0 is written as white. The new material belongs to the caller, here the builder's
// list, until the scene takes it over.
aiMaterial* MakeMaterial(const std::string& name, uint32_t color)
{
    auto* material = new aiMaterial;
    const aiString text(name);
    material->AddProperty(&text, AI_MATKEY_NAME);
    const aiColor3D diffuse = Color(color == 0 ? 0xFFFFFF : color), black(0, 0, 0);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&black, 1, AI_MATKEY_COLOR_AMBIENT);
    material->AddProperty(&black, 1, AI_MATKEY_COLOR_EMISSIVE);
    const float opaque = 1.0f;
    material->AddProperty(&opaque, 1, AI_MATKEY_OPACITY);
    const int lambert = aiShadingMode_Gouraud;
    material->AddProperty(&lambert, 1, AI_MATKEY_SHADING_MODEL);
    return material;
}

// A polygon without a style of its own shows its object's.
uint32_t PolygonStyle(uint32_t index, const MeshObject& object)
{
    return index == 0xFFFFFFFF ? object.GetRawStyleIndex() : index;
}

// Collects the scene in plain vectors, because assimp wants raw arrays whose sizes are known only
// at the end. Call AddMaterials, then AddMesh for each object, then Finish once; SetUnits may come
// anywhere before Finish.
class FBXSceneBuilder
{
public:
    FBXSceneBuilder(bool writeMaterials, bool writeColors, bool asciiNames)
        : m_WriteMaterials(writeMaterials), m_WriteColors(writeColors), m_AsciiNames(asciiNames),
          m_Styles(GetObjectStyleManager().GetStyles()), m_MaterialOfStyle(m_Styles.size(), c_NoMaterial)
    {
        m_Scene->mRootNode = new aiNode("RootNode");
    }

    void AddMaterials(const std::list<CRefPtr<MeshObject>>& meshes);
    void AddMesh(const MeshObject& object, bool weld);
    void SetUnits(int32_t unitSystem);
    std::unique_ptr<aiScene> Finish();

private:
    std::string NodeName(const MeshObject& object);
    uint32_t MaterialOf(uint32_t style);
    aiMesh* MakeMesh(const std::string& name, const std::vector<uint32_t>& polygons, uint32_t material,
                     const Mesh& source);

    bool m_WriteMaterials, m_WriteColors, m_AsciiNames;
    // A reference to the manager's own list, not a copy: the list must not change while the
    // builder lives, as m_MaterialOfStyle is sized from it once. It is declared before that table
    // because members are initialised in this order.
    const std::vector<CRefPtr<ObjectStyle>>& m_Styles;
    std::vector<uint32_t> m_MaterialOfStyle;
    // For polygons of no material: the exporter needs one on every mesh.
    uint32_t m_FallbackMaterial = c_NoMaterial;
    uint32_t m_Unnamed = 0;
    std::unique_ptr<aiScene> m_Scene = std::make_unique<aiScene>();
    // These three lists hold raw pointers only until Finish passes them to the scene, whose
    // destructor deletes them.
    std::vector<aiMaterial*> m_Materials;
    std::vector<aiMesh*> m_Meshes;
    std::vector<aiNode*> m_Nodes;

    OBJMeshView m_View;
    std::vector<BasePoint3D<double>> m_Points, m_Normals;
    std::vector<OBJIndex> m_Corners;
    std::vector<OBJFace> m_Polygons;
    // Maps a vertex of the source mesh to its exporter vertex in the mesh being made; reset by
    // each MakeMesh.
    std::vector<uint32_t> m_VertexOf;
};

void FBXSceneBuilder::AddMaterials(const std::list<CRefPtr<MeshObject>>& meshes)
{
    if (!m_WriteMaterials)
        return;
    // Marks styles over all objects first, so that a style shared by several objects gets a single
    // material and unused styles get none.
    std::vector<bool> used(m_Styles.size(), false);
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        const Mesh& mesh = object->GetMesh();
        for (uint32_t p = 0; p < mesh.polygonCount; ++p)
        {
            const uint32_t style = PolygonStyle(mesh.polygons[p].styleIndex, *object);
            if (style < used.size())
                used[style] = true;
        }
    }
    for (size_t s = 0; s < m_Styles.size(); ++s)
    {
        if (!used[s] || !m_Styles[s])
            continue;
        m_MaterialOfStyle[s] = uint32_t(m_Materials.size());
        m_Materials.push_back(MakeMaterial(QorCW2A(m_Styles[s]->GetName().c_str(), QorCP_UTF8).Get(),
                                           m_Styles[s]->GetColor()));
    }
}

// Returns an index into m_Materials and makes the default material on first need. With three
// registered styles the default becomes index 3. With material writing off the table stays unset,
// so every polygon ends up here.
uint32_t FBXSceneBuilder::MaterialOf(uint32_t style)
{
    if (style < m_MaterialOfStyle.size() && m_MaterialOfStyle[style] != c_NoMaterial)
        return m_MaterialOfStyle[style];
    if (m_FallbackMaterial == c_NoMaterial)
    {
        m_FallbackMaterial = uint32_t(m_Materials.size());
        m_Materials.push_back(MakeMaterial("Default", 0xFFFFFF));
    }
    return m_FallbackMaterial;
}

std::string FBXSceneBuilder::NodeName(const MeshObject& object)
{
    const std::wstring& name = object.GetName();
    // Only unnamed objects advance the counter, and AddMesh asks for a name only once it has
    // geometry, so skipped objects leave no gap.
    if (name.empty())
        return "obj" + std::to_string(++m_Unnamed);
    if (!m_AsciiNames)
        return QorCW2A(name.c_str(), QorCP_UTF8).Get();
    std::string ascii;
    // Characters outside ASCII are dropped, not replaced.
    for (const wchar_t c : name)
        if (c < 128)
            ascii += char(c);
    return ascii;
}

aiMesh* FBXSceneBuilder::MakeMesh(const std::string& name, const std::vector<uint32_t>& polygons, uint32_t material,
                                  const Mesh& source)
{
    // One exporter vertex per mesh vertex used: a mesh vertex fixes the point, normal and texture point.
    m_VertexOf.assign(source.vertexCount, c_NoMaterial);
    std::vector<uint32_t> vertices;
    for (const uint32_t p : polygons)
    {
        const OBJFace& polygon = m_Polygons[p];
        for (uint32_t c = 0; c < polygon.cornerCount; ++c)
        {
            // The texture index doubles as the mesh vertex index, even when points are welded.
            // Corners with texture 7, 4, 7 give vertices 0, 1, 0. The list keeps the first corner
            // that used each vertex, from which point, normal and texture point are read below.
            const uint32_t v = m_Corners[polygon.firstCorner + c].texture;
            if (m_VertexOf[v] == c_NoMaterial)
            {
                m_VertexOf[v] = uint32_t(vertices.size());
                vertices.push_back(polygon.firstCorner + c);
            }
        }
    }
    auto* mesh = new aiMesh;
    mesh->mName = name;
    mesh->mMaterialIndex = material;
    mesh->mNumVertices = unsigned(vertices.size());
    mesh->mVertices = new aiVector3D[vertices.size()];
    mesh->mNormals = new aiVector3D[vertices.size()];
    mesh->mTextureCoords[0] = new aiVector3D[vertices.size()];
    mesh->mNumUVComponents[0] = 2;
    if (m_WriteColors)
        mesh->mColors[0] = new aiColor4D[vertices.size()];
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const OBJIndex& corner = m_Corners[vertices[i]];
        const BasePoint3D<double>& p = m_View.points[corner.point];
        const BasePoint3D<double>& n = m_View.normals[corner.normal];
        const BasePoint2D<double>& t = m_View.textures[corner.texture];
        // Maps (1, 2, 3) to (1, 3, -2). This is a pure rotation, not a mirror, so the corner order
        // of the faces can stay as it is. Normals must turn the same way.
        mesh->mVertices[i] = aiVector3D(float(p.x), float(p.z), float(-p.y));
        mesh->mNormals[i] = aiVector3D(float(n.x), float(n.z), float(-n.y));
        mesh->mTextureCoords[0][i] = aiVector3D(float(t.x), float(t.y), 0);
    }
    mesh->mNumFaces = unsigned(polygons.size());
    mesh->mFaces = new aiFace[polygons.size()];
    for (size_t f = 0; f < polygons.size(); ++f)
    {
        const OBJFace& polygon = m_Polygons[polygons[f]];
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = polygon.cornerCount;
        face.mIndices = new unsigned[polygon.cornerCount];
        for (uint32_t c = 0; c < polygon.cornerCount; ++c)
        {
            const uint32_t vertex = m_VertexOf[m_Corners[polygon.firstCorner + c].texture];
            face.mIndices[c] = vertex;
            if (m_WriteColors)
            {
                // The style was resolved to the object's own by AddMesh where the polygon had
                // none. A vertex shared by polygons of different styles keeps the colour of the
                // last one written.
                const aiColor3D color = Color(GetStyleSurfaceColor(polygon.styleIndex, nullptr));
                mesh->mColors[0][vertex] = aiColor4D(color.r, color.g, color.b, 1.0f);
            }
        }
        // The flags add up, so a mesh with both triangles and larger polygons carries both types.
        mesh->mPrimitiveTypes |= polygon.cornerCount == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
    }
    return mesh;
}

// Adds one node for the object, or nothing when no polygon mesh can be made from it.
void FBXSceneBuilder::AddMesh(const MeshObject& object, bool weld)
{
    if (!MakeOBJMesh(weld, object.GetMesh(), m_Points, m_Normals, m_Corners, m_Polygons, m_View))
        return;
    // Each scene mesh can have only one material, hence the split. The map is ordered by material
    // index, so an object's meshes follow the order of the material list, with the default last.
    std::map<uint32_t, std::vector<uint32_t>> byMaterial;
    for (uint32_t p = 0; p < m_Polygons.size(); ++p)
    {
        // Changes only the builder's own polygon list; MakeMesh relies on the resolved style for
        // vertex colours.
        m_Polygons[p].styleIndex = PolygonStyle(m_Polygons[p].styleIndex, object);
        byMaterial[MaterialOf(m_Polygons[p].styleIndex)].push_back(p);
    }
    auto* node = new aiNode(NodeName(object));
    node->mNumMeshes = unsigned(byMaterial.size());
    node->mMeshes = new unsigned[byMaterial.size()];
    unsigned k = 0;
    for (const auto& [material, polygons] : byMaterial)
    {
        // The node refers to meshes by their place in the scene's list, so the size is read before
        // the push: after five earlier meshes, an object with two materials gets 5 and 6.
        node->mMeshes[k++] = unsigned(m_Meshes.size());
        m_Meshes.push_back(MakeMesh(node->mName.C_Str(), polygons, material, object.GetMesh()));
    }
    m_Nodes.push_back(node);
}

void FBXSceneBuilder::SetUnits(int32_t unitSystem)
{
    // Coordinates are written unscaled; only this factor tells a reader their size, for example
    // 2.54 for inches. A unit outside the range, which relies on the order of the enum, leaves the
    // scene without the entry.
    const auto units = static_cast<UnitSystem_Type>(unitSystem);
    if (units < UnitSystem_Millimeters || units > UnitSystem_Miles)
        return;
    // The format's unit scale is centimetres per unit.
    m_Scene->mMetaData = aiMetadata::Alloc(1);
    m_Scene->mMetaData->Set(0, "UnitScaleFactor", GetUnitSystemChangeScaleFactor(units, UnitSystem_Centimeters));
}

// The exporter refuses a scene whose empty lists are not null.
template <typename T> T** Release(std::vector<T*>& items)
{
    // The array comes from new[] because the scene frees it with delete[]. Clearing the vector
    // leaves the scene as the only owner.
    if (items.empty())
        return nullptr;
    T** array = new T*[items.size()];
    std::copy(items.begin(), items.end(), array);
    items.clear();
    return array;
}

std::unique_ptr<aiScene> FBXSceneBuilder::Finish()
{
    // The marker lies outside the style table, so this call makes the default material and the
    // scene has at least one.
    if (m_Materials.empty())
        MaterialOf(c_NoMaterial);
    // Each count must be taken before Release, which empties the vector.
    m_Scene->mNumMaterials = unsigned(m_Materials.size());
    m_Scene->mMaterials = Release(m_Materials);
    m_Scene->mNumMeshes = unsigned(m_Meshes.size());
    m_Scene->mMeshes = Release(m_Meshes);
    if (!m_Nodes.empty())
    {
        std::vector<aiNode*> nodes = std::move(m_Nodes);
        // Copies the node pointers into the root's own array and sets the root as their parent, so
        // the local vector may go.
        m_Scene->mRootNode->addChildren(unsigned(nodes.size()), nodes.data());
    }
    return std::move(m_Scene);
}
} // namespace

bool SaveFBXFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld)
{
    LogVersionOnce();
    FBXSceneBuilder builder(ReadFlag(L"WriteMaterials", true), ReadFlag(L"WriteVertexColors", false),
                            ReadFlag(L"ConvertObjectNamesToAscii", false));
    if (const GeometryDatabase* database = GetGeometryDatabase())
        builder.SetUnits(database->GetUnitSystem());
    // Has to see all objects before the first AddMesh, which looks up the material indices it
    // assigns.
    builder.AddMaterials(meshes);
    for (const CRefPtr<MeshObject>& object : meshes)
        builder.AddMesh(*object, weld);
    const std::unique_ptr<aiScene> scene = builder.Finish();
    Assimp::Exporter exporter;
    // The binary form of this assimp leaves out the records that end nested blocks, so no reader (assimp's
    // own included) can read it back; the text form holds the same scene.
    return exporter.Export(scene.get(), "fbxa", FileNameW2A(path)) == aiReturn_SUCCESS;
}
