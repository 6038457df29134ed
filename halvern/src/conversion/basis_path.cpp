#include "conversion/basis_path.h"

#include "halvern.h"
#include "runtime/diag.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int path_size = 1024;
char kp_bi6_basis_functions_fname[path_size];
} // namespace

int32_t set_kp_bi6_basis_functions_fname(const char* fname)
{
    const size_t length = fname ? std::strlen(fname) : 0;
    if (!fname || length > path_size - 1)
    {
        print_warning(
            "set_kp_bi6_basis_functions_fname(): length of fname=%d is too long; must be at most %d "
            "characters\n",
            int(length), path_size - 1);
        return 1;
    }
    std::memcpy(kp_bi6_basis_functions_fname, fname, length + 1);
    return 0;
}

const char* get_kp_bi6_basis_functions_fname()
{
    if (kp_bi6_basis_functions_fname[0] != 0)
        return kp_bi6_basis_functions_fname;
    const char* home = std::getenv("HOME");
    if (!home)
        return nullptr;
    if (std::strlen(home) + 24 > size_t(path_size))
    {
        print_warning("get_kp_bi6_basis_functions_fname(): HOME string is too long!\n");
        return nullptr;
    }
    std::snprintf(kp_bi6_basis_functions_fname, path_size, "%s/halvern3d/quad_bi6.dat", home);
    return kp_bi6_basis_functions_fname;
}
