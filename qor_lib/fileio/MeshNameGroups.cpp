#include "fileio/MeshNameGroups.h"

#include "objectmodel/FileExchangeOptions.h"

void GatherNamedObjects(const std::list<CRefPtr<MeshObject>>& meshes, MeshNameGroups& groups)
{
    groups.clear();
    const bool combine = GetFileExchangeOptions().meshExportCombineSameNamedObjects;
    unsigned unnamed = 0;
    for (const CRefPtr<MeshObject>& mesh : meshes)
    {
        std::wstring name = mesh->GetName();
        if (name.empty())
            name = L"object" + std::to_wstring(++unnamed);
        if (combine)
        {
            const auto found = groups.find(name);
            if (found != groups.end())
            {
                found->second.push_back(mesh.Get());
                continue;
            }
        }
        groups.emplace(name, std::vector<MeshObject*>{mesh.Get()});
    }
}

std::string ConvertUnicodeName(const std::wstring& name)
{
    std::string out;
    out.reserve(name.size());
    for (const wchar_t c : name)
        out.push_back(static_cast<uint32_t>(c) > 127 || c == L'\r' || c == L'\n' ? '_' : char(c));
    return out;
}
