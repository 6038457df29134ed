#include "runtime/paramfile.h"

#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/textfile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace
{
// Names are compared on their first 499 characters.
constexpr size_t max_word = 499;
// Longer names are refused.
constexpr size_t max_name = 500;

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first word of a line: its start, and its length up to max_word.
const char* first_word(const char* line, size_t* length)
{
    while (*line && is_blank(*line))
        ++line;
    size_t n = 0;
    while (line[n] && !is_blank(line[n]) && n < max_word)
        ++n;
    *length = n;
    return line;
}

// Matches a literal at the start of text, where a blank of the literal
// stands for any amount of white space (also none), as in a scanf format.
// Returns the text after the match, or null.
const char* match_literal(const char* text, const char* literal)
{
    for (; *literal; ++literal)
    {
        if (is_blank(*literal))
        {
            while (is_blank(*text))
                ++text;
        }
        else if (*text++ != *literal)
            return nullptr;
    }
    return text;
}

// The line whose first word is the key's, matched as "key = " with the
// value following; null when there is none.
// Keys are names of at most max_name characters, with ".x" and the like
// appended for points.
const char* find_value(char** table, const char* key)
{
    char probe_text[max_name + 8];
    const int n = std::snprintf(probe_text, sizeof probe_text, "%s = ", key);
    if (n < 0 || size_t(n) >= sizeof probe_text)
        return nullptr;
    probe_text[n - 3] = 0; // the bare key for the search
    const char* probe = probe_text;
    auto found = static_cast<char**>(
        std::bsearch(&probe, table, shvec_size(table), sizeof(char*), paramfile_line_compare));
    if (!found)
        return nullptr;
    probe_text[n - 3] = ' ';
    return match_literal(*found, probe_text);
}

bool parse_int(const char* text, int* value)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

bool parse_double(const char* text, double* value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text)
        return false;
    *value = v;
    return true;
}
// One lookup of a scalar parameter on behalf of the named caller.
template <class T>
int read_scalar(char** table, const char* name, T* value, bool (*parse)(const char*, T*), const char* caller)
{
    if (!table)
        return 0;
    if (std::strlen(name) > max_name)
        return -1;
    if (!parse(find_value(table, name), value))
    {
        print_warning("%s couldn't read param %s\n", caller, name);
        return -1;
    }
    return 0;
}
} // namespace

int paramfile_line_compare(const void* a, const void* b)
{
    size_t na = 0;
    size_t nb = 0;
    const char* wa = first_word(*static_cast<const char* const*>(a), &na);
    const char* wb = first_word(*static_cast<const char* const*>(b), &nb);
    const int c = std::memcmp(wa, wb, na < nb ? na : nb);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

char** read_paramfile(const char* path)
{
    char** lines = read_file_halvern3d1(path, 0);
    if (!lines || shvec_size(lines) == 0)
    {
        shvecv_free(lines);
        return nullptr;
    }
    std::qsort(lines, shvec_size(lines), sizeof(char*), paramfile_line_compare);
    return lines;
}

int read_iparam_from_paramfile(char** table, const char* name, int* value)
{
    return read_scalar(table, name, value, parse_int, "read_iparam_from_paramfile");
}

int read_param_from_paramfile(char** table, const char* name, double* value)
{
    return read_scalar(table, name, value, parse_double, "read_param_from_paramfile");
}

int read_point3_from_paramfile(char** table, const char* name, double* point)
{
    if (!table)
        return 0;
    if (std::strlen(name) > max_name)
        return -1;
    static const char axes[3] = {'x', 'y', 'z'};
    for (int i = 0; i < 3; ++i)
    {
        char key[max_name + 3];
        std::snprintf(key, sizeof key, "%s.%c", name, axes[i]);
        if (!parse_double(find_value(table, key), &point[i]))
        {
            print_warning("read_point3_from_paramfile couldn't read %c field of %s\n", axes[i], name);
            return -1;
        }
    }
    return 0;
}
