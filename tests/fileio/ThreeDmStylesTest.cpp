// Object styles read from a 3DM file's layers without its geometry: the startup template's styles.

#include "ThreeDmLoadFixture.h"

#include "fileio/ONStyles.h"

namespace
{
struct StyleLine
{
    std::wstring name;
    uint32_t color;
    bool operator==(const StyleLine&) const = default;
};

std::vector<StyleLine> Lines(const std::vector<CRefPtr<ObjectStyle>>& styles)
{
    std::vector<StyleLine> out;
    for (const CRefPtr<ObjectStyle>& s : styles)
        out.push_back({s->GetName(), s->GetColor()});
    return out;
}
} // namespace

TEST_F(ThreeDmLoadTest, StylesComeFromTheLayersOfATemplateAlone)
{
    ONX_Model model;
    AddLayer(model, L"Red", ON_Color(255, 0, 0));
    AddLayer(model, L"", ON_Color(0, 128, 0));
    AddLayer(model, L"Blue", ON_Color(0, 0, 255));
    AddObject(model, new ON_Point(ON_3dPoint(1, 2, 3)));
    const std::wstring path = Write(model, "template.3dm");
    const std::vector<StyleLine> want{{L"Red", 0xFF0000}, {L"", 0x008000}, {L"Blue", 0x0000FF}};

    std::vector<CRefPtr<ObjectStyle>> styles;
    LoadStylesFrom3DMFile(path, styles);
    EXPECT_EQ(Lines(styles), want);
    // Only the styles: the document and the kept data stay as they were.
    EXPECT_TRUE(Objects().empty());
    EXPECT_TRUE(GetONRoundTripDataManager().IsEmpty());

    // A file that is not there, or not a 3DM file, adds nothing and says nothing.
    for (const std::wstring& bad : {Path("missing.3dm"), Path("qor.ini")})
    {
        std::vector<CRefPtr<ObjectStyle>> none;
        LoadStylesFrom3DMFile(bad, none);
        EXPECT_TRUE(none.empty());
    }
    EXPECT_TRUE(m_Messages.empty());

    // The startup template gives the document its default styles.
    m_Database->SetStartupTemplate(path);
    std::vector<CRefPtr<ObjectStyle>> defaults;
    GetDefaultStyles(defaults);
    EXPECT_EQ(Lines(defaults), want);
    m_Database->SetStartupTemplate(L"");
}
