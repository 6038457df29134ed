#include "ui/Slider.h"

#include "runtime/InputState.h"
#include "runtime/ParseNumber.h"
#include "runtime/StringUtils.h"
#include "ui/ElementRegistry.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:Slider", &RegisterElementHelper<Slider>::Construct), true);

// The track runs from this many pixels after the element's left edge to this many (plus one) before its
// right edge.
constexpr int c_TrackInset = 10;
// The knob's images are this wide (the style sheet says so too) and run from c_KnobStart pixels after the
// left edge to c_KnobEndGap pixels before the right edge.
constexpr int c_KnobWidth = 11;
constexpr int c_KnobStart = 5;
constexpr int c_KnobEndGap = 6;

// (v - from) / (to - from), 0 for an empty span.
double Fraction(double v, double from, double to)
{
    return to == from ? 0 : (v - from) / (to - from);
}
} // namespace

bool GetNumber(WebKitControl& element, const std::wstring& attribute, double& out)
{
    std::wstring text;
    if (!element.GetAttribute(attribute, text))
        return false;
    const std::wstring trimmed = QString::fromStdWString(text).trimmed().toStdWString();
    return !trimmed.empty() && ParseNumberNoLocale(trimmed, out);
}

QOR_SCRIPTABLE_MEMBERS(Slider, WebKitControl)
{
    table.Property(L"value", &Slider::get_value, &Slider::put_value);
}

Slider::Slider() = default;

Slider::~Slider() = default;

void Slider::OnContentReady()
{
    GetNumber(*this, L"min", m_Min);
    GetNumber(*this, L"max", m_Max);
    m_HasMid = GetNumber(*this, L"mid", m_Mid);
    if (!GetNumber(*this, L"value", m_Value))
        m_Value = m_Min;
    QWebElement element = GetWebElement();
    element.appendInside(QStringLiteral("<img src=\"qor://ui/SliderKnob.png\" class=\"SliderKnob\">"));
    m_Knob = element.lastChild();
    element.appendInside(
        QStringLiteral("<img src=\"qor://ui/SliderKnob_highlighted.png\" class=\"SliderKnob_highlighted\">"));
    m_HighlightedKnob = element.lastChild();
    PlaceKnob();
}

void Slider::SetValue(double value)
{
    // A value that is not a number has no place on the track.
    if (!std::isfinite(value))
        return;
    const double clamped = std::clamp(value, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    if (clamped == m_Value)
        return;
    m_Value = clamped;
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    PlaceKnob();
}

double Slider::GetKnobParameter() const
{
    const double v = m_Value;
    if (!m_HasMid)
        return Fraction(v, m_Min, m_Max);
    if (v == m_Mid)
        return 0.5;
    const bool minSide = m_Min < m_Max ? v < m_Mid : v > m_Mid;
    return minSide ? Fraction(v, m_Min, m_Mid) * 0.5 : Fraction(v, m_Mid, m_Max) * 0.5 + 0.5;
}

double Slider::ValueAtMouse(int x, int width) const
{
    const double start = c_TrackInset;
    const double end = width - (c_TrackInset + 1);
    double v = 0;
    if (!m_HasMid)
        v = Fraction(x, start, end) * (m_Max - m_Min) + m_Min;
    else
    {
        const double centre = (start + end) / 2;
        v = x < centre ? Fraction(x, start, centre) * (m_Mid - m_Min) + m_Min
                       : Fraction(x, centre, end) * (m_Max - m_Mid) + m_Mid;
    }
    const double low = std::min(m_Min, m_Max);
    const double high = std::max(m_Min, m_Max);
    // Small ranges keep their precision; the ends stay exact.
    if (v != m_Max && v != m_Min && high - low > 0.1)
        v = RoundToXDecimalPoints(v, 2);
    return std::clamp(v, low, high);
}

void Slider::SetValueFromMouseLocation(const ElementMouseEvent& event)
{
    const QRect box = GetScreenRect();
    if (box.isNull())
        return;
    int x = 0;
    int y = 0;
    GetMouseCoordsRelativeToElement(event, x, y);
    SetValue(ValueAtMouse(x, box.width()));
}

void Slider::PlaceKnob()
{
    // The knob runs from 5 pixels after the left edge to 6 pixels before the right edge, less its width;
    // given as a share of the element's width, the engine keeps it there through every layout.  A value
    // outside the range (as given by the page) may put it outside the track.
    const QString left = QStringLiteral("calc(%1px + (100% - %2px) * %3)")
                             .arg(c_KnobStart)
                             .arg(c_KnobStart + c_KnobWidth + c_KnobEndGap)
                             .arg(GetKnobParameter(), 0, 'g', 12);
    for (QWebElement* knob : {&m_Knob, &m_HighlightedKnob})
        if (!knob->isNull())
            knob->setStyleProperty(QStringLiteral("left"), left);
}

QorVariant Slider::get_value()
{
    return QorVariant(m_Value);
}

void Slider::put_value(QorVariant& value)
{
    if (!value.IsUndefined())
        SetValue(value.ToDouble());
}

void Slider::OnMouseDown(const ElementMouseEvent& event)
{
    CRefPtr<WebKitControl> keep(this);
    SetValueFromMouseLocation(event);
    SetMouseCapture();
}

void Slider::OnMouseMove(const ElementMouseEvent& event)
{
    if (!IsLButtonDown() || !GotMousePress() || !HasMouseCapture())
        return;
    CRefPtr<WebKitControl> keep(this);
    SetValueFromMouseLocation(event);
    FireEvent(L"mousemovevaluechange", false, false);
}

void Slider::OnMouseUp(const ElementMouseEvent&)
{
    if (!GotMousePress() || !HasMouseCapture())
        return;
    CRefPtr<WebKitControl> keep(this);
    FireCommandUIEvent();
    FireEvent(L"valuechange", false, false);
}
