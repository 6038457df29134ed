// links: halvern_static
// Mesh files from random bytes: the first byte picks the extension (PLY,
// STL, OBJ, OFF, offv), the rest is the file.  A mesh that is read is
// written back in every format.  The readers and writers must never
// crash, read outside a block or leak.
#include "halvern.h"
#include "meshio/mesh_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/fuzz_mesh_files_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    if (size < 1)
        return 0;
    static const char* const extensions[] = {"ply", "stl", "obj", "off", "offv"};
    const std::string path = folder + "/m." + extensions[data[0] % 5];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (data[0] % 5 == 4)
    {
        int32_t dae = 0;
        tri_mesh** meshes = read_tri_meshv_file_ext(path.c_str(), &dae);
        if (meshes)
            write_tri_meshv_file(meshes, (folder + "/out.offv").c_str());
        for (uint64_t i = 0; i < hvec_size(meshes); ++i)
            tri_mesh_free(meshes[i]);
        hvec_free(meshes);
        return 0;
    }
    tri_mesh* mesh = read_tri_mesh_file(path.c_str());
    if (mesh)
    {
        for (const char* ext : {"ply", "stl", "obj", "off"})
            write_tri_mesh_file(mesh, (folder + "/out." + ext).c_str());
        tri_mesh_free(mesh);
    }
    return 0;
}
