#include "curves/cedge_function_registry.h"

#include "curves/helix_curve.h"
#include "curves/planar_curve_on_surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
struct entry
{
    const char* name;
    void* fn;
};

template <class F> void* fn_word(F f)
{
    return reinterpret_cast<void*>(f);
}

// The evaluators of the planar-curve-on-surface family and every callback
// of the projected-curve family belong to the trimming and projection code,
// which is not part of this build: their names are known, their callbacks
// null, so a file naming them is refused.
entry eval_table[] = {
    {"helixf", fn_word(helixf)},
    {"helixfp", fn_word(helixfp)},
    {"helixfpp", fn_word(helixfpp)},
    {"planar_curve_on_surfacef", nullptr},
    {"planar_curve_on_surfacefp", nullptr},
    {"planar_curve_on_surfacefpp", nullptr},
    {"projected_curvef", nullptr},
    {"projected_curvefp", nullptr},
    {"projected_curvefpp", nullptr},
};
entry write_table[] = {
    {"helix_data_write", fn_word(helix_data_write)},
    {"planar_curve_on_surface_data_write", fn_word(planar_curve_on_surface_data_write)},
    {"projected_curve_data_write", nullptr},
};
entry read_table[] = {
    {"helix_data_read", fn_word(helix_data_read)},
    {"planar_curve_on_surface_data_read", fn_word(planar_curve_on_surface_data_read)},
    {"projected_curve_data_read", nullptr},
};
entry free_table[] = {
    {"helix_data_free", fn_word(helix_data_free)},
    {"planar_curve_on_surface_data_free", fn_word(planar_curve_on_surface_data_free)},
    {"projected_curve_data_free", nullptr},
};
entry copy_table[] = {
    {"helix_data_copy", fn_word(helix_data_copy)},
    {"planar_curve_on_surface_data_copy", fn_word(planar_curve_on_surface_data_copy)},
    {"projected_curve_data_copy", nullptr},
};

struct table
{
    entry* entries;
    int32_t count;
    const char* strings;
    const char* list;
};

template <size_t N> constexpr table make(entry (&e)[N], const char* strings, const char* list)
{
    return {e, int32_t(N), strings, list};
}

const table tables[] = {
    make(eval_table, "cedge_function_strings", "cedge_function_list"),
    make(write_table, "cedge_function_write_strings", "cedge_function_write_list"),
    make(read_table, "cedge_function_read_strings", "cedge_function_read_list"),
    make(free_table, "cedge_function_free_strings", "cedge_function_free_list"),
    make(copy_table, "cedge_function_copy_strings", "cedge_function_copy_list"),
};

std::once_flag sorted;

const table* table_of(cedge_function_table t)
{
    return t >= FN_TABLE_EVAL && t <= FN_TABLE_COPY ? &tables[t] : nullptr;
}
} // namespace

void cedge_function_registry_init()
{
    std::call_once(sorted,
                   []
                   {
                       for (const table& t : tables)
                           std::sort(t.entries, t.entries + t.count, [](const entry& a, const entry& b)
                                     { return std::strcmp(a.name, b.name) < 0; });
                   });
}

void* cedge_function_lookup(cedge_function_table t, const char* name)
{
    const table* tab = table_of(t);
    if (!tab || !name)
        return nullptr;
    cedge_function_registry_init();
    const entry* end = tab->entries + tab->count;
    const entry* at = std::lower_bound(static_cast<const entry*>(tab->entries), end, name, [](const entry& e, const char* key)
                                       { return std::strcmp(e.name, key) < 0; });
    return at != end && std::strcmp(at->name, name) == 0 ? at->fn : nullptr;
}

const char* cedge_function_name(cedge_function_table t, const void* fn)
{
    const table* tab = table_of(t);
    if (!tab || !fn)
        return nullptr;
    cedge_function_registry_init();
    for (int32_t i = 0; i < tab->count; ++i)
        if (tab->entries[i].fn == fn)
            return tab->entries[i].name;
    return nullptr;
}

const char* cedge_function_strings_name(cedge_function_table t)
{
    const table* tab = table_of(t);
    return tab ? tab->strings : "";
}

const char* cedge_function_list_name(cedge_function_table t)
{
    const table* tab = table_of(t);
    return tab ? tab->list : "";
}
