#pragma once

// One stored preference of the view object: its section and key (null: runtime only), its script name
// (null: none), its form and where it lives, with what an assignment that changes it starts besides the
// notice.  The view object reads, writes and assigns every preference through these records.

#include <cstdint>
#include <vector>

struct ViewDisplaySettings;
struct ViewDisplayStores;

// A fixed vocabulary: the name of each value 0 … count − 1.  Unknown names parse to 0, or are refused.
struct ViewNames
{
    const wchar_t* (*name)(int value);
    int count;
    bool refusesUnknown;
};

struct ViewField
{
    enum Kind
    {
        Bool,
        // Finite numbers only.
        Double,
        // Finite and at least 1 degree (a smaller angle makes unbounded meshes).
        MeshAngle,
        // Read from the file only.
        Unsigned,
        // An int of pixels read as an unsigned number; read from the file only.
        Pixels,
        // Above zero; anything else is ignored without notice.
        Float,
        // 0x00RRGGBB, "r,g,b" in the file.
        Color,
        // A colour that always carries 0xFF in bits 24 to 31 once loaded.
        OpaqueColor,
        // An integer clamped to 0 … limit, in the file as in assignments.
        Clamped,
        // A value of `names`.
        Name,
    };
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* script;
    Kind kind;
    void* value;
    const ViewNames* names = nullptr;
    int32_t limit = 0;
    // Called after a change is stored and installed, before the notice.
    void (*changed)() = nullptr;
};

// The display preferences in the order they are read and written.
void AppendDisplayFields(std::vector<ViewField>& fields, const ViewDisplayStores& stores);
