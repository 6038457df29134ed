#pragma once

// "qor:Slider": a number chosen by dragging a knob along a horizontal track.  The range may be split at a
// middle value ("mid"), so that each half of the track covers one part of the range (a scale factor whose
// middle is 1).  min may be greater than max; the value stays between the two.  The element inserts its
// knob as two images (plain and highlighted, the style sheet shows one) and places them along the track
// as a share of its width, which holds through every layout.  Pages read and set "value" and hear "mousemovevaluechange" while the knob is
// dragged and "valuechange" when it is let go.  Main thread only.

#include "ui/WebKitControl.h"

#include <string>

class Slider : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(Slider)
public:
    Slider();
    ~Slider() override;

    double GetValue() const { return m_Value; }
    // Clamps to the range; a change is announced as "value" and moves the knob.
    void SetValue(double value);
    // The knob's place along the track, 0 at min and 1 at max, 0.5 at mid when there is one.
    double GetKnobParameter() const;
    // The value the mouse at x pixels from the element's left edge stands for, on a track of that width.
    double ValueAtMouse(int x, int width) const;

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    void OnContentReady() override;
    void OnMouseDown(const ElementMouseEvent& event) override;
    void OnMouseMove(const ElementMouseEvent& event) override;
    void OnMouseUp(const ElementMouseEvent& event) override;

private:
    void SetValueFromMouseLocation(const ElementMouseEvent& event);
    void PlaceKnob();

    double m_Min = 0;
    double m_Max = 10;
    double m_Mid = 0;
    double m_Value = 0;
    bool m_HasMid = false;
    QWebElement m_Knob;
    QWebElement m_HighlightedKnob;
};

// The attribute parsed as a number in C notation, blanks trimmed; false when it is missing, empty or not a
// number.
bool GetNumber(WebKitControl& element, const std::wstring& attribute, double& out);
