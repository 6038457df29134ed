/*
 * Computes direction-only light and turns it into surface colours. CreateLightingModel picks a
 * model from the settings; the light maps call its EvaluateVector directly, while direct shading
 * calls InitDirectShading once and then Shade per point. EvaluateVector takes the absolute value
 * of each dot product, so a normal and its opposite get the same light. Its result may pass 1, and
 * callers clamp it before use. Highlights in both paths go through CalcSpecularValues and
 * SpecularValue, so they share one curve.
 */
#include "render/LightingModel.h"

#include "render/LightingSettings.h"
#include "runtime/ParamPlane.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Degree = 0.017453292519943295;

// A zero vector comes back unchanged instead of being divided by zero.
P3 Normalized(const P3& v)
{
    const double length = v.Length();
    return length > 0 ? v / length : v;
}

P3 Rotated(const P3& v, const P3& axis, double degrees)
{
    return RotateVectorAroundVector(v, axis, degrees * c_Degree);
}

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

void GetSpecularLightingSettings(bool& enabled, double& focusSize, double& brightness)
{
    const LightingSettings& settings = GetLightingSettings();
    enabled = settings.specularHighlights;
    focusSize = settings.specularFocusSize;
    brightness = settings.specularBrightness;
}

// Focus sizes 0 … 1 give exponents 1 … 64, a larger one making a tighter highlight. The defaults
// 0.75 and 0.5 give p ≈ 20.9 and g = 1.
void CalcSpecularValues(double focusSize, double brightness, double& p, double& g)
{
    p = focusSize * focusSize * focusSize * focusSize * 63 + 1;
    g = 2 * brightness;
}

double SpecularValue(double v, double p, double g)
{
    // With v = 0.9 and p = 21, q = 0.9 + 2.1 = 3 and the ratio is 0.3, while v = 1 stays 1. For v
    // in 0 … 1 and p ≥ 1, q is at least 1; the test guards other input from a division by zero.
    const double q = v + p * (1 - v);
    return Clamp01((q > 1e-12 ? v / q : v) * g);
}

// The ten fills share the fill level equally and the accent gets 1.75 shares: a level of 0.4 gives
// 0.04 per fill and 0.07 for the accent.
KeyPlusFillLightingModel::KeyPlusFillLightingModel(const P3& direction, double keyLevel, double fillLevel)
    : m_KeyLevel(keyLevel), m_FillLevel(fillLevel), m_PerFillLevel(fillLevel / 10),
      m_AccentLevel(fillLevel / 10 * 1.75)
{
    const P3 X{1, 0, 0}, Z{0, 0, 1};
    // The unit key direction for which the rotations below are laid out. The default light
    // direction (1, 1, −1), negated and normalised, is this same vector, so no turn is needed
    // then.
    const P3 base = P3{-1, -1, 1} * 0.5773502691896258;
    P3 fillStart = Rotated(Rotated(base, Z, 100), X, 90);
    P3 fillEnd = Rotated(Rotated(base, Z, 45), X, 45);
    m_Accent = Rotated(Rotated(base, Z, 45), X, -45);
    // The setting points the way the light travels, the model towards the light.
    m_Key = Normalized(-direction);
    // The lights keep their places around the key light wherever it points.
    if ((base - m_Key).LengthSq() > 1e-12)
    {
        BaseMatrix<double> turn;
        turn.FrameToFrame(BaseParamPlane<double>({0, 0, 0}, base), BaseParamPlane<double>({0, 0, 0}, m_Key));
        fillStart = turn.TransformVector(fillStart);
        fillEnd = turn.TransformVector(fillEnd);
        m_Accent = turn.TransformVector(m_Accent);
    }
    // Dividing by 9 puts the first and last of the ten fills exactly on the two ends; points
    // between lie on the chord and need normalising.
    for (int i = 0; i < 10; ++i)
        m_Fills[i] = Normalized(fillStart + (fillEnd - fillStart) * (i / 9.0));
}

double KeyPlusFillLightingModel::EvaluateVector(const P3& n) const
{
    double light = std::abs(n.Dot(m_Key)) * m_KeyLevel + std::abs(n.Dot(m_Accent)) * m_AccentLevel;
    for (const P3& fill : m_Fills)
        light += std::abs(n.Dot(fill)) * m_PerFillLevel;
    return light;
}

// Expects a pure rotation: a scale in the matrix would stay in the directions and change the
// brightness.
void KeyPlusFillLightingModel::Transform(const BaseMatrix<double>& matrix)
{
    m_Key = matrix.TransformVector(m_Key);
    m_Accent = matrix.TransformVector(m_Accent);
    for (P3& fill : m_Fills)
        fill = matrix.TransformVector(fill);
}

double HemisphereLightingModel::EvaluateVector(const P3& n) const
{
    // Ranges from 0.5 for a normal square to the up axis to 1 along it.
    return 0.5 + 0.5 * std::abs(n.Dot(m_Up));
}

double HeadlightLightingModel::EvaluateVector(const P3& n) const
{
    return 0.25 + 0.75 * std::abs(n.Dot(m_Direction));
}

// A style outside the cases gets the default levels 0.9 and 0.4. KeyOnly also puts out the accent,
// whose level derives from the fill. The hemisphere and headlight models use neither the levels
// nor the light direction.
LightingModel* CreateLightingModel()
{
    const LightingSettings& settings = GetLightingSettings();
    double key = 0.9, fill = 0.4;
    switch (settings.lightingStyle)
    {
    case LightingStyle_MoreFill:
        key = 0.6, fill = 0.7;
        break;
    case LightingStyle_LessFill:
        key = 1.0, fill = 0.2;
        break;
    case LightingStyle_KeyOnly:
        key = 1.0, fill = 0;
        break;
    case LightingStyle_CustomLevels:
        key = settings.customKeyLightLevel, fill = settings.customFillLightLevel;
        break;
    case LightingStyle_Hemispheric:
        return new HemisphereLightingModel;
    case LightingStyle_Headlight:
        return new HeadlightLightingModel;
    default:
        break;
    }
    return new KeyPlusFillLightingModel(settings.lightDirection, key, fill);
}

// Call it once per model: Transform turns the directions in place, so a second call would add its
// turn to the first. The view is kept by pointer and must outlive the Shade calls.
void LightingModel::InitDirectShading(const View* view)
{
    m_View = view;
    const LightingSettings& settings = GetLightingSettings();
    if (view && !settings.fixedLightPositions)
    {
        // The lights keep their place relative to the camera: the model's frame (up third) is turned by the
        // transpose of the view's rotation with its second and third axes exchanged.
        BaseMatrix<double> turn;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // j = 0, 1, 2 reads columns 0, 2, 1.
                const int column = j == 1 ? 2 : j == 2 ? 1 : 0;
                turn.m[j][i] = view->ViewMatrix.m[i][column];
            }
        Transform(turn);
    }
    m_Metallic = settings.metallicLighting;
    m_Specular = settings.specularHighlights;
    if (m_Specular)
        CalcSpecularValues(settings.specularFocusSize, settings.specularBrightness, m_SpecularExponent,
                           m_SpecularGain);
}

uint32_t LightingModel::Shade(const P3& point, const P3& normal, uint32_t color) const
{
    P3 reflected;
    if ((m_Metallic || m_Specular) && m_View)
    {
        // A perspective eye direction differs from point to point; a parallel view has one for
        // all.
        const P3 eye = m_View->Perspective ? Normalized(m_View->Camera - point) : -m_View->Direction;
        // Mirrors the eye direction about the normal: (0.6, 0, 0.8) about (0, 0, 1) gives (−0.6,
        // 0, 0.8). A normal not of unit length would skew it.
        reflected = normal * (2 * eye.Dot(normal)) - eye;
    }
    const double v = Clamp01(EvaluateVector(m_Metallic ? reflected : normal));
    double channels[3] = {((color >> 16) & 0xFF) / 255.0 * v, ((color >> 8) & 0xFF) / 255.0 * v,
                          (color & 0xFF) / 255.0 * v};
    if (m_Specular)
    {
        // Metallic shading has already evaluated the reflected direction, so v is reused.
        const double s = SpecularValue(m_Metallic ? v : Clamp01(EvaluateVector(reflected)), m_SpecularExponent,
                                       m_SpecularGain);
        // Moves the channel the fraction s of its way to white, so it cannot pass 1: 0.4 with s =
        // 0.5 becomes 0.7.
        for (double& c : channels)
            c = c + s * (1 - c);
    }
    uint32_t result = 0xFF000000;
    // Shifts of 16, 8 and 0 place red, green and blue. The cast truncates: 0.7 gives 178.
    for (int i = 0; i < 3; ++i)
        result |= uint32_t(std::max(0.0, std::min(channels[i], 1.0)) * 255) << (16 - 8 * i);
    return result;
}
