/*
 * Covers colour parsing, blending, hex text and the colour chooser. Colours are packed as
 * 0xAARRGGBB, and parsed ones come out opaque. The parser and blending tests are plain tables and
 * values, while the ColorChooser fixture drives a real modal dialog: a test queues its answer with
 * AnswerWhenShown, then calls the blocking ChooseColorDialog, and afterwards compares the colour
 * and the custom colours kept in a temporary settings file.
 */
#include "runtime/Colors.h"

#include "ShellTestApp.h"
#include "runtime/ModalState.h"
#include "runtime/Settings.h"

#include <QColor>
#include <QColorDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct CssCase
{
    const wchar_t* text;
    // No value means that parsing must fail and leave the caller's colour alone.
    std::optional<uint32_t> color;
};

TEST(ParseCSSColor, HexFunctionalAndNamedForms)
{
    // Three digits are doubled, so #abc gives AABBCC. "#-1-1-1" and "# fffff" have six characters
    // after the sign, but a number reader that accepts minus signs or leading blanks would let
    // them through.
    const CssCase cases[] = {
        {L"#1a2B3c", 0xFF1A2B3C},
        {L"#abc", 0xFFAABBCC},
        {L"#12345", std::nullopt},
        {L"#1g2233", std::nullopt},
        {L"#-1-1-1", std::nullopt},
        {L"# fffff", std::nullopt},
        {L"#", std::nullopt},
        {L"rgb(255, 0, 128)", 0xFFFF0080},
        {L"rgb(255 0 128)", 0xFFFF0080},
        {L"rgb(1,2,3)", 0xFF010203},
        {L"rgb(256,0,0)", std::nullopt},
        {L"rgb(-1,0,0)", std::nullopt},
        {L"rgb(10,20)", std::nullopt},
        {L"rgb(1,2,3,4)", std::nullopt},
        {L"rgba(1,2,3,0.5)", std::nullopt},
        {L"rgb(1.5,2,3)", std::nullopt},
        {L"rgb(10%,2,3)", std::nullopt},
        {L"red", 0xFFFF0000},
        {L"Red", 0xFFFF0000},
        {L"rebeccapurple", 0xFF663399},
        {L"reddish", std::nullopt},
        {L"", std::nullopt},
    };
    for (const CssCase& c : cases)
    {
        // A recognisable start value, which must survive a failed parse.
        uint32_t color = 0x12345678;
        EXPECT_EQ(ParseCSSColor(c.text, color), c.color.has_value())
            << QString::fromWCharArray(c.text).toStdString();
        EXPECT_EQ(color, c.color.value_or(0x12345678)) << QString::fromWCharArray(c.text).toStdString();
    }
}

// Our table of colour keywords agrees with the toolkit's list of the same CSS names.
TEST(ParseCSSColor, NamedColorsAgreeWithTheToolkit)
{
    int compared = 0;
    for (const QString& name : QColor::colorNames())
    {
        if (name == QStringLiteral("transparent"))
            continue;
        uint32_t color = 0;
        ASSERT_TRUE(ParseCSSNamedColor(name.toStdWString(), color)) << name.toStdString();
        EXPECT_EQ(color, QColor(name).rgba()) << name.toStdString();
        ++compared;
    }
    // Without a lower bound, an empty list of names would pass the loop unnoticed.
    EXPECT_GE(compared, 147);
}

TEST(Colors, BlendingAndHexText)
{
    EXPECT_EQ(LerpARGB(0.5, 0, 0xFF0000FF), 0x80000080u); // 127.5 rounds to even 128
    // Same blend as above, but the alpha byte stays 0.
    EXPECT_EQ(LerpRGB(0.5, 0, 0xFF0000FF), 0x00000080u);
    // Each channel is blended by itself: alpha 255 * 0.75 = 191.25 gives BF, red 16 * 0.75 + 80 *
    // 0.25 = 32 gives 20.
    EXPECT_EQ(LerpARGB(0.25, 0xFF102030, 0x00506070), 0xBF203040u);
    EXPECT_EQ(LerpARGB(0, 0x11223344, 0x55667788), 0x11223344u);
    EXPECT_EQ(LerpARGB(1, 0x11223344, 0x55667788), 0x55667788u);

    std::wstring text;
    MakeHexColorString(0xFF00ABCD, text);
    EXPECT_EQ(text, L"#00ABCD");
    // Alpha is dropped and small values are padded to six digits.
    MakeHexColorString(0x00000001, text);
    EXPECT_EQ(text, L"#000001");
}

// The chooser against a settings file of its own.
class ColorChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        Settings.SetIniFile(m_Dir.path().toStdWString() + L"/qor.ini");
    }
    // Lets go of the settings file before the temporary folder is deleted with the fixture.
    void TearDown() override { Settings.SetIniFile(std::wstring()); }

    // When the chooser shows: edits the first custom slot, then picks the colour or cancels.
    void AnswerWhenShown(std::optional<QColor> pick)
    {
        // Must be queued before the chooser is called: that call blocks, and the timer fires in
        // the dialog's own event loop.
        QTimer::singleShot(0,
                           [this, pick]
                           {
                               auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(nullptr, dialog);
                               // Recorded now, because the counter is back to 0 when the chooser
                               // returns.
                               m_NativeDepthWhileOpen = g_InModalNativeDialog;
                               m_FirstSlotWhileOpen = QColorDialog::customColor(0);
                               // Done before both answers, so the cancel test proves that an
                               // edited slot is not saved.
                               QColorDialog::setCustomColor(0, QColor(1, 2, 3));
                               if (!pick)
                                   return dialog->reject();
                               dialog->setCurrentColor(*pick);
                               dialog->accept();
                           });
    }

    QTemporaryDir m_Dir;
    int m_NativeDepthWhileOpen = 0;
    QColor m_FirstSlotWhileOpen;
};

TEST_F(ColorChooser, CancelKeepsTheColourAndTheSavedCustomColours)
{
    Settings.SetString(L"Color Dialog", L"CustomColors", L"10,20,30;40,50,60");
    uint32_t color = 0xFF112233;
    AnswerWhenShown(std::nullopt);
    EXPECT_FALSE(ChooseColorDialog(color));
    EXPECT_EQ(color, 0xFF112233u);
    // The first saved triple was loaded into slot 0 before the dialog showed.
    EXPECT_EQ(m_FirstSlotWhileOpen, QColor(10, 20, 30));
    EXPECT_EQ(m_NativeDepthWhileOpen, 1);
    EXPECT_EQ(g_InModalNativeDialog, 0);
    std::wstring saved;
    ASSERT_TRUE(Settings.GetString(L"Color Dialog", L"CustomColors", saved));
    EXPECT_EQ(saved, L"10,20,30;40,50,60");
}

TEST_F(ColorChooser, AcceptGivesAnOpaqueColourAndSavesEveryCustomSlot)
{
    uint32_t color = 0;
    AnswerWhenShown(QColor(200, 100, 50));
    EXPECT_TRUE(ChooseColorDialog(color));
    // 200, 100, 50 are C8, 64, 32 in hex; the alpha of the start value 0 does not carry over.
    EXPECT_EQ(color, 0xFFC86432u);
    std::vector<unsigned> custom;
    ASSERT_TRUE(Settings.GetRGBValues(L"Color Dialog", L"CustomColors", custom));
    // Every slot is written, not just the edited one.
    ASSERT_EQ(custom.size(), static_cast<size_t>(QColorDialog::customCount()));
    EXPECT_EQ(custom[0], 0x010203u);
}

} // namespace
