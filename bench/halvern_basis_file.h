// The basis file of the extraordinary-vertex patches that the build
// writes beside the bench folder, named for the library.
#pragma once

#include "halvern.h"

#include <filesystem>
#include <string>

inline bool use_build_basis_file()
{
    const std::string path =
        (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "halvern.dat").string();
    return std::filesystem::exists(path) && set_kp_bi6_basis_functions_fname(path.c_str()) == 0;
}
