#include "fileio/HalvernLibrary.h"

#include "runtime/AppFolders.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace
{
struct Binding
{
    std::unique_ptr<QLibrary> library;
    HalvernLibrary functions;
    std::wstring error;
};

template <typename Function> bool Resolve(QLibrary& library, const char* name, Function& function, std::wstring& error)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function && error.empty())
        error = L"the library has no function " + QString(name).toStdWString();
    return function != nullptr;
}

Binding Bind()
{
    Binding binding;
    binding.library = std::make_unique<QLibrary>(QString::fromStdWString(GetHalvernLibraryPath()));
    if (!binding.library->load())
    {
        binding.error = binding.library->errorString().toStdWString();
        return binding;
    }
    QLibrary& library = *binding.library;
    HalvernLibrary& f = binding.functions;
    std::wstring& error = binding.error;
    Resolve(library, "hvec_size", f.hvecSize, error);
    Resolve(library, "hvec_free", f.hvecFree, error);
    Resolve(library, "shvec_size", f.shvecSize, error);
    Resolve(library, "shvec_free", f.shvecFree, error);
    Resolve(library, "shvecv_free", f.shvecvFree, error);
    Resolve(library, "iges_bspline_sfc_free", f.surfaceFree, error);
    Resolve(library, "tri_mesh_free", f.meshFree, error);
    Resolve(library, "tri_mesh_do_edges", f.meshDoEdges, error);
    Resolve(library, "material_free", f.materialFree, error);
    Resolve(library, "read_tri_meshv_from_obj_file", f.readOBJ, error);
    Resolve(library, "set_kp_bi6_basis_functions_fname", f.setBasisFile, error);
    Resolve(library, "set_do_multilevel_subdivision", f.setMultilevelSubdivision, error);
    Resolve(library, "convert_creased_mesh_to_bigpatches", f.convertToBigPatches, error);
    Resolve(library, "remove_nonmanifold_topology", f.removeNonManifold, error);
    Resolve(library, "remove_nonmanifold_topology2", f.removeNonManifoldWithValues, error);
    return binding;
}
} // namespace

std::wstring GetHalvernLibraryPath()
{
    return GetQorLibDir() + L"libhalvern.so";
}

const HalvernLibrary* GetHalvernLibrary(std::wstring& error)
{
    static const Binding s_Binding = Bind();
    error = s_Binding.error;
    return error.empty() ? &s_Binding.functions : nullptr;
}
