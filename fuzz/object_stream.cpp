// links: qor_lib
// The object stream reader on outside bytes (clipboard data, undo records, object-state blobs in 3DM
// files, command-processor messages): whole streams of objects, styles and planes, state blobs and
// style-list blobs.  The bytes are read as a stream and, compressed, as the content of one, so that
// mutations reach the chunks directly too.  What a stream gives is written again and read back.
#include "database/ObjectStateBlobs.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "objects/PointObject.h"
#include "runtime/Thread.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace
{
void RoundTrip(const std::list<CRefPtr<GeomObjectBase>>& objects)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    for (const CRefPtr<GeomObjectBase>& object : objects)
        writer.WriteObject(object, false, true, false, nullptr);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);
    Unserializer reader(bytes.data(), bytes.size(), ObjectStream::c_SmallPageSize);
    std::list<CRefPtr<GeomObjectBase>> again;
    reader.ReadObjects(again, true, nullptr, nullptr);
}
} // namespace

namespace
{
void ReadStream(const std::uint8_t* data, std::size_t size)
{
    try
    {
        Unserializer reader(data, size, ObjectStream::c_SmallPageSize);
        std::list<CRefPtr<GeomObjectBase>> objects;
        std::vector<CRefPtr<ObjectStyle>> styles;
        BaseParamPlane<double> plane;
        reader.ReadObjects(objects, false, &styles, &plane);
        RoundTrip(objects);
    }
    catch (const serialize_error&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadStream(data, size);
    Serializer wrapper(ObjectStream::c_SmallPageSize);
    wrapper.WriteBytes(data, size);
    std::vector<uint8_t> wrapped;
    wrapper.GetCompressedData(wrapped);
    ReadStream(wrapped.data(), wrapped.size());
    // As a thread at the end of its work: the kernel's per-thread forms let go of the geometry read.
    ClearTlsData();

    const std::vector<uint8_t> blob(data, data + size);
    CRefPtr<PointObject> point = CreatePointObject({0, 0, 0});
    UnserializeVersionedObjectState(point, blob, true);
    std::vector<CRefPtr<ObjectStyle>> styles;
    UnserializeObjectStyles(styles, blob);
    return 0;
}
