#include "fileio/OBJWriter.h"

#include "database/Styles.h"
#include "fileio/MeshNameGroups.h"
#include "fileio/MeshTextOutput.h"
#include "fileio/MeshWelding.h"
#include "fileio/SmoothingGroups.h"
#include "objectmodel/FileExchangeOptions.h"
#include "runtime/CrtFile.h"
#include "runtime/FileUtils.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

namespace
{
struct OBJExportSettings
{
    explicit OBJExportSettings(const FileExchangeOptions& o)
        : scale(std::abs(o.objScale) >= 1e-12 ? o.objScale : 1.0),
          writeMaterialAssignments(o.objWriteMaterialAssignments), writeMtlFile(o.objWriteMtlFile),
          allowSpacesInMTLFileNames(o.objAllowSpacesInMTLFileNames),
          allowSpacesInMaterialNames(o.objAllowSpacesInMaterialNames),
          allowSpacesInObjectNames(o.objAllowSpacesInObjectNames), useRelativeIndexing(o.objUseRelativeIndexing),
          writeStylesAsGroups(o.objWriteStylesAsGroups), writeTextureCoordinates(o.objWriteTextureCoordinates),
          decimals(std::min<unsigned>(o.objNumDecimalPlaces, MeshTextOutput::c_MaxDecimals)),
          // Saved, any spelling of "Z-Up" keeps the axes, so the writer reads it the same way.
          swapAxes(QString::fromStdWString(o.objOrientation).compare("Z-Up", Qt::CaseInsensitive) != 0)
    {
    }

    double scale;
    bool writeMaterialAssignments;
    bool writeMtlFile;
    bool allowSpacesInMTLFileNames;
    bool allowSpacesInMaterialNames;
    bool allowSpacesInObjectNames;
    bool useRelativeIndexing;
    bool writeStylesAsGroups;
    bool writeTextureCoordinates;
    unsigned decimals;
    bool swapAxes;
};

std::wstring WithoutSpaces(std::wstring text)
{
    std::replace_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(wint_t(c)) != 0; }, L'_');
    return text;
}

std::string FileName(const std::wstring& name, bool allowSpaces)
{
    return ConvertUnicodeName(allowSpaces ? name : WithoutSpaces(name));
}

// A face without a style of its own shows its object's; an index past the end of the list means style 0.
uint32_t StyleOf(uint32_t index, uint32_t objectStyle, size_t styleCount)
{
    if (index == 0xFFFFFFFF)
        index = objectStyle;
    return index < styleCount ? index : 0;
}

class OBJMeshWriter
{
public:
    OBJMeshWriter(MeshTextOutput& out, const OBJExportSettings& settings,
                  const std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<bool>& usedStyles)
        : m_Out(out), m_Settings(settings), m_Styles(styles), m_UsedStyles(usedStyles)
    {
    }

    void Write(const MeshObject& object, bool weld);

private:
    void WriteTriple(const char* tag, const BasePoint3D<double>& p, double scale);
    void WriteIndex(uint32_t index, uint32_t total, uint32_t size);
    void WritePolygon(const OBJFace& polygon, uint32_t pointCount, uint32_t textureCount, uint32_t normalCount);

    MeshTextOutput& m_Out;
    const OBJExportSettings& m_Settings;
    const std::vector<CRefPtr<ObjectStyle>>& m_Styles;
    std::vector<bool>& m_UsedStyles;
    // Running totals over the file.
    uint32_t m_Points = 0, m_Textures = 0, m_Normals = 0;
    uint32_t m_LastStyle = 0;
    bool m_HasLastStyle = false;

    std::vector<BasePoint3D<double>> m_WeldedPoints, m_WeldedNormals;
    std::vector<OBJIndex> m_Corners;
    std::vector<OBJFace> m_Polygons;
    FaceSmoothingGroupData m_Smoothing;
};

void OBJMeshWriter::WriteTriple(const char* tag, const BasePoint3D<double>& p, double scale)
{
    const unsigned decimals = m_Settings.decimals;
    m_Out << tag;
    m_Out.Fixed(p.x * scale, decimals) << ' ';
    if (m_Settings.swapAxes)
    {
        m_Out.Fixed(p.z * scale, decimals) << ' ';
        m_Out.Fixed(-p.y * scale, decimals);
    }
    else
    {
        m_Out.Fixed(p.y * scale, decimals) << ' ';
        m_Out.Fixed(p.z * scale, decimals);
    }
    m_Out << '\n';
}

void OBJMeshWriter::WriteIndex(uint32_t index, uint32_t total, uint32_t size)
{
    m_Out.Integer(m_Settings.useRelativeIndexing ? int64_t(index) - int64_t(size) : int64_t(index) + total + 1);
}

void OBJMeshWriter::WritePolygon(const OBJFace& polygon, uint32_t pointCount, uint32_t textureCount,
                                 uint32_t normalCount)
{
    if (m_Settings.writeMaterialAssignments && !m_Styles.empty())
    {
        const uint32_t style = polygon.styleIndex;
        if (!m_HasLastStyle || style != m_LastStyle)
        {
            m_Out << "usemtl " << FileName(m_Styles[style]->GetName(), m_Settings.allowSpacesInMaterialNames)
                  << '\n';
            m_UsedStyles[style] = true;
            m_LastStyle = style;
            m_HasLastStyle = true;
        }
    }
    m_Out << 'f';
    for (uint32_t c = 0; c < polygon.cornerCount; ++c)
    {
        const OBJIndex& corner = m_Corners[polygon.firstCorner + c];
        m_Out << ' ';
        WriteIndex(corner.point, m_Points, pointCount);
        m_Out << '/';
        if (m_Settings.writeTextureCoordinates)
            WriteIndex(corner.texture, m_Textures, textureCount);
        m_Out << '/';
        WriteIndex(corner.normal, m_Normals, normalCount);
    }
    m_Out << '\n';
}

void OBJMeshWriter::Write(const MeshObject& object, bool weld)
{
    OBJMeshView view;
    if (!MakeOBJMesh(weld, object.GetMesh(), m_WeldedPoints, m_WeldedNormals, m_Corners, m_Polygons, view))
        return;
    const uint32_t pointCount = view.pointCount, textureCount = view.textureCount, normalCount = view.normalCount;

    for (uint32_t i = 0; i < pointCount; ++i)
        WriteTriple("v ", view.points[i], m_Settings.scale);
    if (m_Settings.writeTextureCoordinates)
    {
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            m_Out << "vt ";
            m_Out.Fixed(view.textures[i].x, m_Settings.decimals) << ' ';
            m_Out.Fixed(view.textures[i].y, m_Settings.decimals) << '\n';
        }
    }
    for (uint32_t i = 0; i < normalCount; ++i)
        WriteTriple("vn ", view.normals[i], 1.0);

    for (OBJFace& polygon : m_Polygons)
        polygon.styleIndex = StyleOf(polygon.styleIndex, object.GetRawStyleIndex(), m_Styles.size());
    m_HasLastStyle = false;
    m_Smoothing.Init(m_Polygons.data(), uint32_t(m_Polygons.size()), m_Corners.data(), normalCount);
    std::vector<uint32_t> group;
    for (uint32_t number = 1; m_Smoothing.GetAssignedCount() < m_Smoothing.GetPolygonCount(); ++number)
    {
        m_Smoothing.GatherSmoothingGroupFaces();
        group = m_Smoothing.GetGroup();
        m_Out << "s ";
        m_Out.Integer(number) << '\n';
        std::sort(group.begin(), group.end(), SortByStyleIndexFunctor{m_Polygons.data()});
        for (const uint32_t polygon : group)
            WritePolygon(m_Polygons[polygon], pointCount, textureCount, normalCount);
    }
    m_Points += pointCount;
    m_Textures += textureCount;
    m_Normals += normalCount;
}

void WriteMTL(MeshTextOutput& out, const std::vector<CRefPtr<ObjectStyle>>& styles,
              const std::vector<bool>& usedStyles, bool allowSpaces)
{
    for (size_t s = 0; s < styles.size(); ++s)
    {
        if (!usedStyles[s])
            continue;
        const uint32_t color = styles[s]->GetColor();
        const double red = color == 0 ? 1.0 : double((color >> 16) & 0xFF) / 255;
        const double green = color == 0 ? 1.0 : double((color >> 8) & 0xFF) / 255;
        const double blue = color == 0 ? 1.0 : double(color & 0xFF) / 255;
        char lines[512];
        std::snprintf(lines, sizeof(lines),
                      "Ka %.4f %.4f %.4f\nKd %.4f %.4f %.4f\nKs %.4f %.4f %.4f\nTf %.4f %.4f %.4f\nd %.4f\nNs %u\n\n",
                      0.0, 0.0, 0.0, red, green, blue, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0u);
        out << "newmtl " << FileName(styles[s]->GetName(), allowSpaces) << '\n' << lines;
    }
}
} // namespace

std::wstring GetMTLPath(const std::wstring& objPath, bool allowSpaces)
{
    const std::wstring objExtension = GetFileExtension(objPath, true);
    std::wstring extension = L".mtl";
    if (objExtension.size() == extension.size())
    {
        for (size_t i = 1; i < extension.size(); ++i)
        {
            if (std::iswupper(wint_t(objExtension[i])))
                extension[i] = wchar_t(std::towupper(wint_t(extension[i])));
        }
    }
    const std::wstring path = objExtension.empty() ? objPath + extension : ReplaceFileExtension(objPath, extension);
    if (allowSpaces)
        return path;
    const size_t slash = path.find_last_of(L'/');
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + WithoutSpaces(path.substr(nameStart));
}

bool SaveOBJFile(const std::wstring& path, const std::wstring& targetPath,
                 const std::list<CRefPtr<MeshObject>>& meshes, bool weld)
{
    const OBJExportSettings settings(GetFileExchangeOptions());
    const std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    std::vector<bool> usedStyles(styles.size(), false);
    const bool withMTL = settings.writeMaterialAssignments && settings.writeMtlFile;
    const std::wstring mtlPath = withMTL ? GetMTLPath(targetPath, settings.allowSpacesInMTLFileNames) : std::wstring();

    MeshNameGroups groups;
    GatherNamedObjects(meshes, groups);
    const bool written = WriteFileWithOverwriteBackup(path,
        [&](FILE* file)
        {
            MeshTextOutput out(file);
            if (withMTL)
                out << "mtllib " << ConvertUnicodeName(GetFileFileName(mtlPath)) << '\n';
            OBJMeshWriter writer(out, settings, styles, usedStyles);
            for (const auto& [name, objects] : groups)
            {
                const std::string objectName = FileName(name, settings.allowSpacesInObjectNames);
                out << "o " << objectName << '\n';
                if (!settings.writeStylesAsGroups)
                    out << "g " << objectName << '\n';
                else if (!styles.empty() && objects.front()->GetMesh().polygonCount > 0)
                {
                    const MeshObject& first = *objects.front();
                    const uint32_t style =
                        StyleOf(first.GetMesh().polygons[0].styleIndex, first.GetRawStyleIndex(), styles.size());
                    out << "g " << FileName(styles[style]->GetName(), settings.allowSpacesInObjectNames) << '\n';
                }
                for (MeshObject* object : objects)
                    writer.Write(*object, weld);
            }
            return out.Flush();
        });
    if (!written || !withMTL)
        return written;
    return WriteFileWithOverwriteBackup(mtlPath,
        [&](FILE* file)
        {
            MeshTextOutput out(file);
            WriteMTL(out, styles, usedStyles, settings.allowSpacesInMaterialNames);
            return out.Flush();
        });
}
