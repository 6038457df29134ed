// User data: records of registered classes come back with their payload;
// records of classes this program does not know are kept and written back.
#include <gtest/gtest.h>

#include <memory>

#include "platform/opennurbs/opennurbs.h"

namespace {

// Serves both as the registered class id and as m_userdata_uuid, so GetUserData with this one
// value finds the record whether it comes back as CountUserData or as an unknown record.
const char kClassId[] = "0C4A8B52-3D1E-4F7A-9E26-5B8D1C0F7A31";

class CountUserData : public ON_UserData {
public:
  static ON_Object* Create() { return new CountUserData(); }
  // Stands for the registration: the tests make the class known by filling this pointer and
  // unknown by resetting it. It is shared state, so a test that fills it ends by resetting it.
  static std::unique_ptr<ON_ClassId> s_class;
  CountUserData() {
    m_userdata_uuid = ON_UuidFromString(kClassId);
    m_application_uuid = ON_UuidFromString("8F79873E-9D01-41B4-9BDE-608A79E25421");
  }
  // While the class is not registered this falls back to the id of the base class, so the returned
  // pointer is not null.
  const ON_ClassId* ClassId() const override { return s_class ? s_class.get() : &m_ON_UserData_class_id; }
  ON_Object* DuplicateObject() const override { return new CountUserData(*this); }
  bool Archive() const override { return true; }
  // Stores the byte count as an int, then the bytes: the payload {1, 2, 3, 250} becomes the count
  // 4 followed by four bytes. Read relies on this order.
  bool Write(ON_BinaryArchive& a) const override { return a.WriteInt(static_cast<unsigned>(m_bytes.size())) && a.WriteChar(m_bytes.size(), m_bytes.data()); }
  bool Read(ON_BinaryArchive& a) override {
    unsigned count = 0;
    // The count comes from the file, so the archive must confirm that it still holds that many
    // bytes before the vector is resized; otherwise a damaged count could ask for up to 4 GB.
    if (!a.ReadInt(&count) || !a.CanRead(count, 1)) return false;
    m_bytes.resize(count);
    return a.ReadChar(m_bytes.size(), m_bytes.data());
  }
  std::vector<unsigned char> m_bytes;
};
std::unique_ptr<ON_ClassId> CountUserData::s_class;

void registerClass() {
  CountUserData::s_class = std::make_unique<ON_ClassId>("CountUserData", "ON_UserData", CountUserData::Create, kClassId);
}

ONX_Model modelWithUserData(const std::vector<unsigned char>& payload) {
  ONX_Model m;
  ONX_Model_Object mo;
  auto* point = new ON_Point(ON_3dPoint(1, 2, 3));
  auto* ud = new CountUserData();
  ud->m_bytes = payload;
  EXPECT_TRUE(point->AttachUserData(ud));
  auto* attributeData = new CountUserData();
  // A payload of its own, so that a reader mixing up the records of the object and of its
  // attributes would be noticed.
  attributeData->m_bytes = {9};
  EXPECT_TRUE(mo.m_attributes.AttachUserData(attributeData));
  // An object without an id would get a fresh one when read.
  mo.m_attributes.m_uuid = ON_UuidFromString("5C1B3F0E-2D6A-4E8B-9F71-0A3C5D7E9B24");
  mo.m_object.reset(point);
  m.m_object_table.push_back(std::move(mo));
  return m;
}

std::vector<unsigned char> write(const ONX_Model& m, int version) {
  ON_WriteMemoryArchive out;
  EXPECT_TRUE(m.Write(out, version));
  return out.Bytes();
}

bool read(const std::vector<unsigned char>& bytes, ONX_Model& m) {
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  return m.Read(in);
}

}  // namespace

TEST(ThreeDmUserData, RegisteredRecordsComeBackOnObjectsAndAttributes) {
  registerClass();
  const std::vector<unsigned char> payload{1, 2, 3, 250};
  // Versions below 50 have 4-byte chunk lengths and version 50 has 8-byte ones, as
  // writtenDataChunk counts them, so both forms are read back.
  for (int version : {4, 5, 50}) {
    SCOPED_TRACE(version);
    ONX_Model m;
    ASSERT_TRUE(read(write(modelWithUserData(payload), version), m));
    EXPECT_EQ(m.m_crc_error_count, 0);
    ASSERT_EQ(m.m_object_table.size(), 1u);
    auto* ud = dynamic_cast<CountUserData*>(m.m_object_table[0].m_object->GetUserData(ON_UuidFromString(kClassId)));
    ASSERT_NE(ud, nullptr);
    EXPECT_EQ(ud->m_bytes, payload);
    EXPECT_EQ(ud->m_application_uuid, ON_UuidFromString("8F79873E-9D01-41B4-9BDE-608A79E25421"));
    auto* ad = dynamic_cast<CountUserData*>(m.m_object_table[0].m_attributes.GetUserData(ON_UuidFromString(kClassId)));
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->m_bytes, std::vector<unsigned char>{9});
  }
  CountUserData::s_class.reset();
}

TEST(ThreeDmUserData, UnknownRecordsAreKeptForTheNextSave) {
  registerClass();
  const auto bytes = write(modelWithUserData({7, 7, 7}), 50);
  CountUserData::s_class.reset();  // now a class this program does not know
  ONX_Model unknown;
  ASSERT_TRUE(read(bytes, unknown));
  auto* kept = ON_UnknownUserData::Cast(unknown.m_object_table[0].m_object->GetUserData(ON_UuidFromString(kClassId)));
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->m_goo.empty());
  const auto again = write(unknown, 50);
  // Byte equality holds the unknown record to an unchanged payload, id and position. It also
  // depends on the fixed object id set in modelWithUserData, since a fresh id on reading would
  // change the bytes.
  EXPECT_TRUE(again == bytes);
  // Registering again shows that a record that passed through as unknown can still be decoded by
  // its class.
  registerClass();
  ONX_Model known;
  ASSERT_TRUE(read(again, known));
  auto* ud = dynamic_cast<CountUserData*>(known.m_object_table[0].m_object->GetUserData(ON_UuidFromString(kClassId)));
  ASSERT_NE(ud, nullptr);
  EXPECT_EQ(ud->m_bytes, (std::vector<unsigned char>{7, 7, 7}));
  CountUserData::s_class.reset();
}

TEST(ThreeDmUserData, AnonymousUserTablesRoundTrip) {
  ONX_Model m;
  ONX_Model_UserData table;
  table.m_uuid = ON_UuidFromString("C2AAF98D-E6D6-4F65-B2A5-2C657F2F6C7C");
  table.m_goo = {3, 0, 0, 0, 42};
  table.m_usertable_3dm_version = 50;
  m.m_userdata_table.push_back(table);
  const auto bytes = write(m, 50);
  ONX_Model back;
  ASSERT_TRUE(read(bytes, back));
  ASSERT_EQ(back.m_userdata_table.size(), 1u);
  EXPECT_EQ(back.m_userdata_table[0].m_uuid, table.m_uuid);
  EXPECT_EQ(back.m_userdata_table[0].m_goo, table.m_goo);
  EXPECT_EQ(back.m_crc_error_count, 0);
}

TEST(ThreeDmUserData, UserTablesAreReadWhereTheyWereWritten) {
  const ON_UUID id = ON_UuidFromString("0F997D5A-000D-4CAA-819A-8117C8138A8A");
  for (int version : {4, 50}) {
    SCOPED_TRACE(version);
    ON_WriteMemoryArchive out;
    ASSERT_TRUE(out.Write3dmStartSection(version, "user tables"));
    ASSERT_TRUE(out.BeginWrite3dmUserTable(id, false, 0, 0));
    ASSERT_TRUE(out.WriteInt(1) && out.WriteDouble(2.5));
    ASSERT_TRUE(out.EndWrite3dmUserTable());
    ASSERT_TRUE(out.Write3dmEndMark());
    const auto& bytes = out.Bytes();
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    int v = 0;
    ON_wString comment;
    ASSERT_TRUE(in.Read3dmStartSection(&v, comment));
    ON_UUID read;
    ASSERT_TRUE(in.BeginRead3dmUserTable(read));
    EXPECT_EQ(read, id);
    int i = 0;
    double d = 0;
    EXPECT_TRUE(in.ReadInt(&i) && in.ReadDouble(&d));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 2.5);
    // The table holds 4 bytes of int and 8 of double, so after both reads its 12 bytes are used up
    // and a further read must fail instead of running into the following chunk.
    EXPECT_FALSE(in.ReadInt(&i)) << "the content ends with the table";
    EXPECT_TRUE(in.EndRead3dmUserTable());
    size_t length = 0;
    EXPECT_TRUE(in.Read3dmEndMark(&length));
    // The end mark records the length of the whole file, its own bytes included.
    EXPECT_EQ(length, bytes.size());
    EXPECT_EQ(in.BadCRCCount(), 0);
  }
}
