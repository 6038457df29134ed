#pragma once

// The object stream: the system's binary container of document objects, their state, styles and the
// construction plane, used for the clipboard, undo records, object-state blobs and the command-processor
// link.  A stream is a header and one zlib stream whose content (the raw stream) is a run of typed,
// length-prefixed chunks that may nest.  Serializer writes it page by page, compressing whenever no chunk
// is open; Unserializer reads it forward, one decompressed page at a time, and never trusts a size or
// count taken from the bytes.  Values are little-endian memory images.  An instance is used by one thread
// at a time.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"
#include "script/RefCounted.h"

#include <QByteArray>
#include <QUuid>

#include <boost/scoped_array.hpp>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the object stream stores memory images");

class BRep;
class ConstructionLine;
class Curve;
class GeomObjectBase;
class IwBrep;
class IwBSplineCurve;
class IwCurve;
class ObjectStyle;
class PointObject;
struct SelectionInfo;

// Thrown for every malformed stream and every misuse of a writer or reader.
class serialize_error : public std::exception
{
public:
    const char* what() const noexcept override { return "malformed object stream"; }
};

enum ObjectStreamChunk : uint16_t
{
    ObjectStreamChunk_Curve = 1,
    ObjectStreamChunk_BRep = 2,
    ObjectStreamChunk_PointObject = 3,
    ObjectStreamChunk_ConstructionLine = 4,
    ObjectStreamChunk_Annotation = 5,
    ObjectStreamChunk_ObjectState = 20,
    ObjectStreamChunk_VersionedObjectState = 21,
    ObjectStreamChunk_CommandProcessorData = 22,
    ObjectStreamChunk_ObjectStyle = 23,
    ObjectStreamChunk_DimStyle = 24,
    ObjectStreamChunk_TextStyle = 25,
    ObjectStreamChunk_AnnotationKind = 26,
    ObjectStreamChunk_ConstructionPlane = 30,
};

namespace ObjectStream
{
constexpr uint32_t c_SmallMagic = 0x49D5921A;
constexpr uint32_t c_LargeMagic = 0x49D5921B;
constexpr uint32_t c_Version = 1;
constexpr uint64_t c_SmallHeaderSize = 16;
constexpr uint64_t c_LargeHeaderSize = 32;
constexpr uint64_t c_LargeEntrySize = 16;
// Sizes above this need the large header.
constexpr uint64_t c_SmallSizeLimit = 0xFFFFFFBF;
// Bodies of this length and more keep their length in the header's table.
constexpr uint64_t c_LargeChunkThreshold = 0xFFFFFFC0;
constexpr uint16_t c_LargeChunkBit = 0x8000;
constexpr uint64_t c_ChunkHeaderSize = 6;
// Page sizes of the clipboard, undo and command-processor streams, and of the per-thread instances.
constexpr uint64_t c_PageSize = 200000;
constexpr uint64_t c_SmallPageSize = 20000;
} // namespace ObjectStream

struct SerializationPage
{
    std::unique_ptr<uint8_t[]> data;
    uint64_t used = 0;
    uint64_t size = 0;
};

struct ChunkHeader
{
    uint16_t type = 0;
    uint64_t length = 0;
    // The raw offset just after the body.
    uint64_t end = 0;
};

class Serializer
{
public:
    struct ChunkData
    {
        uint16_t type = 0;
        // The raw page and the offset in it where the chunk's type word starts.
        size_t page = 0;
        uint64_t offset = 0;
        uint64_t bodyStart = 0;
    };

    // windowBits and memLevel as zlib takes them: the compressed form is a
    // zlib stream any inflater reads, whatever window it was made with.
    explicit Serializer(uint64_t pageSize, int windowBits = 15, int memLevel = 8);
    ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    void Init();

    void WriteBytes(const void* data, uint64_t n);
    template <class T> void WriteValue(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        WriteBytes(&value, sizeof(T));
    }
    void Write(const std::wstring& text);
    void Write(const std::vector<uint8_t>& bytes);
    void Write(const std::vector<BasePoint2D<double>>& points);
    void WriteId(const QUuid& id);
    void WritePoint(const BasePoint3D<double>& point);

    ChunkData BeginChunk(uint16_t type);
    void EndChunk(ChunkData& chunk);
    void LockCompression();
    void UnlockCompression();
    void FinishWriting();

    uint64_t GetHeaderSize() const;
    void FillHeader(void* buffer) const;
    uint64_t GetCompressedDataBufferSize() const;
    // Header and compressed part of a finished stream into a buffer of GetCompressedDataBufferSize() bytes.
    void GetCompressedData(uint8_t* buffer) const;
    // These finish the stream when needed; they give nothing (null, 0, empty) for an empty compressed part.
    void GetCompressedData(boost::scoped_array<uint8_t>& out, uint64_t& size);
    void GetCompressedData(std::vector<uint8_t>& out);
    // A clipboard block of the platform (left unfilled when access is refused).
    void GetCompressedData(std::unique_ptr<QByteArray>& out);

    uint64_t GetRawTotal() const { return m_RawTotal; }
    uint64_t GetCompressedTotal() const { return m_CompressedTotal; }
    uint64_t GetPageSize() const { return m_PageSize; }
    bool IsFinished() const { return m_Finished; }

    // Only the command-processor message writer sets it: B-rep chunks then carry command-processor data
    // when the process is a command processor.
    void SetCommandProcessorData(bool on) { m_CommandProcessorData = on; }
    bool GetCommandProcessorData() const { return m_CommandProcessorData; }
    // Output scrambling with a one-byte value; off unless switched on, and nothing in the system does.
    void SetScramble(bool on, uint8_t value);
    // The body length from which a chunk is written as large; lowered only to exercise that path.
    void SetLargeChunkThreshold(uint64_t threshold) { m_LargeChunkThreshold = threshold; }
    const std::map<uint64_t, uint64_t>& GetLargeChunks() const { return m_LargeChunks; }

    // The compressed pages of a finished stream, for copying it page by page after its header.
    const std::vector<SerializationPage>& GetCompressedPages() const { return m_CompressedPages; }
    // The raw pages, for reading back what an open chunk holds (kernel record validation).
    const std::vector<SerializationPage>& GetRawPages() const { return m_RawPages; }
    size_t GetCurrentPageIndex() const { return m_Current; }

    // Object chunks.  noState leaves out the state chunks; styleMap (may be null) renumbers style indices.
    void WriteObject(GeomObjectBase* object, bool noState, bool withMeshes, bool validate,
                     std::vector<uint32_t>* styleMap);
    void WriteCurve(Curve* curve, bool noState, std::vector<uint32_t>* styleMap);
    void WriteBRep(BRep* brep, bool noState, bool withMeshes, bool validate, std::vector<uint32_t>* styleMap);
    void WritePointObject(PointObject* point, bool noState, std::vector<uint32_t>* styleMap);
    void WriteConstructionLine(ConstructionLine* line);
    void WriteObjectState(GeomObjectBase* object, std::vector<uint32_t>* styleMap);
    void WriteVersionedObjectState(const GeomObjectBase* object, bool includeSubObjects,
                                   std::vector<uint32_t>* styleMap);
    void WriteSelectionInfo(GeomObjectBase* object);
    void WriteIPCData(BRep* brep);
    void WriteObjectStyle(ObjectStyle* style);
    void WriteConstructionPlane(const BaseParamPlane<double>& plane);
    // Kernel records; with validate the B-rep record is read back from the raw pages and its topology
    // checked before the call returns.
    void WriteIwCurve(IwBSplineCurve* curve);
    void WriteIwBrep(IwBrep* brep, bool validate);

private:
    void NextPage();
    void ResetPages();
    void Compress();
    void Deflate(const uint8_t* data, uint64_t size, int flush);
    void AddCompressedPage();
    void ResetCompressedPages();
    void Patch(size_t page, uint64_t offset, const void* bytes, uint64_t n);

    uint64_t m_PageSize;
    std::vector<SerializationPage> m_RawPages;
    size_t m_Current = 0;
    uint64_t m_RawTotal = 0;
    std::vector<SerializationPage> m_CompressedPages;
    uint64_t m_CompressedTotal = 0;
    uint64_t m_CompressionLock = 0;
    z_stream m_Deflate{};
    bool m_Finished = false;
    bool m_CommandProcessorData = false;
    std::map<uint64_t, uint64_t> m_LargeChunks;
    bool m_Scramble = false;
    uint8_t m_ScrambleByte = 0;
    uint64_t m_LargeChunkThreshold = ObjectStream::c_LargeChunkThreshold;
};

class Unserializer
{
public:
    // Without data: usable after Init.
    explicit Unserializer(uint64_t pageSize);
    Unserializer(const uint8_t* data, uint64_t length, uint64_t pageSize);
    ~Unserializer();
    Unserializer(const Unserializer&) = delete;
    Unserializer& operator=(const Unserializer&) = delete;

    // Parses the header; the caller keeps the buffer alive and unchanged while reading.
    void Init(const uint8_t* data, uint64_t length);

    // A null destination skips the bytes.
    void ReadBytes(void* destination, uint64_t n);
    template <class T> T ReadValue()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        ReadBytes(&value, sizeof(T));
        return value;
    }
    void Read(std::wstring& text);
    void Read(std::vector<uint8_t>& bytes);
    void Read(std::vector<BasePoint2D<double>>& points);
    QUuid ReadId();
    BasePoint3D<double> ReadPoint();
    bool ReadFlag() { return ReadValue<uint8_t>() != 0; }

    void ReadChunkHeader(ChunkHeader& header);
    bool IsChunkFinished(const ChunkHeader& header) const;
    void FinishChunk(const ChunkHeader& header);
    void SkipChunk(const ChunkHeader& header);

    uint64_t GetPosition() const { return m_Position; }
    uint64_t GetRawSize() const { return m_RawSize; }
    bool AtEnd() const { return m_Position == m_RawSize; }
    // Throws unless count items of itemSize bytes fit in what is left of the chunk (of the raw stream
    // without a chunk); gives the count back.
    uint64_t CheckCount(uint64_t count, uint64_t itemSize, const ChunkHeader* chunk = nullptr) const;

    // Object chunks.  Objects come back new, or reused when a live object of the kind with the stored id
    // is outside the database; either way not in the database.
    void ReadObjects(std::list<CRefPtr<GeomObjectBase>>& objects, bool noUpdate,
                     std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane);
    bool ReadObject(const ChunkHeader& header, CRefPtr<GeomObjectBase>& object, bool noUpdate);
    void ReadCurve(const ChunkHeader& header, CRefPtr<Curve>& curve);
    void ReadBRep(const ChunkHeader& header, CRefPtr<BRep>& brep, bool noUpdate);
    void ReadPointObject(const ChunkHeader& header, CRefPtr<PointObject>& point);
    void ReadConstructionLine(const ChunkHeader& header, CRefPtr<ConstructionLine>& line);
    void ReadObjectState(const ChunkHeader& header, GeomObjectBase* object);
    void ReadVersionedObjectState(const ChunkHeader& header, GeomObjectBase* object, bool includeSubObjects);
    void ReadObjectStateSubChunksSkipOthers(const ChunkHeader& header, GeomObjectBase* object);
    void ReadSelectionInfo(GeomObjectBase* object);
    void ReadIPCData(const ChunkHeader& header, BRep* brep);
    void ReadObjectStyle(const ChunkHeader& header, CRefPtr<ObjectStyle>& style);
    void ReadConstructionPlane(const ChunkHeader& header, BaseParamPlane<double>& plane);
    // Kernel records; the caller owns what comes back.  A curve is always a B-spline curve; a B-rep is
    // null when the kernel cannot build its topology.
    IwCurve* ReadIwCurve();
    IwBrep* ReadIwBrep();

private:
    void Decompress();

    const uint8_t* m_Input = nullptr;
    uint64_t m_CompressedSize = 0;
    uint64_t m_CompressedConsumed = 0;
    uint64_t m_RawSize = 0;
    uint64_t m_Position = 0;
    z_stream m_Inflate{};
    bool m_Initialised = false;
    bool m_StreamEnded = false;
    uint64_t m_PageSize;
    std::unique_ptr<uint8_t[]> m_Page;
    uint64_t m_Filled = 0;
    uint64_t m_ReadOffset = 0;
    std::map<uint64_t, uint64_t> m_LargeChunks;
};

// The calling thread's small instances (page size 20000), made on first use and kept until the thread
// ends; callers Init them before each use.
Serializer& GetSmallPageSer();
Unserializer& GetSmallPageUnser();
