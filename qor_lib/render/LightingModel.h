#pragma once

// Lighting by direction only: fixed lights, no positions or falloff, both sides of a surface lit alike.
// A model gives the light arriving around a direction; it is baked into the light maps and shades points
// directly for the software rasterizer.

#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include <cstdint>

class View;

class LightingModel
{
public:
    virtual ~LightingModel() = default;
    // Light arriving from the directions around a unit vector, not clamped.
    virtual double EvaluateVector(const BasePoint3D<double>& direction) const = 0;
    // Turns the model's light directions (not renormalised).
    virtual void Transform(const BaseMatrix<double>& matrix) = 0;

    // Prepares Shade for the view: unless the lights are fixed in the world they follow the camera.
    void InitDirectShading(const View* view);
    // The lit colour (0xFFRRGGBB) of a surface point of the colour (0x??RRGGBB), normal of unit length.
    uint32_t Shade(const BasePoint3D<double>& point, const BasePoint3D<double>& normal, uint32_t color) const;

private:
    const View* m_View = nullptr;
    bool m_Metallic = false;
    bool m_Specular = false;
    double m_SpecularExponent = 1;
    double m_SpecularGain = 1;
};

// A key light, an accent and ten fill lights spread across the sky.
class KeyPlusFillLightingModel : public LightingModel
{
public:
    KeyPlusFillLightingModel(const BasePoint3D<double>& direction, double keyLevel, double fillLevel);
    double EvaluateVector(const BasePoint3D<double>& direction) const override;
    void Transform(const BaseMatrix<double>& matrix) override;

    const BasePoint3D<double>& GetKeyDirection() const { return m_Key; }

private:
    BasePoint3D<double> m_Key, m_Accent, m_Fills[10];
    double m_KeyLevel, m_FillLevel, m_PerFillLevel, m_AccentLevel;
};

class HemisphereLightingModel : public LightingModel
{
public:
    double EvaluateVector(const BasePoint3D<double>& direction) const override;
    void Transform(const BaseMatrix<double>& matrix) override { m_Up = matrix.TransformVector(m_Up); }

private:
    BasePoint3D<double> m_Up{0, 0, 1};
};

class HeadlightLightingModel : public LightingModel
{
public:
    double EvaluateVector(const BasePoint3D<double>& direction) const override;
    void Transform(const BaseMatrix<double>& matrix) override { m_Direction = matrix.TransformVector(m_Direction); }

private:
    BasePoint3D<double> m_Direction{0, 1, 0};
};

// The model of the lighting settings' style (the caller deletes it).
LightingModel* CreateLightingModel();
void GetSpecularLightingSettings(bool& enabled, double& focusSize, double& brightness);
// The exponent p = focusSize⁴ × 63 + 1 and the gain g = 2 × brightness of highlights.
void CalcSpecularValues(double focusSize, double brightness, double& p, double& g);
// v raised to about p (a rational approximation) and scaled by g, in 0 … 1.
double SpecularValue(double v, double p, double g);
