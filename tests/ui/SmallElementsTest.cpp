// The slider, the progress bar, the expander and the platform-content element in a page, driven with the
// toolkit's mouse events as a user drives them.

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_ElementsPage = R"HTML(<!DOCTYPE html><html><head><style>
.hiddenBody { display: none; }
</style></head><body>
<qor:Slider id="mid" min="0" max="100" mid="10" style="width: 211px"></qor:Slider>
<qor:Slider id="fine" min="0" max="0.1" style="width: 211px"></qor:Slider>
<qor:Slider id="unit" min="0" max="1" style="width: 211px"></qor:Slider>
<qor:Slider id="reversed" min="10" max="0" style="width: 211px"></qor:Slider>
<qor:Slider id="outside" min="0" max="10" value="15" style="width: 211px"></qor:Slider>
<qor:ProgressBar id="progress" style="width: 200px">waiting</qor:ProgressBar>
<qor:ExpanderHeader id="header"><qor:ExpanderSymbol id="symbol"></qor:ExpanderSymbol>Section</qor:ExpanderHeader>
<qor:ExpanderBody id="body">Body</qor:ExpanderBody>
<qor:ExpanderHeader id="lone"><qor:ExpanderSymbol id="loneSymbol"></qor:ExpanderSymbol>Lone</qor:ExpanderHeader>
<div id="notBody">Not a body</div>
<qor:ExpanderBody id="later">Later</qor:ExpanderBody>
<qor:ExpanderHeader id="styled" value="true">Styled</qor:ExpanderHeader>
<qor:ExpanderBody id="styledBody" class="hiddenBody">Hidden by the sheet</qor:ExpanderBody>
<qor:MacOnly id="mac">Desktop text</qor:MacOnly>
<script>
var heard = [];
Array.prototype.forEach.call(document.querySelectorAll("qor\\:slider"), function (s) {
    ["mousemovevaluechange", "valuechange"].forEach(function (type) {
        s.addEventListener(type, function () { heard.push(s.id + ":" + type + "=" + s.value); });
    });
});
function Display(id) { return getComputedStyle(document.getElementById(id)).display; }
</script>
</body></html>)HTML";

class SmallElementsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("small_elements.htm", c_ElementsPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(400, 500)));
        panel->resize(400, 500);
        LoadAndWait(*panel, L"qor://appdata/small_elements.htm");
        frame = panel->page()->mainFrame();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Evaluate("document.getElementById('symbol').value") == "false"; }));
    }
    void TearDown() override
    {
        panel.reset();
        PopupTest::TearDown();
    }

    QString Evaluate(const QString& script) { return frame->evaluateJavaScript(script).toString(); }
    QString Evaluate(const char* script) { return Evaluate(QString::fromLatin1(script)); }
    QRect Box(const QString& id) { return frame->findFirstElement(QLatin1Char('#') + id).geometry(); }
    // A point x pixels from the element's left edge, in its middle.
    QPoint At(const QString& id, int x)
    {
        const QRect box = Box(id);
        return QPoint(box.left() + x, box.center().y());
    }
    QWindow* Window() { return panel->windowHandle(); }
    QString Value(const QString& id) { return Evaluate(QStringLiteral("String(document.getElementById('%1').value)").arg(id)); }
    QString Heard()
    {
        const QString text = Evaluate("heard.join()");
        Evaluate("heard = []");
        return text;
    }
    void Click(const QPoint& at)
    {
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at);
    }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// A click sets the value the track's place stands for and fires one "valuechange"; with a middle value each
// half of the track covers its part of the range; values are rounded to 2 decimals unless the range is
// 0.1 or less; a reversed range still keeps its values within the two ends.
TEST_F(SmallElementsTest, SliderClicksGiveTheValuesOfTheirPlaces)
{
    struct Case
    {
        const char* slider;
        int x;
            // A script expression.
        const char* value;
    };
    const Case cases[] = {
        {"mid", 105, "10"},    {"mid", 58, "5.05"},         {"mid", 200, "100"}, {"mid", 10, "0"},
        {"fine", 58, "48 / 190 * 0.1"}, {"unit", 58, "0.25"},
        {"reversed", 10, "10"}, {"reversed", 0, "10"},      {"reversed", 200, "0"},
    };
    for (const Case& c : cases)
    {
        const QString id = QString::fromLatin1(c.slider);
        Click(At(id, c.x));
        const QString value = Evaluate(QStringLiteral("String(%1)").arg(QLatin1String(c.value)));
        EXPECT_EQ(Value(id), value) << c.slider << " at " << c.x;
        EXPECT_EQ(Heard(), QStringLiteral("%1:valuechange=%2").arg(id, value))
            << c.slider << " at " << c.x;
    }
}

// A drag reports every move and ends with one "valuechange"; the knob follows the value (5 + (211 - 22) / 2
// pixels in at the middle value).
TEST_F(SmallElementsTest, SliderDragsAndItsKnobFollows)
{
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, At("mid", 58));
    QTest::mouseMove(Window(), At("mid", 105));
    QTest::mouseMove(Window(), At("mid", 200));
    QTest::mouseMove(Window(), At("mid", 105) + QPoint(0, 60)) ;
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, At("mid", 105) + QPoint(0, 60));
    EXPECT_EQ(Heard(), QStringLiteral("mid:mousemovevaluechange=10,mid:mousemovevaluechange=100,"
                                      "mid:mousemovevaluechange=10,mid:valuechange=10"))
        << "a drag off the element keeps following the mouse";
    QTest::mouseMove(Window(), At("mid", 200));
    EXPECT_EQ(Value("mid"), QStringLiteral("10")) << "moves after the release change nothing";
    EXPECT_EQ(Heard(), QString());

    // Away from the slider its plain knob shows.
    QTest::mouseMove(Window(), QPoint(390, 490));
    const int knob = Evaluate("String(document.querySelector('#mid .SliderKnob').offsetLeft)").toInt();
    EXPECT_NEAR(knob, 5 + (211 - 22) * 0.5, 0.5);
    EXPECT_EQ(Evaluate("document.getElementById('mid').getElementsByTagName('img').length"), QStringLiteral("2"));

    // Scripts: clamped to the range, undefined ignored, no event; a page value outside the range stays.
    Evaluate("var s = document.getElementById('mid'); s.value = 150; s.value = undefined;");
    EXPECT_EQ(Value("mid"), QStringLiteral("100"));
    EXPECT_EQ(Heard(), QString());
    EXPECT_EQ(Value("outside"), QStringLiteral("15"));
    const int end = Evaluate("String(document.querySelector('#mid .SliderKnob').offsetLeft)").toInt();
    EXPECT_EQ(end, 211 - 11 - 6);
}

TEST_F(SmallElementsTest, TheProgressBarShowsPercentagesAndIgnoresOthers)
{
    EXPECT_EQ(frame->findFirstElement(QStringLiteral("#progress .progressbar_text")).toPlainText(), QStringLiteral("waiting"));
    Evaluate("document.getElementById('progress').value = 42");
    const QWebElement bar = frame->findFirstElement(QStringLiteral("#progress .progressbar_bar"));
    EXPECT_EQ(bar.styleProperty(QStringLiteral("width"), QWebElement::InlineStyle), QStringLiteral("42%"));
    EXPECT_EQ(Evaluate("String(document.querySelector('#progress .progressbar_bar').offsetWidth)"), QStringLiteral("84"));
    for (const char* ignored : {"101", "-1", "1e10"})
    {
        Evaluate(QStringLiteral("document.getElementById('progress').value = %1").arg(QLatin1String(ignored)));
        EXPECT_EQ(Value("progress"), QStringLiteral("42")) << ignored;
    }
    EXPECT_EQ(frame->findFirstElement(QStringLiteral("#progress .progressbar_text")).toPlainText(), QStringLiteral("42%"));
}

// A click on a header opens and closes its body; a header without a body next to it only turns its
// symbol; a body that the style sheet hides stays hidden when opened.
TEST_F(SmallElementsTest, ExpanderHeadersOpenAndCloseTheirBodies)
{
    EXPECT_EQ(Evaluate("Display('body')"), QStringLiteral("none")) << "collapsed at first";
    EXPECT_EQ(Evaluate("document.getElementById('body').style.display"), QStringLiteral("none"));
    Click(Box("header").center());
    EXPECT_EQ(Value("header"), QStringLiteral("true"));
    EXPECT_EQ(Value("symbol"), QStringLiteral("true"));
    EXPECT_EQ(Evaluate("document.getElementById('symbol').className"), QStringLiteral("expanded"));
    EXPECT_EQ(Evaluate("Display('body')"), QStringLiteral("block"));
    EXPECT_EQ(Evaluate("document.getElementById('body').style.display"), QString());
    Click(Box("header").center());
    EXPECT_EQ(Evaluate("Display('body')"), QStringLiteral("none"));

    Click(Box("lone").center());
    EXPECT_EQ(Value("loneSymbol"), QStringLiteral("true"));
    EXPECT_EQ(Evaluate("Display('notBody') + Display('later')"), QStringLiteral("blockblock"));

    EXPECT_EQ(Value("styled"), QStringLiteral("false")) << "the value comes from bindings, not the attribute";
    Evaluate("document.getElementById('styled').value = true");
    EXPECT_EQ(Evaluate("document.getElementById('styledBody').style.display"), QString());
    EXPECT_EQ(Evaluate("Display('styledBody')"), QStringLiteral("none"));

    EXPECT_EQ(frame->findFirstElement(QStringLiteral("#mac")).toPlainText(), QStringLiteral("Desktop text"));
    EXPECT_GT(Box("mac").height(), 0);
}

// The symbol of a 9-pixel box: a plus while collapsed, a minus when open, bars 5 pixels long through (4, 4).
TEST_F(SmallElementsTest, TheExpanderSymbolDrawsPlusAndMinus)
{
    const QPoint corner = Box("symbol").topLeft();
    ASSERT_EQ(Box("symbol").size(), QSize(9, 9));
    auto dark = [&](int x, int y)
    {
        const QImage image = panel->grab().toImage();
        return qGray(image.pixel(corner + QPoint(x, y))) < 100;
    };
    EXPECT_TRUE(dark(2, 4) && dark(6, 4) && dark(4, 2) && dark(4, 6)) << "plus";
    EXPECT_FALSE(dark(7, 4) || dark(1, 4) || dark(3, 3)) << "5 pixels long, nothing beside";
    Click(Box("header").center());
    EXPECT_TRUE(dark(2, 4) && dark(6, 4)) << "minus";
    EXPECT_FALSE(dark(4, 2) || dark(4, 6)) << "no vertical bar when open";
}

} // namespace
