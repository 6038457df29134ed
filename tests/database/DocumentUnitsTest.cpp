#include "DatabaseFixture.h"

#include "objects/PointObject.h"

namespace
{
struct Announcements : PropertyChangeEventReceiver
{
    void OnChanged(const std::wstring& name) override { names.push_back(name); }
    std::vector<std::wstring> names;
};

class DocumentUnitsTest : public DatabaseTest
{
protected:
    DocumentUnitsTest()
    {
        m_Database->GetPropertyChangeEventSource().Connect(&m_Announcements);
        GetDatabaseServices().updatePropertiesPanelUnits = [] { ++s_PanelRefreshes; };
        s_PanelRefreshes = 0;
    }
    ~DocumentUnitsTest() override
    {
        m_Database->GetPropertyChangeEventSource().Disconnect(&m_Announcements, true);
    }

    Announcements m_Announcements;
    static inline int s_PanelRefreshes = 0;
};

TEST_F(DocumentUnitsTest, FeetAndInchesIsAnnouncedOnlyWhenItChanges)
{
    m_Database->SetUnitSystem(UnitSystem_Inches, DistanceDisplay_FeetAndInches);
    EXPECT_TRUE(m_Database->IsFeetAndInchesDisplay());
    m_Announcements.names.clear();

    m_Database->SetUnitSystem(UnitSystem_Feet, DistanceDisplay_FeetAndInches);
    EXPECT_EQ(m_Announcements.names, std::vector<std::wstring>{L"units"});
    m_Database->SetUnitSystem(UnitSystem_Meters, DistanceDisplay_FeetAndInches);
    EXPECT_EQ(m_Announcements.names,
              (std::vector<std::wstring>{L"units", L"units", L"isFeetAndInchesDisplay"}));
    EXPECT_FALSE(m_Database->IsFeetAndInchesDisplay());

    const int refreshes = s_PanelRefreshes;
    m_Database->SetUnitSystem(UnitSystem_Meters, DistanceDisplay_FeetAndInches);
    EXPECT_EQ(s_PanelRefreshes, refreshes);
}

TEST_F(DocumentUnitsTest, UnitChangeFromNoneDoesNotScale)
{
    CRefPtr<PointObject> point = CreatePointObject({10, 0, 0});
    point->SetFlagBits(ObjectFlags::Selected, true);
    m_Database->AddObject(point);
    UnitSystemChange(UnitSystem_None, UnitSystem_Millimeters);
    EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Millimeters);
    EXPECT_EQ(m_Database->GetObjects().front().Get(), point.Get());

    // Millimetres to centimetres with scaling on replaces the point by one at a tenth of the distance.
    UnitSystemChange(UnitSystem_Millimeters, UnitSystem_Centimeters);
    EXPECT_EQ(m_Database->GetUnitSystem(), UnitSystem_Centimeters);
    ASSERT_EQ(m_Database->GetObjectCount(), 1u);
    const auto* scaled = static_cast<const PointObject*>(m_Database->GetObjects().front().Get());
    EXPECT_NE(scaled, point.Get());
    EXPECT_NEAR(scaled->GetPoint().x, 1.0, 1e-12);
    EXPECT_TRUE(scaled->IsSelected());
}

TEST_F(DocumentUnitsTest, SameNotesRaiseNoRevision)
{
    const uint64_t revision = m_Database->GetRevision();
    m_Database->SetNotes(L"");
    EXPECT_EQ(m_Database->GetRevision(), revision);
    m_Database->SetNotes(L"a note");
    EXPECT_EQ(m_Database->GetRevision(), revision + 1);
    m_Database->SetNotes(L"a note");
    EXPECT_EQ(m_Database->GetRevision(), revision + 1);
    EXPECT_EQ(m_Announcements.names, std::vector<std::wstring>{L"notes"});
}

TEST_F(DocumentUnitsTest, FlagSettersAnnounceChangesOnly)
{
    m_Database->SetScaleOnUnitChange(true);
    m_Database->SetScaleOnImportDifferentUnits(false);
    m_Database->SetDefaultUnitSystem(UnitSystem_None);
    m_Database->SetDefaultDistanceDisplay(DistanceDisplay_FeetAndInches);
    m_Database->SetStartupTemplate(L"");
    m_Database->SetGeneratedObjectsInheritStyle(false);
    EXPECT_EQ(m_Announcements.names,
              (std::vector<std::wstring>{L"scaleOnImportDifferentUnits", L"defaultDistanceDisplay",
                                         L"generatedObjectsInheritStyle"}));
}
} // namespace
