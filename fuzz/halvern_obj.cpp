// links: halvern_static
// OBJ files with an MTL library from random bytes: the input up to the
// first "\n#MTL\n" is the OBJ file, the rest its library.  The reader must
// refuse or read them without crashing, reading outside a block or leaking.
#include "halvern.h"
#include "runtime/hvec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
void write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/fuzz_obj_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    const std::string obj = folder + "/m.obj";
    const std::string mtl = folder + "/m.mtl";
    const char* mark = "\n#MTL\n";
    const uint8_t* split = static_cast<const uint8_t*>(memmem(data, size, mark, 6));
    const size_t obj_size = split ? size_t(split - data) : size;
    write_file(obj, data, obj_size);
    write_file(mtl, split ? split + 6 : data, split ? size - obj_size - 6 : 0);

    material* materials = nullptr;
    int32_t** face_materials = nullptr;
    tri_mesh** meshes = read_tri_meshv_from_obj_file(obj.c_str(), &materials, &face_materials);
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        tri_mesh_free(meshes[i]);
    hvec_free(meshes);
    for (uint64_t i = 0; i < shvec_size(materials); ++i)
        material_free(materials[i]);
    shvec_free(materials);
    shvecv_free(face_materials);

    meshes = read_tri_meshv_from_obj_file(obj.c_str(), nullptr, nullptr);
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        tri_mesh_free(meshes[i]);
    hvec_free(meshes);

    // The materials-only road: the file split into labelled parts.
    materials = nullptr;
    meshes = read_tri_meshv_from_obj_file(obj.c_str(), &materials, nullptr);
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        tri_mesh_free(meshes[i]);
    hvec_free(meshes);
    for (uint64_t i = 0; i < shvec_size(materials); ++i)
        material_free(materials[i]);
    shvec_free(materials);
    return 0;
}
