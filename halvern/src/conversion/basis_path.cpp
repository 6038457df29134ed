/*
 * Keeps one stored path for the whole process and resolves it into the caller's buffer on each
 * request. An empty stored name counts as none, so setting "" brings the default under HOME back.
 */
#include "conversion/basis_path.h"

#include "halvern.h"
#include "runtime/diag.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
char kp_bi6_basis_functions_fname[basis_path_size];
} // namespace

int32_t set_kp_bi6_basis_functions_fname(const char* fname)
{
    const size_t length = fname ? std::strlen(fname) : 0;
    if (!fname || length > basis_path_size - 1)
    {
        print_warning(
            "set_kp_bi6_basis_functions_fname(): length of fname=%d is too long; must be at most %d "
            "characters\n",
            int(length), basis_path_size - 1);
        return 1;
    }
    std::memcpy(kp_bi6_basis_functions_fname, fname, length + 1);
    return 0;
}

const char* get_kp_bi6_basis_functions_fname(char (&buf)[basis_path_size])
{
    if (kp_bi6_basis_functions_fname[0] != 0)
    {
        std::memcpy(buf, kp_bi6_basis_functions_fname, basis_path_size);
        return buf;
    }
    const char* home = std::getenv("HOME");
    if (!home)
    {
        print_warning("get_kp_bi6_basis_functions_fname(): HOME is not set\n");
        return nullptr;
    }
    // The suffix /halvern3d/quad_bi6.dat has 23 characters and the NUL makes 24, so a HOME of 1000
    // characters just fits the 1024 bytes and one of 1001 is refused instead of cut short.
    if (std::strlen(home) + 24 > size_t(basis_path_size))
    {
        print_warning("get_kp_bi6_basis_functions_fname(): HOME string is too long!\n");
        return nullptr;
    }
    std::snprintf(buf, basis_path_size, "%s/halvern3d/quad_bi6.dat", home);
    return buf;
}
