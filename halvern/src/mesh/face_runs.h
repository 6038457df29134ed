// Faces found by their corners among the faces with the same first vertex.
#pragma once

#include "halvern.h"
#include "mesh/face_order.h"
#include "mesh/tri_mesh.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstdint>

// The triangles of quads looked up among the faces with the same first
// vertex, the few that canonical order puts side by side, instead of by
// binary search over all faces.  Where that run holds the triangle more
// than once, or the faces are not in canonical order, the binary search
// answers, so that every lookup gives what tri_mesh_find_face gives.
class face_runs
{
public:
    // False when memory runs out.
    bool build(const tri_mesh* mesh)
    {
        mesh_ = mesh;
        const auto ordered = [&](int32_t f)
        {
            const auto* t = reinterpret_cast<const uint32_t*>(mesh->faces[f]);
            if (t[1] < t[0] || t[2] < t[0])
                return false;
            const auto* s = f > 0 ? reinterpret_cast<const uint32_t*>(mesh->faces[f - 1]) : nullptr;
            return !s || s[0] < t[0] || (s[0] == t[0] && (s[1] < t[1] || (s[1] == t[1] && s[2] <= t[2])));
        };
        canonical_ = true;
        for (int32_t f = 0; f < mesh->numf && canonical_; ++f)
            canonical_ = ordered(f);
        if (!canonical_)
            return true;
        if (!start_.resize(size_t(mesh->numv) + 1))
            return false;
        std::fill(start_.begin(), start_.end(), 0);
        for (int32_t f = 0; f < mesh->numf; ++f)
            ++start_[size_t(mesh->faces[f][0]) + 1];
        for (size_t v = 1; v < start_.size(); ++v)
            start_[v] += start_[v - 1];
        return true;
    }
    int32_t operator()(int32_t a, int32_t b, int32_t c) const
    {
        if (!canonical_)
            return tri_mesh_find_face(mesh_, a, b, c);
        // rotate_canonical of three, inlined for the one or two lookups per quad.
        const int32_t in[3] = {a, b, c};
        int first = uint32_t(b) < uint32_t(a) ? 1 : 0;
        if (uint32_t(c) < uint32_t(in[first]))
            first = 2;
        const int32_t key[3] = {in[first], in[(first + 1) % 3], in[(first + 2) % 3]};
        if (key[0] < 0 || key[0] >= mesh_->numv)
            return -1;
        int32_t found = -1;
        for (int32_t f = start_[size_t(key[0])]; f < start_[size_t(key[0]) + 1]; ++f)
            if (mesh_->faces[f][1] == key[1] && mesh_->faces[f][2] == key[2])
            {
                if (found >= 0)
                    return tri_mesh_find_face(mesh_, a, b, c);
                found = f;
            }
        return found;
    }

private:
    const tri_mesh* mesh_ = nullptr;
    bool canonical_ = false;
    lib_array<int32_t> start_;
};
