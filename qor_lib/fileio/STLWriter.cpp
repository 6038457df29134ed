#include "fileio/STLWriter.h"

#include "database/GeometryDatabase.h"
#include "fileio/MeshTextOutput.h"
#include "objectmodel/FileExchangeOptions.h"
#include "runtime/CrtFile.h"
#include "runtime/StringUtils.h"
#include "runtime/Units.h"

#include <QString>

#include <cstring>
#include <vector>

namespace
{
bool IsText(const std::wstring& text, const wchar_t* word)
{
    return QString::fromStdWString(text).compare(QString::fromWCharArray(word), Qt::CaseInsensitive) == 0;
}

double UnitScale(const std::wstring& conversion)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (IsText(conversion, L"None") || !database)
        return 1;
    const UnitSystem_Type target = ParseUnits(conversion);
    const auto units = static_cast<UnitSystem_Type>(database->GetUnitSystem());
    if (target == UnitSystem_None || units == UnitSystem_None)
        return 1;
    return GetUnitSystemChangeScaleFactor(units, target);
}

BasePoint3D<double> FacetNormal(const BasePoint3D<double>& p0, const BasePoint3D<double>& p1,
                                const BasePoint3D<double>& p2)
{
    const BasePoint3D<double> up{0, 0, 1};
    BasePoint3D<double> e1 = p1 - p0;
    if (e1.LengthSq() < c_ZeroLengthSq)
        return up;
    BasePoint3D<double> e2 = p2 - p0;
    if (e2.LengthSq() < c_ZeroLengthSq)
        return up;
    e1 = e1 / e1.Length();
    e2 = e2 / e2.Length();
    const BasePoint3D<double> n = e1.Cross(e2);
    if (n.LengthSq() < c_ZeroLengthSq)
        return up;
    return n / n.Length();
}

void PutFloat(unsigned char*& at, double value)
{
    const float f = float(value);
    std::memcpy(at, &f, 4); // the platform is little-endian, as the format
    at += 4;
}

template <typename TriangleFunction>
void ForEachTriangle(const std::list<CRefPtr<MeshObject>>& meshes, TriangleFunction&& function)
{
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        const Mesh& mesh = object->GetMesh();
        if (mesh.triangleCount == 0 || mesh.vertexCount == 0)
            continue;
        for (uint32_t t = 0; t < mesh.triangleCount; ++t)
        {
            const uint32_t* v = mesh.triangles[t].v;
            function(mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]);
        }
    }
}

bool WriteBinary(FILE* file, const std::string& name, double scale, const std::list<CRefPtr<MeshObject>>& meshes)
{
    unsigned char header[84] = {};
    const std::string title =
        name.size() >= 1 && name.size() <= 79 && QString::fromStdString(name.substr(0, 5)).compare("solid", Qt::CaseInsensitive) != 0
            ? name
            : std::string("Qor Binary STL");
    std::memcpy(header, title.data(), title.size());
    uint32_t count = 0;
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        if (object->GetMesh().vertexCount > 0)
            count += object->GetMesh().triangleCount;
    }
    std::memcpy(header + 80, &count, 4);
    bool good = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);

    std::vector<unsigned char> block;
    block.reserve(50 * 4096);
    ForEachTriangle(meshes,
        [&](const BasePoint3D<double>& p0, const BasePoint3D<double>& p1, const BasePoint3D<double>& p2)
        {
            block.resize(block.size() + 50);
            unsigned char* at = block.data() + block.size() - 50;
            const BasePoint3D<double> n = FacetNormal(p0, p1, p2);
            PutFloat(at, n.x), PutFloat(at, n.y), PutFloat(at, n.z);
            for (const BasePoint3D<double>* p : {&p0, &p1, &p2})
                PutFloat(at, p->x * scale), PutFloat(at, p->y * scale), PutFloat(at, p->z * scale);
            at[0] = at[1] = 0;
            if (block.size() >= 50 * 4096)
            {
                good = good && std::fwrite(block.data(), 1, block.size(), file) == block.size();
                block.clear();
            }
        });
    return good && std::fwrite(block.data(), 1, block.size(), file) == block.size();
}

bool WriteAscii(FILE* file, const std::string& name, double scale, const std::list<CRefPtr<MeshObject>>& meshes)
{
    const std::string title = name.size() >= 1 && name.size() <= 78 ? name : std::string("OBJECT");
    MeshTextOutput out(file);
    out << "solid " << title << "\r\n";
    const auto triple = [&](const char* tag, const BasePoint3D<double>& p, double factor)
    {
        out << tag;
        out.Fixed(p.x * factor, 6) << ' ';
        out.Fixed(p.y * factor, 6) << ' ';
        out.Fixed(p.z * factor, 6) << "\r\n";
    };
    ForEachTriangle(meshes,
        [&](const BasePoint3D<double>& p0, const BasePoint3D<double>& p1, const BasePoint3D<double>& p2)
        {
            triple("  facet normal ", FacetNormal(p0, p1, p2), 1);
            out << "    outer loop\r\n";
            triple("      vertex ", p0, scale);
            triple("      vertex ", p1, scale);
            triple("      vertex ", p2, scale);
            out << "    endloop\r\n  endfacet\r\n";
        });
    out << "endsolid " << title << "\r\n";
    return out.Flush();
}
} // namespace

bool SaveSTLFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes)
{
    const FileExchangeOptions options = GetFileExchangeOptions();
    const bool ascii = IsText(options.stlFileType, L"Ascii");
    const double scale = UnitScale(options.stlUnitsConversion);
    std::string name;
    if (meshes.size() == 1 && !meshes.front()->GetName().empty())
        name = QorCW2A(meshes.front()->GetName().c_str(), QorCP_UTF8).Get();
    return WriteFileWithOverwriteBackup(path,
        [&](FILE* file)
        { return ascii ? WriteAscii(file, name, scale, meshes) : WriteBinary(file, name, scale, meshes); });
}
