/*
 * Keeps the tables of the outermost scope behind a thread-local pointer, fills them at the first
 * request and lends them to later ones. Where the scope cannot serve a request, the caller gets
 * tables of its own, and the owned flag tells basis_tables_release which case it has. Lent
 * pointers must not be used after the scope's destructor.
 */
#include "conversion/basis_table_scope.h"

#include "conversion/basis_file.h"
#include "conversion/basis_path.h"
#include "conversion/bezier_basis.h"
#include "runtime/alloc.h"

#include <cstring>
#include <new>

struct basis_table_scope::tables
{
    char path[basis_path_size] = {};
    double*** table = nullptr;
    double*** bezier = nullptr;
};

namespace
{
thread_local basis_table_scope::tables* current = nullptr;

bool read_tables(const char* path, bool bezier, double*** (&table), double*** (&bezier_table))
{
    table = read_quad_bi6_extraordinary_patches_basis_funcs(path);
    bezier_table = table && bezier ? bi6_bezier_basis_table(table) : nullptr;
    if (table && (!bezier || bezier_table))
        return true;
    bi6_basis_table_free(table);
    table = nullptr;
    return false;
}
} // namespace

basis_table_scope::basis_table_scope()
{
    if (current)
        return;
    // Without memory for the scope, every conversion reads its own tables.
    void* block = lib_malloc(sizeof(tables));
    if (block)
        own_ = current = new (block) tables;
}

basis_table_scope::~basis_table_scope()
{
    // Only the scope that set current holds a block, so the end of a nested scope leaves the outer
    // one's tables in place.
    if (!own_)
        return;
    current = nullptr;
    bi6_basis_table_free(own_->table);
    bi6_basis_table_free(own_->bezier);
    own_->~tables();
    lib_free(own_);
}

bool basis_tables_of(const char* path, bool bezier, basis_tables* out)
{
    *out = {};
    const size_t length = std::strlen(path);
    // Only a path the scope can hold is kept; another path is read afresh,
    // as the host may name a new file between two conversions.
    basis_table_scope::tables* s = current && length < basis_path_size ? current : nullptr;
    // The scope stays with the first path it read: tables already lent out would dangle if another
    // path replaced them.
    if (s && s->table && std::strcmp(s->path, path) != 0)
        s = nullptr;
    if (!s)
    {
        out->owned = true;
        return read_tables(path, bezier, out->table, out->bezier);
    }
    if (!s->table && !read_tables(path, false, s->table, s->bezier))
        return false;
    std::memcpy(s->path, path, length + 1);
    // The Bernstein form is made when first asked for; if that fails, the scope still keeps the
    // basis table.
    if (bezier && !s->bezier && !(s->bezier = bi6_bezier_basis_table(s->table)))
        return false;
    out->table = s->table;
    out->bezier = bezier ? s->bezier : nullptr;
    return true;
}

void basis_tables_release(basis_tables* t)
{
    if (t->owned)
    {
        bi6_basis_table_free(t->table);
        bi6_basis_table_free(t->bezier);
    }
    *t = {};
}
