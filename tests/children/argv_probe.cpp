// A child for tests of program starts: writes the arguments it was given (after its own name), each
// followed by a zero byte, to the file named by QOR_ARGV_PROBE_OUT, through a rename so that a reader
// never sees half of it.  Exits with the number of arguments.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("QOR_ARGV_PROBE_OUT");
    if (!out)
        return 255;
    const std::string partial = std::string(out) + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 255;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, file);
    if (std::fclose(file) != 0 || std::rename(partial.c_str(), out) != 0)
        return 255;
    return argc - 1;
}
