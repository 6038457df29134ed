#include "conversion/basis_file.h"

#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int weights_per_row = 49;
constexpr uint64_t row_bytes = weights_per_row * 8;

int32_t le32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

double le64(const unsigned char* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
} // namespace

uint64_t bi6_basis_file_length(int32_t n)
{
    uint64_t length = 8;
    for (int32_t v = 3; v <= n; ++v)
        if (v != 4)
            length += 4 + uint64_t(6 * v + 1) * row_bytes;
    return length;
}

void bi6_basis_table_free(double*** table)
{
    hvecvv_free(table);
}

double* const* bi6_basis_rows(double*** table, int32_t v)
{
    if (!table || v < 3 || v == 4 || uint64_t(v - 3) >= hvec_size(table))
        return nullptr;
    double** rows = table[v - 3];
    return rows && hvec_size(rows) == uint64_t(6 * v + 1) ? rows : nullptr;
}

double*** read_bi6_basis_table(const unsigned char* bytes, uint64_t size, const char* name)
{
    if (size < 8)
    {
        print_warning("read_quad_bi6_extraordinary_patches_basis_funcs(): file %s ends early\n", name);
        return nullptr;
    }
    const int32_t n = le32(bytes);
    if (n < 2)
        return nullptr;
    if (n > bi6_basis_max_valence)
    {
        print_warning("read_quad_bi6_extraordinary_patches_basis_funcs(): file %s claims valences up to %d, "
                      "more than %d\n",
                      name, n, bi6_basis_max_valence);
        return nullptr;
    }
    auto table = static_cast<double***>(hvec_new(uint64_t(n - 2), sizeof(double**)));
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < n - 2; ++i)
        table[i] = nullptr;
    uint64_t at = 8;
    for (int32_t v = 3; v <= n; ++v)
    {
        if (v == 4)
            continue;
        if (size - at < 4)
        {
            print_warning("read_quad_bi6_extraordinary_patches_basis_funcs(): file %s ends early\n", name);
            bi6_basis_table_free(table);
            return nullptr;
        }
        const int32_t check = le32(bytes + at);
        at += 4;
        if (check != v)
        {
            print_warning("error reading %s, %d is incorrect valence\n", name, check);
            bi6_basis_table_free(table);
            return nullptr;
        }
        const uint64_t rows = uint64_t(6 * v + 1);
        if ((size - at) / row_bytes < rows)
        {
            print_warning("read_quad_bi6_extraordinary_patches_basis_funcs(): file %s ends early\n", name);
            bi6_basis_table_free(table);
            return nullptr;
        }
        auto block = static_cast<double**>(hvec_new(rows, sizeof(double*)));
        if (!block)
        {
            bi6_basis_table_free(table);
            return nullptr;
        }
        for (uint64_t r = 0; r < rows; ++r)
            block[r] = nullptr;
        table[v - 3] = block;
        for (uint64_t r = 0; r < rows; ++r)
        {
            auto row = static_cast<double*>(hvec_new(weights_per_row, sizeof(double)));
            if (!row)
            {
                bi6_basis_table_free(table);
                return nullptr;
            }
            for (int w = 0; w < weights_per_row; ++w)
                row[w] = le64(bytes + at + uint64_t(w) * 8);
            at += row_bytes;
            block[r] = row;
        }
    }
    return table;
}

double*** read_quad_bi6_extraordinary_patches_basis_funcs(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
    {
        print_warning("read_quad_bi6_extraordinary_patches_basis_funcs(): couldn't open file %s\n",
                      path ? path : "(null)");
        return nullptr;
    }
    // The bytes the header's valence needs, but never more than the file holds.
    unsigned char header[8];
    const size_t got = std::fread(header, 1, sizeof header, file);
    const int32_t n = got == sizeof header ? le32(header) : 0;
    uint64_t wanted = got;
    if (n >= 2 && n <= bi6_basis_max_valence)
    {
        const long end = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
        wanted = std::min(bi6_basis_file_length(n), end > 0 ? uint64_t(end) : uint64_t(got));
        if (std::fseek(file, long(got), SEEK_SET) != 0)
            wanted = got;
    }
    lib_array<unsigned char> bytes;
    double*** table = nullptr;
    if (bytes.resize(size_t(std::max<uint64_t>(wanted, got))))
    {
        if (got > 0)
            std::memcpy(bytes.data(), header, got);
        const size_t rest = wanted > got ? std::fread(bytes.data() + got, 1, size_t(wanted - got), file) : 0;
        table = read_bi6_basis_table(bytes.data(), got + rest, path);
    }
    std::fclose(file);
    return table;
}
