/*
 * Runs the font chooser against stubbed dialog services and a real modal Qt dialog. The fixture
 * keeps dialog sizes in a map that the stubs read and write, so a test can plant a remembered size
 * and look at what was stored afterwards. ChooseFontDialog blocks in its own event loop, so the
 * action on the dialog must be queued with a zero timer before the call. The last test checks font
 * weight names and needs no dialog.
 */
#include "runtime/FontDialog.h"

#include "ShellTestApp.h"
#include "runtime/DialogServices.h"
#include "runtime/ModalState.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace
{
class FontDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        DialogServices services;
        // Texts come back as their key in brackets, so a test can find a button by its key
        // whatever the language.
        services.getText = [](const std::wstring& key) { return L"[" + key + L"]"; };
        services.getDialogSize = [this](const std::wstring& name, int& w, int& h)
        {
            auto found = m_Sizes.find(name);
            // With no stored size the stub returns false and leaves w and h untouched.
            if (found == m_Sizes.end())
                return false;
            w = found->second.width();
            h = found->second.height();
            return true;
        };
        services.setDialogSize = [this](const std::wstring& name, int w, int h)
        { m_Sizes[name] = QSize(w, h); };
        SetDialogServices(services);
    }
    void TearDown() override { SetDialogServices({}); }

    // Presses the button of the open chooser whose text is given, noting the chooser's size and state.
    void PressWhenShown(const QString& buttonText)
    {
        // The timer fires only once the modal loop runs, which is when activeModalWidget() is the
        // chooser.
        QTimer::singleShot(0,
                           [this, buttonText]
                           {
                               auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(nullptr, dialog);
                               m_SizeWhileOpen = dialog->size();
                               m_NativeDepthWhileOpen = g_InModalNativeDialog;
                               for (QAbstractButton* button :
                                    dialog->findChild<QDialogButtonBox*>()->buttons())
                                   if (button->text() == buttonText)
                                       return button->click();
                               // Without this reject a missing button would leave the modal loop
                               // running and the test hanging.
                               dialog->reject();
                               ADD_FAILURE() << "no button " << buttonText.toStdString();
                           });
    }

    std::map<std::wstring, QSize> m_Sizes;
    QSize m_SizeWhileOpen;
    int m_NativeDepthWhileOpen = 0;
};
} // namespace

TEST_F(FontDialogTest, ClearButtonAcceptsAndReportsTheClear)
{
    QFont font(QStringLiteral("Sans"), 10);
    bool cleared = false;
    PressWhenShown(QStringLiteral("[Dialog clear button]"));
    EXPECT_TRUE(ChooseFontDialog(font, &cleared));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(1, m_NativeDepthWhileOpen);
    EXPECT_EQ(0, g_InModalNativeDialog);
    EXPECT_EQ(1u, m_Sizes.count(L"ChooseFontDialog"));
}

TEST_F(FontDialogTest, CancelLeavesTheFontAndRemembersTheSize)
{
    m_Sizes[L"ChooseFontDialog"] = QSize(640, 480);
    const QFont original(QStringLiteral("Sans"), 17);
    QFont font = original;
    // Starts as true so that the test proves a cancel writes false.
    bool cleared = true;
    // The resize must be queued before the reject: the stored size is the one the dialog has when
    // it closes.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->resize(600, 450); });
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    EXPECT_FALSE(ChooseFontDialog(font, &cleared));
    EXPECT_FALSE(cleared);
    EXPECT_EQ(original, font);
    EXPECT_EQ(QSize(600, 450), m_Sizes[L"ChooseFontDialog"]);
}

TEST_F(FontDialogTest, RememberedSizeIsAppliedOnlyAboveOneHundredPixels)
{
    QFont font;
    m_Sizes[L"ChooseFontDialog"] = QSize(640, 480);
    PressWhenShown(QStringLiteral("Cancel"));
    ChooseFontDialog(font, nullptr);
    EXPECT_EQ(QSize(640, 480), m_SizeWhileOpen);

    // Replaces whatever the first run stored. The width of 90 must be ignored although the height
    // of 400 is large enough.
    m_Sizes[L"ChooseFontDialog"] = QSize(90, 400);
    PressWhenShown(QStringLiteral("Cancel"));
    ChooseFontDialog(font, nullptr);
    EXPECT_NE(90, m_SizeWhileOpen.width());
}

TEST(FontWeight, NamesOfTheWeightClasses)
{
    // The pairs sit on both sides of each class boundary: 49/50, 62/63, 74/75 and 86/87.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"Light"},     {49, L"Light"}, {50, L"Normal"}, {62, L"Normal"}, {63, L"DemiBold"},
        {74, L"DemiBold"}, {75, L"Bold"},  {86, L"Bold"},   {87, L"Black"},  {99, L"Black"}};
    for (const auto& [weight, name] : cases)
        EXPECT_EQ(name, FontWeightToString(weight)) << weight;
}
