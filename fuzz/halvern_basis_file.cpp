// links: halvern_static
// Basis files of the extraordinary-vertex patches from random bytes, read
// from disk and from memory; every row of every valence the table holds is
// read back.  Inputs that start with a small valence count and the right
// block headers reach deep into the reader.
#include "conversion/basis_file.h"
#include "runtime/hvec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
const std::string& scratch_path()
{
    static const std::string path = "/tmp/fuzz_halvern_basis_file_" + std::to_string(getpid()) + ".dat";
    return path;
}

double sum_rows(double*** table)
{
    double sum = 0;
    for (int32_t v = 0; v <= bi6_basis_max_valence + 1; ++v)
    {
        double* const* rows = bi6_basis_rows(table, v);
        for (int32_t r = 0; rows && r < 6 * v + 1; ++r)
            for (uint64_t a = 0; a < hvec_size(rows[r]); ++a)
                sum += rows[r][a];
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = scratch_path().c_str();
    if (FILE* f = std::fopen(path, "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        double*** table = read_quad_bi6_extraordinary_patches_basis_funcs(path);
        volatile double sink = sum_rows(table);
        (void)sink;
        bi6_basis_table_free(table);
    }
    double*** table = read_bi6_basis_table(data, size, "fuzz");
    volatile double sink = sum_rows(table);
    (void)sink;
    bi6_basis_table_free(table);
    return 0;
}
