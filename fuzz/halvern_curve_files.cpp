// links: halvern_static
// Curved-edge files from random bytes: the first byte picks the form (a
// binary cedge stream, a cedgevv file, an edge array file, the data of a
// plane curve on a surface with its mesh), the rest is the file; FUNCTION segments name their callbacks, curves on surfaces carry
// their surface blocks (nested curves, offsets and meshes included).  What
// is read is written back and read again, and the second write must give
// the same bytes as the first (as the third for streams holding meshes).
// The readers and writers must never crash, read outside a block, allocate
// for counts the file cannot hold, or leak.
#include "curves/cedge.h"
#include "curves/cedge_files.h"
#include "curves/cedge_stream.h"
#include "curves/planar_curve_on_surface.h"
#include "halvern.h"
#include "runtime/alloc.h"
#include "runtime/byte_stream.h"

#include "written_bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string stream_bytes(const cedge* c)
{
    return written_bytes([&](FILE* f) { return cedge_write(c, f); });
}

// The cedge that a stream holds.
cedge* read_back(const std::string& bytes)
{
    FILE* f = std::tmpfile();
    if (!f)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    cedge* c = cedge_read(f);
    std::fclose(f);
    return c;
}

void stream_round_trip(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    cedge* c = cedge_read(f);
    std::fclose(f);
    if (!c)
        return;
    const std::string first = stream_bytes(c);
    cedge* copy = cedge_copy(c);
    cedge_free(c);
    cedge* again = read_back(first);
    if (!again)
        __builtin_trap();
    // Meshes inside surface blocks are put in order when read (faces
    // sorted, quads matched to their triangles): from the second write on
    // such a stream must not change.
    if (const std::string second = stream_bytes(again); second != first)
    {
        cedge* third = read_back(second);
        if (!third || stream_bytes(third) != second)
            __builtin_trap();
        cedge_free(third);
    }
    // A copy writes the same stream, except that the meshes it clones inside
    // surface blocks carry no name: then its own stream must read back as it is.
    if (copy)
        if (const std::string copied = stream_bytes(copy); copied != first)
        {
            cedge* back = read_back(copied);
            if (!back || stream_bytes(back) != copied)
                __builtin_trap();
            cedge_free(back);
        }
    cedge_free(again);
    cedge_free(copy);
}

void cedgevv_round_trip(const std::string& path, const std::string& out)
{
    cedge*** vv = cedgevv_read_file(path.c_str());
    if (!vv)
        return;
    if (cedgevv_write_file(vv, out.c_str()) != 0)
        __builtin_trap();
    cedge** flat = cedgevv_flatten(vv);
    cedgev_free(flat);
    cedgevv_free(vv);
    const std::string first = file_bytes(out);
    cedge*** again = cedgevv_read_file(out.c_str());
    if (!again || cedgevv_write_file(again, out.c_str()) != 0 || file_bytes(out) != first)
        __builtin_trap();
    cedgevv_free(again);
}

void edge_array_round_trip(const std::string& path, const std::string& out)
{
    edge_network* net = edge_array_read_file(path.c_str());
    if (!net)
        return;
    if (edge_array_write_file(net, out.c_str(), 1) != 0)
        __builtin_trap();
    edge_network_free(net);
    const std::string first = file_bytes(out);
    edge_network* again = edge_array_read_file(out.c_str());
    if (!again || edge_array_write_file(again, out.c_str(), 1) != 0 || file_bytes(out) != first)
        __builtin_trap();
    edge_network_free(again);
}

std::string plane_data_bytes(const planar_curve_on_surface_data* d)
{
    return written_bytes(
        [&](FILE* f)
        {
            byte_sink out(f);
            return planar_curve_on_surface_data_write(out, d) == 0 && out.ok() ? 0 : -1;
        });
}

// The record after its byte count, then its mesh; a failed read keeps no mesh.
planar_curve_on_surface_data* plane_data_read(const void* bytes, size_t size)
{
    byte_source in(bytes, size);
    int32_t count;
    if (!in.i32(&count) || count != int32_t(sizeof(planar_curve_on_surface_data)))
        return nullptr;
    auto d = static_cast<planar_curve_on_surface_data*>(lib_calloc(1, sizeof(planar_curve_on_surface_data)));
    if (!d)
        return nullptr;
    if (planar_curve_on_surface_data_read(in, d, count, 0) != 0)
    {
        if (d->mesh)
            __builtin_trap();
        lib_free(d);
        return nullptr;
    }
    return d;
}

void plane_data_round_trip(const uint8_t* data, size_t size)
{
    planar_curve_on_surface_data* d = plane_data_read(data, size);
    if (!d)
        return;
    const std::string first = plane_data_bytes(d);
    planar_curve_on_surface_data_free(planar_curve_on_surface_data_copy(d));
    planar_curve_on_surface_data_free(d);
    planar_curve_on_surface_data* again = plane_data_read(first.data(), first.size());
    if (!again)
        __builtin_trap();
    // The mesh is put in order when read: from the second write on the
    // bytes must not change.
    if (const std::string second = plane_data_bytes(again); second != first)
    {
        planar_curve_on_surface_data* third = plane_data_read(second.data(), second.size());
        if (!third || plane_data_bytes(third) != second)
            __builtin_trap();
        planar_curve_on_surface_data_free(third);
    }
    planar_curve_on_surface_data_free(again);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/fuzz_curve_files_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    if (size < 1)
        return 0;
    const std::string path = folder + "/in", out = folder + "/out";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (data[0] % 4 == 3)
    {
        plane_data_round_trip(data + 1, size - 1);
        return 0;
    }
    switch (data[0] % 4)
    {
    case 0:
        stream_round_trip(path);
        break;
    case 1:
        cedgevv_round_trip(path, out);
        break;
    default:
        edge_array_round_trip(path, out);
    }
    return 0;
}
