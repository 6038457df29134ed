#pragma once
// Reading and writing of 3DM archives: primitive values, nested chunks with
// their lengths and CRCs, and the sections and tables of a model file.
//
// Reading never trusts the file: every value read must lie inside the
// innermost open chunk, every count is checked against the bytes left in
// it, and a chunk is always left at its recorded end.
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_Base.h"
#include "platform/opennurbs/ON_Crc.h"

class ON_Object;
class ON_3dmObjectAttributes;
class ON_3dmProperties;
class ON_3dmSettings;
class ON_Layer;
class ON_Font;
class ON_DimStyle;
class ON_Group;
struct ON_3dmRawRecord;

class ON_BinaryArchive {
public:
  explicit ON_BinaryArchive(ON::archive_mode mode);
  virtual ~ON_BinaryArchive();
  ON_BinaryArchive(const ON_BinaryArchive&) = delete;
  ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

  // The device: bytes at the current position of the underlying storage.
  virtual uint64_t CurrentPosition() const = 0;
  virtual bool SeekFromCurrentPosition(int64_t offset) = 0;
  virtual bool SeekFromStart(uint64_t offset) = 0;
  virtual bool AtEnd() const = 0;
  virtual size_t Read(size_t count, void* buffer) = 0;
  virtual size_t Write(size_t count, const void* buffer) = 0;
  virtual bool Flush() = 0;
  // Writing: the size of the archive so far, bytes still held for open
  // chunks included.
  uint64_t WrittenSize() const { return m_flushed + m_out.size(); }
  // Total bytes of a readable device (used to bound top-level chunks).
  virtual uint64_t DeviceSize() const = 0;

  ON::archive_mode Mode() const { return m_mode; }
  bool ReadMode() const { return m_mode == ON::read3dm || m_mode == ON::archive_mode::read; }
  bool WriteMode() const { return !ReadMode(); }

  // 3DM version of the archive (1-5, 50) and the library version of its writer.
  int Archive3dmVersion() const { return m_3dm_version; }
  unsigned ArchiveOpenNURBSVersion() const { return m_opennurbs_version; }
  void SetArchive3dmVersion(int version) { m_3dm_version = version; }
  void SetArchiveOpenNURBSVersion(unsigned version) { m_opennurbs_version = version; }
  // Bytes of a chunk length in this archive: 8 from version 50 on.
  size_t SizeofChunkLength() const { return m_3dm_version >= 50 ? 8 : 4; }
  // Number of chunks whose stored CRC did not match their bytes.
  int BadCRCCount() const { return m_bad_crc_count; }
  // Reading: the reader leaves the objects it reads as read until they are written (it changes copies
  // only), so that objects keeping their record to write back take no hash of their fields when read.
  void SetObjectsLeftAsRead(bool left) { m_objects_left_as_read = left; }
  bool ObjectsLeftAsRead() const { return m_objects_left_as_read; }
  // Number of known objects whose reading left bytes of their data unread
  // (a layout this library reads only in part).
  int PartialReadCount() const { return m_partial_read_count; }

  // Primitive values (little-endian in the file).
  bool ReadByte(size_t count, void* p);
  bool WriteByte(size_t count, const void* p);
  bool ReadChar(size_t count, char* p) { return ReadByte(count, p); }
  bool ReadChar(size_t count, unsigned char* p) { return ReadByte(count, p); }
  bool ReadChar(char* p) { return ReadByte(1, p); }
  bool ReadChar(unsigned char* p) { return ReadByte(1, p); }
  bool WriteChar(size_t count, const char* p) { return WriteByte(count, p); }
  bool WriteChar(size_t count, const unsigned char* p) { return WriteByte(count, p); }
  bool WriteChar(char c) { return WriteByte(1, &c); }
  bool WriteChar(unsigned char c) { return WriteByte(1, &c); }
  bool ReadBool(bool* b);
  bool WriteBool(bool b);
  bool ReadShort(short* v) { return ReadByte(2, v); }
  bool ReadShort(unsigned short* v) { return ReadByte(2, v); }
  bool ReadShort(size_t count, unsigned short* v) { return ReadByte(2 * count, v); }
  bool WriteShort(short v) { return WriteByte(2, &v); }
  bool WriteShort(unsigned short v) { return WriteByte(2, &v); }
  bool WriteShort(size_t count, const unsigned short* v) { return WriteByte(2 * count, v); }
  bool ReadInt(int* v) { return ReadByte(4, v); }
  bool ReadInt(unsigned* v) { return ReadByte(4, v); }
  bool ReadInt(size_t count, int* v) { return ReadByte(4 * count, v); }
  bool WriteInt(int v) { return WriteByte(4, &v); }
  bool WriteInt(unsigned v) { return WriteByte(4, &v); }
  bool WriteInt(size_t count, const int* v) { return WriteByte(4 * count, v); }
  bool ReadInt64(int64_t* v) { return ReadByte(8, v); }
  bool WriteInt64(int64_t v) { return WriteByte(8, &v); }
  bool ReadDouble(double* v) { return ReadByte(8, v); }
  bool ReadDouble(size_t count, double* v) { return ReadByte(8 * count, v); }
  bool WriteDouble(double v) { return WriteByte(8, &v); }
  bool WriteDouble(size_t count, const double* v) { return WriteByte(8 * count, v); }
  // Sizes and counts stored as 32-bit values, or 64-bit from version 50 on.
  bool ReadBigSize(size_t* v);
  bool WriteBigSize(size_t v);
  bool ReadUuid(ON_UUID& id);
  bool WriteUuid(const ON_UUID& id);
  bool ReadColor(ON_Color& c) { return ReadInt(&c.m_color); }
  bool WriteColor(const ON_Color& c) { return WriteInt(c.m_color); }
  bool ReadPoint(ON_3dPoint& p) { return ReadDouble(3, &p.x); }
  bool WritePoint(const ON_3dPoint& p) { return WriteDouble(3, &p.x); }
  bool ReadVector(ON_3dVector& v) { return ReadDouble(3, &v.x); }
  bool WriteVector(const ON_3dVector& v) { return WriteDouble(3, &v.x); }
  bool ReadInterval(ON_Interval& i) { return ReadDouble(2, i.m_t); }
  bool WriteInterval(const ON_Interval& i) { return WriteDouble(2, i.m_t); }
  bool ReadPlane(ON_Plane& plane);
  bool WritePlane(const ON_Plane& plane);
  bool ReadBoundingBox(ON_BoundingBox& box);
  bool WriteBoundingBox(const ON_BoundingBox& box);
  // Wide strings: a count of UTF-16 code units including a terminating 0,
  // then the units; 0 means empty.
  bool ReadString(ON_wString& s);
  bool WriteString(const ON_wString& s);
  bool WriteString(const wchar_t* s);
  // Narrow strings: a count of bytes including the terminating 0, then the bytes.
  bool ReadString(std::string& s);
  bool WriteString(const std::string& s);
  // Arrays stored as a count followed by the elements.
  bool ReadArray(std::vector<double>& a);
  bool WriteArray(const std::vector<double>& a);
  bool ReadArray(std::vector<int>& a);
  bool WriteArray(const std::vector<int>& a);
  bool ReadArray(std::vector<ON_3dPoint>& a);
  bool WriteArray(const std::vector<ON_3dPoint>& a);

  // Chunks.  A short chunk (type code with the short bit) carries its value
  // in the header and has no body.
  bool BeginRead3dmChunk(unsigned* typecode, int64_t* value);
  bool BeginRead3dmChunk(unsigned expected_typecode, int* major_version, int* minor_version);
  bool EndRead3dmChunk(bool suppress_partial_read_warning = false);
  bool BeginWrite3dmChunk(unsigned typecode, int64_t value);
  bool BeginWrite3dmChunk(unsigned typecode, int major_version, int minor_version);
  bool EndWrite3dmChunk();
  // Reads the header of the next chunk without moving.
  bool PeekAt3dmChunkType(unsigned* typecode, int64_t* value);
  // Reads or writes one chunk with its body unparsed (for keeping data the
  // library does not interpret).
  // The body keeps its CRC, so that writing it back reproduces the chunk.
  bool ReadRawChunk(unsigned* typecode, std::vector<unsigned char>& body);
  bool WriteRawChunk(unsigned typecode, const std::vector<unsigned char>& body);
  // Reads the rest of the open chunk's body as it is (with its CRC); the
  // chunk's CRC is then not checked.
  bool ReadChunkRemainderVerbatim(std::vector<unsigned char>& bytes);
  // Writes bytes read by ReadChunkRemainderVerbatim as the rest of the open
  // chunk: they already end with the chunk's CRC.
  bool WriteChunkRemainderVerbatim(const std::vector<unsigned char>& bytes);
  // Chunk version byte: major in the high, minor in the low four bits.
  bool Read3dmChunkVersion(int* major, int* minor);
  bool Write3dmChunkVersion(int major, int minor);
  // Anonymous chunk: type code ANONYMOUS_CHUNK with a version byte.
  bool BeginRead3dmAnonymousChunk(int* version);
  bool BeginWrite3dmAnonymousChunk(int version);
  // Bytes left in the innermost open chunk (reading).
  uint64_t BytesLeftInChunk() const;
  // True when count elements of size bytes each can still be read.
  bool CanRead(uint64_t count, uint64_t size) const;
  int ChunkDepth() const { return static_cast<int>(m_chunks.size()); }

  // Objects: a class chunk (class id, data, user data, end).
  // ReadObject returns 1 when an object was read, 3 when its class is not
  // known (the object is then kept raw), 0 on failure.
  int ReadObject(ON_Object** object);
  bool WriteObject(const ON_Object& object);
  bool WriteObject(const ON_Object* object) { return object && WriteObject(*object); }
  // User-data chunks of an owner stored outside a class chunk (attributes).
  // Writes a light-table record kept from an archive of the given version
  // with its attributes in this archive's layout (the light itself as
  // kept).  False, with nothing written, when the record does not read.
  bool Write3dmLightRecordInOwnLayout(const ON_3dmRawRecord& record, int source_version);
  bool ReadObjectUserData(ON_Object& owner);
  bool WriteObjectUserData(const ON_Object& owner);

  // Sections and tables of a model file.
  bool Read3dmStartSection(int* version, ON_wString& comment);
  bool Write3dmStartSection(int version, const char* comment);
  bool Read3dmProperties(ON_3dmProperties& properties);
  bool Write3dmProperties(const ON_3dmProperties& properties);
  bool Read3dmSettings(ON_3dmSettings& settings);
  bool Write3dmSettings(const ON_3dmSettings& settings);

  // Begins reading a table: false when the next table has another type
  // (it is then left unread; optional tables of older files are simply absent).
  bool BeginRead3dmTable(unsigned typecode);
  bool EndRead3dmTable(unsigned typecode);
  bool BeginWrite3dmTable(unsigned typecode);
  bool EndWrite3dmTable(unsigned typecode);
  // Reads one record of the open table: 1 read, 0 end of table, -1 failure.
  int Read3dmTableRecord(unsigned record_typecode, ON_Object** object);
  bool Write3dmTableRecord(unsigned record_typecode, const ON_Object& object);

  bool BeginRead3dmBitmapTable();
  bool EndRead3dmBitmapTable();
  bool BeginRead3dmTextureMappingTable();
  bool EndRead3dmTextureMappingTable();
  bool BeginRead3dmMaterialTable();
  bool EndRead3dmMaterialTable();
  bool BeginRead3dmLinetypeTable();
  bool EndRead3dmLinetypeTable();
  bool BeginRead3dmLayerTable();
  bool EndRead3dmLayerTable();
  bool BeginRead3dmGroupTable();
  bool EndRead3dmGroupTable();
  bool BeginRead3dmFontTable();
  bool EndRead3dmFontTable();
  bool BeginRead3dmDimStyleTable();
  bool EndRead3dmDimStyleTable();
  bool BeginRead3dmLightTable();
  bool EndRead3dmLightTable();
  bool BeginRead3dmHatchPatternTable();
  bool EndRead3dmHatchPatternTable();
  bool BeginRead3dmInstanceDefinitionTable();
  bool EndRead3dmInstanceDefinitionTable();
  bool BeginRead3dmObjectTable();
  bool EndRead3dmObjectTable();
  bool BeginRead3dmHistoryRecordTable();
  bool EndRead3dmHistoryRecordTable();

  bool BeginWrite3dmBitmapTable();
  bool EndWrite3dmBitmapTable();
  bool BeginWrite3dmTextureMappingTable();
  bool EndWrite3dmTextureMappingTable();
  bool BeginWrite3dmMaterialTable();
  bool EndWrite3dmMaterialTable();
  bool BeginWrite3dmLinetypeTable();
  bool EndWrite3dmLinetypeTable();
  bool BeginWrite3dmLayerTable();
  bool EndWrite3dmLayerTable();
  bool BeginWrite3dmGroupTable();
  bool EndWrite3dmGroupTable();
  bool BeginWrite3dmFontTable();
  bool EndWrite3dmFontTable();
  bool BeginWrite3dmDimStyleTable();
  bool EndWrite3dmDimStyleTable();
  bool BeginWrite3dmLightTable();
  bool EndWrite3dmLightTable();
  bool BeginWrite3dmHatchPatternTable();
  bool EndWrite3dmHatchPatternTable();
  bool BeginWrite3dmInstanceDefinitionTable();
  bool EndWrite3dmInstanceDefinitionTable();
  bool BeginWrite3dmObjectTable();
  bool EndWrite3dmObjectTable();
  bool BeginWrite3dmHistoryRecordTable();
  bool EndWrite3dmHistoryRecordTable();

  // Layers, fonts, dimension styles: 1 read, 0 end of table, -1 failure.
  int Read3dmLayer(ON_Layer** layer);
  bool Write3dmLayer(const ON_Layer& layer);
  int Read3dmFont(ON_Font** font);
  bool Write3dmFont(const ON_Font& font);
  int Read3dmDimStyle(ON_DimStyle** dimstyle);
  bool Write3dmDimStyle(const ON_DimStyle& dimstyle);
  int Read3dmGroup(ON_Group** group);
  bool Write3dmGroup(const ON_Group& group);

  // Object table records.  Read3dmObject returns 1 when an object was read,
  // 2 when its type is not in object_filter (the record is skipped), 3 when
  // its class is unknown (kept raw), 0 at the end of the table and -1 on a
  // damaged record.  A filter of 0 reads every object.
  int Read3dmObject(ON_Object** object, ON_3dmObjectAttributes* attributes, unsigned object_filter = 0);
  bool Write3dmObject(const ON_Object& object, const ON_3dmObjectAttributes* attributes);

  // User tables after the object table.  BeginRead3dmUserTable and
  // BeginWrite3dmUserTable leave the archive inside the table's content
  // record; the End calls close it and the table.
  bool BeginRead3dmUserTable(ON_UUID& plugin_id, bool* last_saved_as_goo = nullptr, int* archive_3dm_version = nullptr,
                             unsigned* archive_opennurbs_version = nullptr);
  bool EndRead3dmUserTable();
  bool BeginWrite3dmUserTable(const ON_UUID& plugin_id, bool saved_as_goo = false, int archive_3dm_version = 0,
                              unsigned archive_opennurbs_version = 0);
  bool EndWrite3dmUserTable();
  // An anonymous user table: the content of the table's record kept as bytes.
  bool Write3dmAnonymousUserTableRecord(const ON_UUID& plugin_id, int archive_3dm_version,
                                        unsigned archive_opennurbs_version, const std::vector<unsigned char>& goo);
  bool Read3dmAnonymousUserTable(int archive_3dm_version, unsigned archive_opennurbs_version,
                                 std::vector<unsigned char>& goo);

  bool Write3dmEndMark();
  bool Read3dmEndMark(size_t* file_length);

  // Recorded positions for reading objects again (parallel readers).
  uint64_t ArchivePosition() const;

protected:
  // Bytes written since the last top-level chunk ended are held here so that
  // chunk lengths and CRCs can be filled in when a chunk ends.
  bool Flush3dmBuffer();

private:
  // A chunk's CRC covers the bytes written at its own level: the chunks
  // nested in it (headers included) are left out.
  struct Chunk {
    uint32_t typecode = 0;
    uint64_t body_start = 0;  // archive position (read) or buffer offset (write)
    uint64_t body_end = 0;    // read: position just after the body
    int64_t value = 0;
    unsigned crc_size = 0;  // bytes of the CRC ending the body: 0, 2 or 4
    bool opaque = false;    // read: bytes taken unparsed, nested chunks unknown
    bool verbatim = false;  // write: body written as read, CRC included
    uint32_t running_crc = 0;  // write: CRC of the bytes at this level
    std::vector<std::pair<uint64_t, uint64_t>> children;  // read: spans of nested chunks
  };
  bool ReadChunkHeader(uint32_t* typecode, int64_t* value);
  bool WriteChunkHeader(uint32_t typecode, int64_t value);
  // Bytes of the CRC that ends the body of a chunk with this type code.
  unsigned CrcSize(uint32_t typecode) const;
  bool CheckChunkCrc(const Chunk& c);
  // Undoes a record that could not be written completely.
  struct WriteMark {
    size_t depth, buffered;
  };
  WriteMark MarkWrite() const { return {m_chunks.size(), m_out.size()}; }
  bool RollBack(const WriteMark& mark);
  bool WriteUserTableHeader(const ON_UUID& plugin_id, bool saved_as_goo, int archive_3dm_version,
                            unsigned archive_opennurbs_version);
  uint64_t ReadLimit() const;

  ON::archive_mode m_mode;
  int m_3dm_version = 0;
  unsigned m_opennurbs_version = 0;
  int m_bad_crc_count = 0;
  int m_partial_read_count = 0;
  bool m_objects_left_as_read = false;
  std::vector<Chunk> m_chunks;
  std::vector<unsigned char> m_out;  // pending bytes of open chunks (writing)
  uint64_t m_flushed = 0;           // bytes handed to the device (writing)
  mutable uint64_t m_device_size = UINT64_MAX;
};
