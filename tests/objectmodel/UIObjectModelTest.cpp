// qor.ui: its settings sections read with the setters' limits and written back, the language file, the
// script properties' limits, notices and failures, recent files, pane placement and the interface sizes.

#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/UIObjectModel.h"
#include "runtime/DocumentComponents.h"
#include "runtime/FileUtils.h"
#include "runtime/NumberDisplay.h"
#include "runtime/Settings.h"
#include "script/List.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"
#include "commands/CommandUILink.h"
#include "ui/LanguageIni.h"
#include "ui/TextLinks.h"
#include "views/ViewLinks.h"
#include "ui/InterfaceSizes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace
{
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "test_objectmodel";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Counts the notices of one property.
class NoticeCounter : public PropertyChangeEventReceiver
{
public:
    explicit NoticeCounter(std::wstring name) : m_Name(std::move(name)) {}
    void OnChanged(const std::wstring& name) override { count += name == m_Name; }
    int count = 0;

private:
    std::wstring m_Name;
};

class UIObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_Dir.isValid());
    }
    ~UIObjectModelTest() override { Settings.SetIniFile(L""); }

    std::wstring Path(const char* name) const { return m_Dir.filePath(name).toStdWString(); }
    void Write(const char* name, const std::string& text) const
    {
        std::ofstream(m_Dir.filePath(name).toStdString(), std::ios::binary) << text;
    }
    // The object made from a settings file and a language file (none when empty).
    CRefPtr<UIObjectModel> Make(const std::string& ini, const std::string& language = "")
    {
        Write("qor.ini", ini);
        Settings.SetIniFile(Path("qor.ini"));
        if (!language.empty())
            Write("Language.ini", language);
        return CRefPtr<UIObjectModel>(new UIObjectModel(Path("Language.ini")));
    }
    static std::wstring Saved(const wchar_t* section, const wchar_t* key)
    {
        std::wstring value = L"<absent>";
        Settings.GetString(section, key, value);
        return value;
    }
    static QorVariant Put(UIObjectModel& ui, const wchar_t* name, QorVariant value)
    {
        ui.PutProperty(name, value);
        return value;
    }
    static QorVariant Get(UIObjectModel& ui, const wchar_t* name)
    {
        QorVariant value;
        ui.GetProperty(name, value);
        return value;
    }

    QTemporaryDir m_Dir;
};

TEST(LanguageIniTest, LinesAreTrimmedSplitAtTheFirstEqualsAndReadInPieces)
{
    const LanguageIni ini = ParseLanguageIni(L"  DefaultLanguage = German \r\nlanguagesuffix=Mac\nDefaultFont=Helvetica\n"
                                             L"no equals here\nDefaultFontOSX=\n");
    EXPECT_EQ(ini.defaultLanguage, L"German");
    EXPECT_EQ(ini.languageSuffix, L"Mac");
    EXPECT_EQ(ini.defaultFont, L"Helvetica") << "an empty DefaultFontOSX replaces nothing";
    EXPECT_EQ(ParseLanguageIni(L"DefaultFont=A\nDefaultFontOSX=B\nDefaultFont=C").defaultFont, L"B");
    EXPECT_EQ(ParseLanguageIni(L"DefaultLanguage=A\nDefaultLanguage=B\n").defaultLanguage, L"B");
    // "=" as the last character read splits nothing.
    EXPECT_EQ(ParseLanguageIni(L"LanguageSuffix=").languageSuffix, L"");
    EXPECT_EQ(ParseLanguageIni(L"LanguageSuffix=x=y").languageSuffix, L"x=y");
    // A line longer than a read goes on as a line of its own.
    const std::wstring padding(1022, L' ');
    EXPECT_EQ(ParseLanguageIni(padding + L"DefaultLanguage=Dutch\n").defaultLanguage, L"Dutch");
    EXPECT_EQ(ParseLanguageIni(L"DefaultLanguage=" + std::wstring(1100, L'x')).defaultLanguage,
              std::wstring(1022 - 16, L'x'));
}

TEST_F(UIObjectModelTest, LanguageFileSetsLanguageSuffixedKeysAndFont)
{
    CRefPtr<UIObjectModel> ui = Make("", "DefaultLanguage = German\nLanguageSuffix=Mac\nDefaultFont=Helvetica\n");
    EXPECT_EQ(ui->GetLanguage(), L"German");
    EXPECT_EQ(ui->GetFontName(), IsFontAvailable(L"Helvetica") ? L"Helvetica" : L"Arial");
    ui->SaveSettings();
    EXPECT_EQ(Saved(L"UI", L"LanguageMac"), L"German");
    EXPECT_EQ(Saved(L"UI", L"UIFontNameV4Mac"), ui->GetFontName());
    EXPECT_EQ(Saved(L"UI", L"Language"), L"<absent>");

    // The suffixed key wins over the language file; an installed font named in the settings is taken.
    ui = Make("[UI]\nLanguageMac=French\nLanguage=Dutch\nUIFontNameV4Mac=DejaVu Sans\n", "LanguageSuffix=Mac\n");
    EXPECT_EQ(ui->GetLanguage(), L"French");
    if (IsFontAvailable(L"DejaVu Sans"))
        EXPECT_EQ(ui->GetFontName(), L"DejaVu Sans");
    // Without a language file: English, and the fallback font.
    QFile::remove(m_Dir.filePath("Language.ini"));
    ui = Make("");
    EXPECT_EQ(ui->GetLanguage(), L"English");
    EXPECT_EQ(ui->GetFontName(), IsFontAvailable(L"Open Sans") ? L"Open Sans" : L"Arial");
}

TEST_F(UIObjectModelTest, SettingsLoadWithinTheSettersLimitsAndSaveOnlyTheirOwnKeys)
{
    CRefPtr<UIObjectModel> ui =
        Make("[Other]\nKeep=me\n[UI]\nUIFontSize=0\nDecimalPlacesToDisplay=100000\nFractionalDisplayPrecision=-4\n"
             "MaxNumRecentFiles=500\nShowTrailingZeros=y\nTreatSpaceAsEnter=y\nSceneBrowserPosition=opposite\n"
             "SidePanePosition=left\nUnrelated=1\n[Scene Browser]\nSelectShownObjects=y\n");
    EXPECT_EQ(ui->GetFontSize(), 3.0f);
    EXPECT_EQ(ui->GetDecimalPlaces(), 40);
    EXPECT_EQ(ui->GetFractionalDisplayPrecision(), 3) << "a negative text is no unsigned number";
    EXPECT_EQ(Get(*ui, L"maxNumRecentFiles").ToInt32(), 200);
    EXPECT_TRUE(ui->GetShowTrailingZeros());
    EXPECT_TRUE(ui->GetTreatSpaceAsEnter());
    EXPECT_EQ(ui->GetSceneBrowserPosition(), UIObjectModel::SceneBrowser_Opposite);
    EXPECT_TRUE(ui->SidePaneOnLeft());
    EXPECT_TRUE(ui->GetSelectShownObjects());
    EXPECT_EQ(Make("[UI]\nUIFontSize=abc\n")->GetFontSize(), 12.0f);
    EXPECT_EQ(Make("[UI]\nUIFontSize=99\n")->GetFontSize(), 50.0f);

    ui = Make("[Other]\nKeep=me\n[UI]\nUnrelated=1\nUIFontSize=10.5\n");
    ui->SaveSettings();
    EXPECT_EQ(Saved(L"Other", L"Keep"), L"me");
    EXPECT_EQ(Saved(L"UI", L"Unrelated"), L"1");
    EXPECT_EQ(Saved(L"UI", L"UIFontSize"), L"10.5");
    EXPECT_EQ(Saved(L"UI", L"DecimalPlacesToDisplay"), L"2");
    EXPECT_EQ(Saved(L"UI", L"ShowTrailingZeros"), L"n");
    EXPECT_EQ(Saved(L"UI", L"SceneBrowserPosition"), L"Adjacent");
    EXPECT_EQ(Saved(L"UI", L"SidePanePosition"), L"Right");
    EXPECT_EQ(Saved(L"Scene Browser", L"HighlightActiveStyleRow"), L"n");
    Make("")->SaveSettings();
    EXPECT_EQ(Saved(L"UI", L"UIFontSize"), L"12.0");
}

TEST_F(UIObjectModelTest, ScriptPropertiesAreLimitedNotifyOnChangeAndRejectUnknownWords)
{
    CRefPtr<UIObjectModel> ui = Make("");
    NoticeCounter sizes(L"fontSize"), panes(L"sidePanePosition"), shown(L"showBrowserPane");
    ui->GetPropertyChangeEventSource().Connect(&sizes);
    ui->GetPropertyChangeEventSource().Connect(&panes);
    ui->GetPropertyChangeEventSource().Connect(&shown);

    struct
    {
        const wchar_t* name;
        QorVariant value;
        double stored;
    } limits[] = {
        {L"fontSize", 2, 3},           {L"fontSize", 100, 50},          {L"fontSize", 10.5, 10.5},
        {L"maxNumRecentFiles", 500, 50}, {L"maxNumRecentFiles", -3, 0}, {L"numDecimalPlaces", 99, 40},
        {L"numDecimalPlaces", -1, 0},  {L"fractionalDisplayPrecision", 11, 10},
    };
    for (const auto& c : limits)
    {
        Put(*ui, c.name, c.value);
        EXPECT_EQ(Get(*ui, c.name).ToDouble(), c.stored) << c.name;
    }
    const int notices = sizes.count;
    EXPECT_EQ(notices, 3);
    Put(*ui, L"fontSize", 10.5);
    EXPECT_EQ(sizes.count, notices) << "the same value again sends no notice";
    EXPECT_EQ(Get(*ui, L"systemDPI").ToInt32(), 96);

    // Any case in, the side's own name back.
    Put(*ui, L"sidePanePosition", L"left");
    EXPECT_EQ(Get(*ui, L"sidePanePosition").ToString(), L"Left");
    EXPECT_TRUE(ui->SidePaneOnLeft());
    Put(*ui, L"sidePanePosition", L"Left");
    EXPECT_EQ(panes.count, 1);
    EXPECT_TRUE(Put(*ui, L"sidePanePosition", L"Top").IsException());
    EXPECT_TRUE(Put(*ui, L"language", L"").IsException());
    EXPECT_TRUE(Put(*ui, L"browserPosition", L"Above").IsException());
    EXPECT_TRUE(ui->SidePaneOnLeft());

    // Inside keeps a hidden browser pane hidden; Opposite shows it.
    Put(*ui, L"browserPosition", L"inside");
    EXPECT_EQ(Get(*ui, L"browserPosition").ToString(), L"Inside");
    EXPECT_FALSE(ui->GetShowBrowserPane());
    Put(*ui, L"browserPosition", L"Opposite");
    EXPECT_TRUE(ui->GetShowBrowserPane());
    EXPECT_EQ(shown.count, 1);
    for (NoticeCounter* counter : {&sizes, &panes, &shown})
        ui->GetPropertyChangeEventSource().Disconnect(counter, true);
}

TEST_F(UIObjectModelTest, RecentFilesLoadToTheFirstEmptyKeyAndListWhatStillExists)
{
    CRefPtr<UIObjectModel> ui = Make("[Recent Files]\nFile0=/a/one.3dm\nFileFlags0=template\nFile1=/a/two.3dm\n"
                                     "FileFlags1=READONLY\nFile2=\nFile3=/a/four.3dm\n");
    ASSERT_EQ(ui->GetRecentFiles().size(), 2u);
    EXPECT_EQ(ui->GetRecentFiles().front().behavior, OpenBehavior_Template);
    EXPECT_EQ(ui->GetRecentFiles().back().behavior, OpenBehavior_ReadOnly);

    ui->AddRecentFile(L"/a/three.3dm", OpenBehavior_Normal);
    ui->SaveSettings();
    EXPECT_EQ(Saved(L"Recent Files", L"File2"), ConvertFilePathFromNativeToWine(L"/a/three.3dm"));
    EXPECT_EQ(Saved(L"Recent Files", L"FileFlags2"), L"<absent>");
    EXPECT_EQ(Saved(L"Recent Files", L"File3"), L"");
    // The same path in other letters goes, the new spelling is the newest.
    ui->AddRecentFile(L"/A/ONE.3dm", OpenBehavior_Normal);
    ASSERT_EQ(ui->GetRecentFiles().size(), 3u);
    EXPECT_EQ(ui->GetRecentFiles().back().path, L"/A/ONE.3dm");
    EXPECT_EQ(ui->GetRecentFiles().front().path, L"/a/two.3dm");

    // Listing drops files that are gone; a long path shows its file name.
    const std::wstring kept = Path("a-file-with-a-name-long-enough-to-be-cut.3dm");
    Write("a-file-with-a-name-long-enough-to-be-cut.3dm", "x");
    const std::wstring shortName = L"/tmp";
    ui = Make("");
    ui->AddRecentFile(Path("deleted.3dm"), OpenBehavior_Normal);
    ui->AddRecentFile(kept, OpenBehavior_ReadOnly);
    ui->AddRecentFile(shortName, OpenBehavior_Normal);
    QorVariant result;
    ASSERT_TRUE(ui->CallMethod(L"getRecentFiles", 0, nullptr, result));
    auto* list = dynamic_cast<QorList*>(result.ToObject());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Items().size(), 2u);
    auto* first = dynamic_cast<QorList*>(list->Items()[0].ToObject());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Items().size(), 4u);
    EXPECT_EQ(first->Items()[1].ToString(), L"a-file-with-a-name-long-enough-to-be-cut.3dm");
    EXPECT_EQ(first->Items()[2].ToString(), kept);
    EXPECT_EQ(first->Items()[3].ToString(), L"readonly");
    auto* second = dynamic_cast<QorList*>(list->Items()[1].ToObject());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Items()[1].ToString(), shortName);
    EXPECT_EQ(second->Items()[3].ToString(), L"");

    // Beyond the limit the oldest go first.
    Put(*ui, L"maxNumRecentFiles", 1);
    ui->AddRecentFile(L"/b/new.3dm", OpenBehavior_Normal);
    ASSERT_EQ(ui->GetRecentFiles().size(), 1u);
    EXPECT_EQ(ui->GetRecentFiles().front().path, L"/b/new.3dm");
}

TEST_F(UIObjectModelTest, SizesFollowTheInterfaceFont)
{
    struct
    {
        const wchar_t* text;
        bool ok;
        int pixels;
    } sizes[] = {{L"30em", true, 480}, {L" 30EM ", true, 480}, {L"250", true, 250}, {L"12px", false, 0},
                 {L"em", false, 0},    {L"-5", false, 0},      {L"", false, 0},    {L"9999999999999999999", false, 0}};
    for (const auto& c : sizes)
    {
        size_t value = 0;
        EXPECT_EQ(ParseDefaultSize(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, size_t(c.pixels)) << c.text;
    }
    EXPECT_EQ(GetDPI(), 96);
    EXPECT_EQ(GetUIFontSizeInPixels(), 16.0f);
    double ems = 3;
    EXPECT_EQ(ConvertEmsToPixels(ems), 48.0f);
    EXPECT_EQ(ems, 48);
}

// The document's object-model step makes the root with its ui object; scripts reach it as qor.ui, and the
// readers below it take its preferences until the document goes.
TEST_F(UIObjectModelTest, TheRootObjectServesTheUIObjectToScriptsAndItsReaders)
{
    Make("[UI]\nDecimalPlacesToDisplay=5\nTreatSpaceAsEnter=y\nUIFontSize=9\n");
    ASSERT_TRUE(GetDocumentBuildStep(DocumentBuildStep::ObjectModel)(QorDocumentStartInfo()));
    QorScriptable* root = GetRootObjectModel();
    ASSERT_TRUE(root);
    QorVariant ui;
    ASSERT_TRUE(root->GetProperty(L"ui", ui));
    auto* object = dynamic_cast<UIObjectModel*>(ui.ToObject());
    ASSERT_TRUE(object);
    EXPECT_EQ(object, GetUIObjectModel());
    EXPECT_EQ(GetNumberDisplayDefaults().decimals, 5);
    EXPECT_TRUE(GetCommandUILink().treatSpaceAsEnter());
    EXPECT_EQ(GetUIFontSizeInPixels(), 12.0f);
    Put(*object, L"numDecimalPlaces", 7);
    EXPECT_EQ(GetNumberDisplayDefaults().decimals, 7);
    EXPECT_EQ(GetTextLinks().currentLanguage(), L"English");
    EXPECT_EQ(GetViewLinks().getText(L"TopViewLabel CPlane"), L"Top (CPlane)");
    EXPECT_EQ(GetStyleLinks().getText(L"Style name default"), L"Default");
    // A file the document opens or saves becomes the newest recent file.
    GetGeometryDatabase()->SetCurrentFileName(L"/models/opened.3dm", OpenBehavior_ReadOnly);
    ASSERT_FALSE(object->GetRecentFiles().empty());
    EXPECT_EQ(object->GetRecentFiles().back().path, L"/models/opened.3dm");

    GetDocumentTeardownStep(DocumentTeardownStep::SaveSettings)();
    EXPECT_EQ(Saved(L"UI", L"DecimalPlacesToDisplay"), L"7");
    GetDocumentTeardownStep(DocumentTeardownStep::ObjectModel)();
    EXPECT_EQ(GetRootObjectModel(), nullptr);
    EXPECT_EQ(GetUIObjectModel(), nullptr);
    EXPECT_EQ(GetNumberDisplayDefaults().decimals, 2);
    EXPECT_FALSE(GetCommandUILink().treatSpaceAsEnter);
    EXPECT_FALSE(GetViewLinks().getText);
}
} // namespace
