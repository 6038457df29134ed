// Chunks, CRCs and the bounds every read from a file is checked against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/opennurbs/opennurbs.h"

namespace {

// The tests below damage bytes by offset, so the order and sizes here are part of their contract.
// With version 50 a chunk header is 12 bytes (type code 4, length 8): the integer lies at 12, the
// short chunk at 16, the nested header at 28 and the double at 40. With versions 1 and 4 the
// header is 8 bytes, which puts the integer at 8.
std::vector<unsigned char> writeChunks(int version) {
  ON_WriteMemoryArchive w;
  w.SetArchive3dmVersion(version);
  EXPECT_TRUE(w.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0)));
  EXPECT_TRUE(w.WriteInt(7));
  // A short chunk carries its value where others carry their length and has no body, so it gets no
  // EndWrite3dmChunk. Reading does need an EndRead3dmChunk for it.
  EXPECT_TRUE(w.BeginWrite3dmChunk(ON_Tcode::OBJECT_RECORD_TYPE, int64_t(42)));  // short
  EXPECT_TRUE(w.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_DATA, int64_t(0)));
  EXPECT_TRUE(w.WriteDouble(2.5));
  EXPECT_TRUE(w.EndWrite3dmChunk());
  EXPECT_TRUE(w.WriteString(ON_wString(L"after")));
  EXPECT_TRUE(w.EndWrite3dmChunk());
  return w.Bytes();
}

}  // namespace

TEST(ThreeDmArchive, NestedChunksReadBackInBothLengthSizes) {
  // Version 4 stores chunk lengths in 4 bytes and version 50 in 8, so the same calls give
  // different offsets and have to read back alike.
  for (int version : {4, 50}) {
    SCOPED_TRACE(version);
    auto bytes = writeChunks(version);
    ON_ReadOnlyMemoryFile r(bytes.data(), bytes.size());
    r.SetArchive3dmVersion(version);
    unsigned t = 0;
    int64_t v = 0;
    int i = 0;
    double d = 0;
    ON_wString s;
    ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
    EXPECT_EQ(t, ON_Tcode::ANONYMOUS_CHUNK);
    EXPECT_TRUE(r.ReadInt(&i));
    ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(r.EndRead3dmChunk());
    ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
    EXPECT_TRUE(r.ReadDouble(&d));
    // The string still follows in the parent, so there are bytes left to read: it is the nested
    // chunk's end that refuses. The refused read must also leave d alone, since 2.5 is checked
    // further down.
    EXPECT_FALSE(r.ReadDouble(&d)) << "reads stop at the end of the chunk";
    EXPECT_TRUE(r.EndRead3dmChunk());
    EXPECT_TRUE(r.ReadString(s));
    EXPECT_TRUE(r.EndRead3dmChunk());
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, L"after");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.BadCRCCount(), 0);
    ON_SizeCalculatorArchive size;
    size.SetArchive3dmVersion(version);
    size.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0));
    // Type code, length field and this payload add up to bytes.size(). The 4 bytes that remain in
    // the total below are the CRC that EndWrite3dmChunk appends.
    size.WriteByte(bytes.size() - 4 - size.SizeofChunkLength(), bytes.data());
    size.EndWrite3dmChunk();
    EXPECT_EQ(size.Size(), bytes.size() + 4) << "a CRC chunk adds its CRC";
  }
}

TEST(ThreeDmArchive, CrcCoversTheChunksOwnBytesOnly) {
  auto bytes = writeChunks(50);
  // A byte of the nested chunk's double: only that chunk's CRC fails.
  auto damaged = bytes;
  // Outer header 12, integer 4, short chunk 12, nested header 12: the double starts at byte 40.
  const size_t doubleAt = 12 + 4 + 12 + 12;
  damaged[doubleAt] ^= 0x40;
  ON_ReadOnlyMemoryFile r(damaged.data(), damaged.size());
  r.SetArchive3dmVersion(50);
  unsigned t = 0;
  int64_t v = 0;
  int i = 0;
  ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
  ASSERT_TRUE(r.ReadInt(&i));
  ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
  // Closes the short chunk, so that the next chunk opened is the one with the double.
  r.EndRead3dmChunk();
  ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
  EXPECT_EQ(t, ON_Tcode::OPENNURBS_CLASS_DATA);
  // The double was not read, yet the damage has to be counted: closing a chunk checks its unread
  // bytes as well.
  r.EndRead3dmChunk();
  EXPECT_EQ(r.BadCRCCount(), 1);
  r.EndRead3dmChunk();
  EXPECT_EQ(r.BadCRCCount(), 1) << "the parent's CRC leaves nested chunks out";
  // A byte of the parent's own data fails the parent.
  damaged = bytes;
  // Byte 12 is the first one after the outer header, the low byte of the integer 7.
  damaged[12] ^= 1;
  ON_ReadOnlyMemoryFile p(damaged.data(), damaged.size());
  p.SetArchive3dmVersion(50);
  ASSERT_TRUE(p.BeginRead3dmChunk(&t, &v));
  p.EndRead3dmChunk();
  EXPECT_EQ(p.BadCRCCount(), 1);
}

// The expected values are those of the CRC-16 with polynomial 0x1021, start value 0 and no bit
// reflection. The first argument of ON_CRC16 is the CRC so far, which lets a caller carry it from
// one block to the next.
TEST(ThreeDmArchive, Crc16OfKnownInputs) {
  const struct {
    const char* text;
    uint16_t crc;
  } cases[] = {{"", 0x0000}, {"A", 0x58E5}, {"123456789", 0x31C3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t n = std::strlen(c.text);
    EXPECT_EQ(ON_CRC16(0, n, c.text), c.crc);
    // Piece by piece gives the same value, and the bytes followed by their
    // CRC, high byte first, leave nothing.
    EXPECT_EQ(ON_CRC16(ON_CRC16(0, n / 2, c.text), n - n / 2, c.text + n / 2), c.crc);
    // For "123456789" these are 0x31, 0xC3. Running a CRC of this kind over its own value gives 0
    // only in this byte order, so the check also fixes how the CRC is stored.
    const unsigned char stored[2] = {static_cast<unsigned char>(c.crc >> 8), static_cast<unsigned char>(c.crc)};
    EXPECT_EQ(ON_CRC16(ON_CRC16(0, n, c.text), 2, stored), 0);
  }
}

TEST(ThreeDmArchive, FirstArchivesEndCrcChunksWithA16BitCrc) {
  // A chunk of a first-version archive as such a file holds it: type code
  // with the CRC bit, length, body, CRC-16 high byte first.
  const unsigned char body[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint16_t crc = ON_CRC16(0, sizeof body, body);
  std::vector<unsigned char> chunk(8);
  // The stored length counts the CRC: 8 body bytes and 2 CRC bytes give 10, and the whole chunk
  // takes 18 bytes with its header.
  const uint32_t typecode = ON_Tcode::ANONYMOUS_CHUNK, length = sizeof body + 2;
  ASSERT_NE(typecode & ON_Tcode::CRC, 0u);
  std::memcpy(chunk.data(), &typecode, 4);
  std::memcpy(chunk.data() + 4, &length, 4);
  chunk.insert(chunk.end(), body, body + sizeof body);
  chunk.push_back(static_cast<unsigned char>(crc >> 8));
  chunk.push_back(static_cast<unsigned char>(crc & 0xFF));
  // No damage, then the first body byte (8), the last body byte (15) and the low byte of the CRC
  // itself (17).
  for (int damagedByte : {-1, 8, 8 + 7, 8 + 9}) {
    SCOPED_TRACE(damagedByte);
    auto bytes = chunk;
    if (damagedByte >= 0) bytes[static_cast<size_t>(damagedByte)] ^= 0x10;
    ON_ReadOnlyMemoryFile r(bytes.data(), bytes.size());
    r.SetArchive3dmVersion(1);
    unsigned t = 0;
    int64_t v = 0;
    unsigned char got[8] = {};
    ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
    EXPECT_EQ(r.BytesLeftInChunk(), length);
    EXPECT_TRUE(r.ReadByte(sizeof got, got));
    // A wrong CRC does not make the call fail; it shows only in BadCRCCount. The call also steps
    // over the two CRC bytes that were not read, which is why the archive is then at its end.
    EXPECT_TRUE(r.EndRead3dmChunk());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.BadCRCCount(), damagedByte < 0 ? 0 : 1);
  }
  // Chunks written in that version carry the same CRC and read back clean.
  auto written = writeChunks(1);
  EXPECT_EQ(written.size() + 2 * 2, writeChunks(4).size()) << "two CRC chunks, two bytes less each";
  for (bool damage : {false, true}) {
    auto bytes = written;
    if (damage) bytes[8] ^= 1;  // the anonymous chunk's own integer
    ON_ReadOnlyMemoryFile r(bytes.data(), bytes.size());
    r.SetArchive3dmVersion(1);
    unsigned t = 0;
    int64_t v = 0;
    int i = 0;
    double d = 0;
    ON_wString s;
    ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
    EXPECT_TRUE(r.ReadInt(&i));
    // The first pass opens the short chunk, where there is nothing to read, and the second the
    // chunk with the double.
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(r.BeginRead3dmChunk(&t, &v));
      EXPECT_TRUE(k == 0 || r.ReadDouble(&d));
      EXPECT_TRUE(r.EndRead3dmChunk());
    }
    EXPECT_TRUE(r.ReadString(s));
    EXPECT_TRUE(r.EndRead3dmChunk());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, L"after");
    EXPECT_EQ(r.BadCRCCount(), damage ? 1 : 0);
  }
}

TEST(ThreeDmArchive, LengthsAndCountsFromTheFileAreBounded) {
  // A chunk claiming more bytes than the file holds is refused in place.
  ON_WriteMemoryArchive w;
  w.SetArchive3dmVersion(4);
  // Written as bare integers, not through BeginWrite3dmChunk, so that the length can lie: 1000 is
  // claimed where 4 bytes follow.
  w.WriteInt(static_cast<int>(ON_Tcode::ANONYMOUS_CHUNK));
  w.WriteInt(1000);
  w.WriteInt(0x7FFFFFFF);  // a count far beyond the bytes there
  auto bytes = w.Bytes();
  ON_ReadOnlyMemoryFile r(bytes.data(), bytes.size());
  r.SetArchive3dmVersion(4);
  unsigned t = 0;
  int64_t v = 0;
  EXPECT_FALSE(r.BeginRead3dmChunk(&t, &v));
  EXPECT_EQ(r.CurrentPosition(), 0u);
  std::vector<double> doubles;
  // Offset 8 is past the type code and length, at the count. Taken at its word, 0x7FFFFFFF doubles
  // would need about 16 GiB, so the count must be held against the bytes left before memory is
  // reserved.
  ASSERT_TRUE(r.SeekFromStart(8));
  EXPECT_FALSE(r.ReadArray(doubles));
  EXPECT_TRUE(doubles.empty());
  ASSERT_TRUE(r.SeekFromStart(8));
  ON_wString s;
  EXPECT_FALSE(r.ReadString(s));
  // Negative lengths.
  unsigned char negative[8] = {0, 0, 0, 0x40, 0xFF, 0xFF, 0xFF, 0xFF};
  // Version 4 lengths take 4 bytes, so these 8 bytes are a complete header and the refusal is due
  // to the length, which is -1 as a signed number.
  ON_ReadOnlyMemoryFile n(negative, sizeof negative);
  n.SetArchive3dmVersion(4);
  EXPECT_FALSE(n.BeginRead3dmChunk(&t, &v));
}

// A refused seek leaves the position as it was. From position 4, -5 would land at -1 and 7 at 11,
// both outside the 10 bytes. INT64_MAX plus 4 overflows and INT64_MIN has no positive counterpart,
// so the bounds have to be tested without forming either. Position 10, just past the last byte, is
// allowed.
TEST(ThreeDmArchive, MemoryFileSeeksStayInsideTheBlock) {
  const unsigned char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ON_ReadOnlyMemoryFile f(data, sizeof data);
  EXPECT_FALSE(f.SeekFromCurrentPosition(-1));
  EXPECT_EQ(f.CurrentPosition(), 0u);
  EXPECT_TRUE(f.SeekFromCurrentPosition(4));
  EXPECT_FALSE(f.SeekFromCurrentPosition(-5));
  EXPECT_FALSE(f.SeekFromCurrentPosition(7));
  EXPECT_FALSE(f.SeekFromCurrentPosition(INT64_MIN));
  EXPECT_FALSE(f.SeekFromCurrentPosition(INT64_MAX));
  EXPECT_EQ(f.CurrentPosition(), 4u);
  EXPECT_TRUE(f.SeekFromCurrentPosition(-4));
  EXPECT_FALSE(f.SeekFromStart(11));
  EXPECT_TRUE(f.SeekFromStart(10));
  EXPECT_TRUE(f.AtEnd());
  unsigned char out[4];
  EXPECT_EQ(f.Read(4, out), 0u);
  f.SeekFromStart(8);
  // Two bytes remain at position 8, so the read is cut short and returns 2, not an error; out then
  // starts with 9 and 10.
  EXPECT_EQ(f.Read(4, out), 2u);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(f.Write(1, out), 0u);
  EXPECT_TRUE(f.Flush());
}

TEST(ThreeDmArchive, ModelFromEveryPrefixOfAFileFailsCleanly) {
  ONX_Model m;
  auto* l = new ON_Layer();
  l->SetLayerName(L"Default");
  m.m_layer_table.emplace_back(l);
  ONX_Model_Object mo;
  mo.m_object.reset(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)));
  m.m_object_table.push_back(std::move(mo));
  ON_WriteMemoryArchive out;
  ASSERT_TRUE(m.Write(out, 50));
  const auto& bytes = out.Bytes();
  // Steps of 7 share no factor with 4- or 8-byte fields, so the cuts fall at varying places within
  // them. The result of Read is not checked: what counts is that it returns and yields no more
  // than the one object written.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    ON_ReadOnlyMemoryFile in(bytes.data(), n);
    ONX_Model copy;
    copy.Read(in);
    EXPECT_LE(copy.m_object_table.size(), 1u);
  }
  ON_ReadOnlyMemoryFile whole(bytes.data(), bytes.size());
  ONX_Model copy;
  ASSERT_TRUE(copy.Read(whole));
  ASSERT_EQ(copy.m_object_table.size(), 1u);
  EXPECT_NE(ON_LineCurve::Cast(copy.m_object_table[0].m_object.get()), nullptr);
}

// A layer record whose tail after the parent id does not read as this
// class writes it still gives the layer, and writes it back as it was.
TEST(ThreeDmArchive, LayerWithAnUnknownTailIsStillRead) {
  ONX_Model m;
  auto* l = new ON_Layer();
  l->SetLayerName(L"Odd tail");
  l->m_layer_id = ON_UuidFromString("11111111-2222-3333-4444-555555555555");
  m.m_layer_table.emplace_back(l);
  ON_WriteMemoryArchive out;
  ASSERT_TRUE(m.Write(out, 5));
  auto bytes = out.Bytes();
  // The rendering-attributes chunk (anonymous, 16 bytes) gets another type
  // code; its header is outside the record's CRC.
  const unsigned char header[8] = {0x00, 0x80, 0x00, 0x40, 16, 0, 0, 0};
  auto at = std::search(bytes.begin(), bytes.end(), header, header + 8);
  ASSERT_NE(at, bytes.end());
  // Turns the type code 0x40008000, stored low byte first, into 0x40008001 and keeps the length,
  // so the chunk can still be stepped over.
  at[0] = 0x01;
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  ONX_Model back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back.m_crc_error_count, 0);
  ASSERT_EQ(back.m_layer_table.size(), 1u);
  EXPECT_EQ(back.m_layer_table[0]->Name(), L"Odd tail");
  EXPECT_EQ(back.m_layer_table[0]->m_layer_id, l->m_layer_id);
  ON_WriteMemoryArchive again;
  ASSERT_TRUE(back.Write(again, 5));
  // The window runs from 64 bytes before the altered header to its end: 8 header bytes and 16 of
  // content make the 24. It must turn up in the new file with the changed type code in it.
  EXPECT_TRUE(std::search(again.Bytes().begin(), again.Bytes().end(), bytes.begin() + (at - bytes.begin()) - 64,
                          bytes.begin() + (at - bytes.begin()) + 24) != again.Bytes().end())
      << "the record is written back as read";
}

TEST(ThreeDmArchive, LaterVersionsAreRefusedWithTheVersionError) {
  ON_WriteMemoryArchive out;
  ONX_Model().Write(out, 50);
  auto bytes = out.Bytes();
  // The version is text, right-aligned in 8 characters from byte 24. An empty model is enough, as
  // the version alone must cause the refusal, and the number is still reported so that a caller
  // can name it.
  std::memcpy(bytes.data() + 24, "      60", 8);
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  ONX_Model m;
  EXPECT_FALSE(m.Read(in));
  EXPECT_TRUE(m.VersionError());
  EXPECT_EQ(m.m_3dm_file_version, 60);
}

// Read3dmObject returns 1 for an object read, 2 for one the filter passes over and 0 at the end of
// the table. The objects are curve, point, curve, so a filter for points gives 2, 1, 2.
TEST(ThreeDmArchive, ObjectFilterSkipsOtherTypes) {
  ONX_Model m;
  for (int i = 0; i < 3; ++i) {
    ONX_Model_Object mo;
    if (i == 1) {
      mo.m_object.reset(new ON_Point(ON_3dPoint(i, 0, 0)));
    } else {
      mo.m_object.reset(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(i, 1, 0)));
    }
    m.m_object_table.push_back(std::move(mo));
  }
  ON_WriteMemoryArchive out;
  ASSERT_TRUE(m.Write(out, 5));
  const auto& bytes = out.Bytes();
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  int version = 0;
  ON_wString comment;
  ON_3dmProperties properties;
  ON_3dmSettings settings;
  ASSERT_TRUE(in.Read3dmStartSection(&version, comment));
  ASSERT_TRUE(in.Read3dmProperties(properties));
  ASSERT_TRUE(in.Read3dmSettings(settings));
  // Skip the tables before the objects.
  unsigned t = 0;
  int64_t v = 0;
  // Peeking does not move the position, so the loop stops in front of the object table and leaves
  // it for BeginRead3dmObjectTable to open. Beginning and ending a chunk without reading skips its
  // content.
  while (in.PeekAt3dmChunkType(&t, &v) && t != ON_Tcode::OBJECT_TABLE) {
    ASSERT_TRUE(in.BeginRead3dmChunk(&t, &v));
    ASSERT_TRUE(in.EndRead3dmChunk());
  }
  ASSERT_TRUE(in.BeginRead3dmObjectTable());
  std::vector<int> results;
  std::vector<uint64_t> positions;
  for (;;) {
    // Taken before each read, so positions[k] is where object k starts. The read that returns 0
    // adds one more at the end.
    positions.push_back(in.CurrentPosition());
    ON_Object* o = nullptr;
    ON_3dmObjectAttributes a;
    int rc = in.Read3dmObject(&o, &a, ON::point_object);
    if (rc == 0) break;
    results.push_back(rc);
    EXPECT_EQ(o != nullptr, rc == 1);
    if (o) {
      EXPECT_NE(ON_Point::Cast(o), nullptr);
    }
    // An object handed out belongs to the caller. For a record passed over o is still null, and
    // deleting null does nothing.
    delete o;
  }
  EXPECT_EQ(results, (std::vector<int>{2, 1, 2}));
  // Records passed over are not taken for damaged: their nested chunks were never opened.
  EXPECT_EQ(in.BadCRCCount(), 0);
  // A recorded position reads the object again.
  ASSERT_TRUE(in.SeekFromStart(positions[2]));
  ON_Object* o = nullptr;
  // Filter 0 lets the curve through, and null attributes are accepted when the caller has no use
  // for them. This is object 2, whose end point was made from i, hence x = 2.
  EXPECT_EQ(in.Read3dmObject(&o, nullptr, 0), 1);
  ASSERT_NE(ON_LineCurve::Cast(o), nullptr);
  EXPECT_EQ(ON_LineCurve::Cast(o)->m_to.x, 2.0);
  delete o;
}
