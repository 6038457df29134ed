#include "DatabaseFixture.h"

#include "runtime/Settings.h"

#include <QTemporaryDir>

#include <fstream>

namespace
{
class DatabaseSettingsTest : public ::testing::Test
{
protected:
    void Load(const std::string& text)
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Path = m_Dir.filePath("qor.ini").toStdWString();
        std::ofstream(m_Dir.filePath("qor.ini").toStdString()) << text;
        Settings.SetIniFile(m_Path);
    }
    ~DatabaseSettingsTest() override { Settings.SetIniFile(L""); }

    QTemporaryDir m_Dir;
    std::wstring m_Path;
};

TEST_F(DatabaseSettingsTest, DefaultsWhenAbsent)
{
    Load("");
    CRefPtr<GeometryDatabase> database = new GeometryDatabase();
    EXPECT_EQ(database->GetUnitSystem(), 0);
    EXPECT_EQ(database->GetDistanceDisplay(), 0);
    EXPECT_TRUE(database->GetScaleOnUnitChange());
    EXPECT_TRUE(database->GetScaleOnImportDifferentUnits());
    EXPECT_EQ(database->GetProxyFaceLimit(), 50u);
    EXPECT_TRUE(database->GetGeneratedObjectsInheritStyle());
    EXPECT_FALSE(database->GetProjectGetStyleFromTarget());
    EXPECT_FALSE(database->GetDisableSubObjectStyles());
    EXPECT_FALSE(database->GetSetNameForAllFileTypes());
    EXPECT_TRUE(database->GetStartupTemplate().empty());
    EXPECT_EQ(database->GetRevision(), 1u);
    EXPECT_FALSE(database->IsDirty());
}

TEST_F(DatabaseSettingsTest, ReadsKeysAndTheOldFeetAndInchesForm)
{
    Load("[Units]\nUnit system=Feet & Inches\nScaleOnUnitChange=no\n"
         "[Transform]\nProxyGenerationNumFaces=80\n"
         "[Styles]\nDisableSubObjectStyles=yes\n"
         "[Settings]\nStartup template=z:\\home\\me\\start.3dm\nSetNameWhenOpeningAllFileTypes=1\n");
    CRefPtr<GeometryDatabase> database = new GeometryDatabase();
    EXPECT_EQ(database->GetUnitSystem(), 6);
    EXPECT_EQ(database->GetDefaultUnitSystem(), 6);
    EXPECT_EQ(database->GetDistanceDisplay(), 1);
    EXPECT_FALSE(database->GetScaleOnUnitChange());
    EXPECT_EQ(database->GetProxyFaceLimit(), 80u);
    EXPECT_TRUE(database->GetDisableSubObjectStyles());
    EXPECT_TRUE(database->GetSetNameForAllFileTypes());
    EXPECT_EQ(database->GetStartupTemplate(), L"/home/me/start.3dm");

    database->SaveSettings();
    std::wstring text;
    ASSERT_TRUE(Settings.GetString(L"Units", L"Unit system", text));
    EXPECT_EQ(text, L"Feet");
    ASSERT_TRUE(Settings.GetString(L"Units", L"Distance display", text));
    EXPECT_EQ(text, L"Feet & Inches");
    ASSERT_TRUE(Settings.GetString(L"Settings", L"Startup template", text));
    EXPECT_EQ(text, L"z:\\home\\me\\start.3dm");
    bool value = true;
    ASSERT_TRUE(Settings.GetValue(L"Units", L"ScaleOnUnitChange", value));
    EXPECT_FALSE(value);
}

TEST_F(DatabaseSettingsTest, UnitNamesParseWithoutRegardToCase)
{
    Load("[Units]\nUnit system=millimeters\nDistance display=decimal\n");
    CRefPtr<GeometryDatabase> database = new GeometryDatabase();
    EXPECT_EQ(database->GetUnitSystem(), 1);
    EXPECT_EQ(database->GetDistanceDisplay(), 0);
}
} // namespace
