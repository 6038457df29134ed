// links: halvern_static
// Parameter and text files of random bytes: the whole-file line reader, the
// line count and the parameter table with lookups of integers, doubles and
// points by names taken from the file's own words.
#include "runtime/hvec.h"
#include "runtime/paramfile.h"
#include "runtime/textfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// One scratch file per process, rewritten for every input.
const std::string& scratch_path()
{
    static const std::string path = "/tmp/fuzz_halvern_paramfile_" + std::to_string(getpid()) + ".txt";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = scratch_path().c_str();
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    for (const int keep_newlines : {0, 1})
        shvecv_free(read_file_halvern3d1(path, keep_newlines));
    countlines(path, 0);
    countlines(path, 1);

    char** table = read_paramfile(path);
    for (uint64_t i = 0; i < shvec_size(table); ++i)
    {
        // The first word of each line, as a name to look up.
        char name[64];
        if (std::sscanf(table[i], "%63s", name) != 1)
            continue;
        int iv = 0;
        double dv = 0, pv[3] = {0, 0, 0};
        read_iparam_from_paramfile(table, name, &iv);
        read_param_from_paramfile(table, name, &dv);
        char* dot = std::strrchr(name, '.');
        if (dot)
            *dot = 0;
        read_point3_from_paramfile(table, name, pv);
    }
    shvecv_free(table);
    return 0;
}
