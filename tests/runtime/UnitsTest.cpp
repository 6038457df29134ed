/*
 * Checks the unit helpers: the tolerance taken from the size of a box, names and file codes, scale
 * factors, labels, and the change of unit system. The first two tests call plain functions. The
 * later ones install a FakeHost through SetUnitSystemHost, let UnitSystemChange and the label
 * functions work through it, and read back what it recorded. The installed host is shared state,
 * so HostScope takes it out again when a test ends.
 */
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Units, RelativeToleranceFollowsTheBoxDiagonal)
{
    struct Case
    {
        double diagonal, tolerance;
    };
    // The points lie on the x axis, so the diagonal is the given length. Diagonals 0.5 and 1000
    // give a hundred-thousandth of themselves, 5e-6 and 0.01, while 1, 50 and 80 give the flat
    // 0.001, as does a diagonal of zero.
    for (const Case& c : {Case{0.5, 5e-6}, Case{1, 0.001}, Case{50, 0.001}, Case{80, 0.001}, Case{1000, 0.01},
                          Case{0, 0.001}})
    {
        const std::vector<BasePoint3D<double>> points{{0, 0, 0}, {c.diagonal, 0, 0}};
        EXPECT_DOUBLE_EQ(GetRelativeTolerance(points), c.tolerance) << c.diagonal;
    }
    // A box without extents gets the same default as a zero diagonal.
    EXPECT_EQ(GetRelativeTolerance(BoundingBox()), 0.001);
    // Homogeneous points count at their weighted position.
    const BasePoint4D<double> weighted[2] = {{0, 0, 0, 1}, {2000, 0, 0, 2}};
    // Dividing by the weight turns (2000, 0, 0, 2) into (1000, 0, 0), so the result matches the
    // plain case of 1000 above.
    EXPECT_DOUBLE_EQ(GetRelativeTolerance(weighted, 2), 0.01);
}

TEST(Units, NamesFactorsAndFileCodes)
{
    EXPECT_EQ(UnitsToString(UnitSystem_Inches), L"Inches");
    // A value without a name of its own gets the text of UnitSystem_None.
    EXPECT_EQ(UnitsToString(static_cast<UnitSystem_Type>(12)), L"No unit system");
    EXPECT_EQ(ParseUnits(L"inCHes"), UnitSystem_Inches);
    EXPECT_EQ(ParseUnits(L"no UNIT system"), UnitSystem_None);
    // Only full names are parsed here; the short label mm falls back to none.
    EXPECT_EQ(ParseUnits(L"mm"), UnitSystem_None);
    EXPECT_EQ(DistanceDisplayToString(DistanceDisplay_FeetAndInches), L"Feet & Inches");
    EXPECT_EQ(ParseDistanceDisplay(L"feet & inches"), DistanceDisplay_FeetAndInches);
    // Unknown text falls back to decimal.
    EXPECT_EQ(ParseDistanceDisplay(L"metric"), DistanceDisplay_Decimal);

    EXPECT_DOUBLE_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_Meters, UnitSystem_Millimeters), 1000);
    // The factor multiplies a length in the first unit to give it in the second: 12 inches times
    // 1/12 is 1 foot.
    EXPECT_DOUBLE_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_Inches, UnitSystem_Feet), 1.0 / 12);
    EXPECT_DOUBLE_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_Millimeters, UnitSystem_Inches), 1 / 25.4);
    EXPECT_DOUBLE_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_Miles, UnitSystem_Kilometers), 1.609344);
    // Without a unit system on either side there is nothing to convert, so the factor is exactly
    // 1.
    EXPECT_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_None, UnitSystem_Meters), 1);
    EXPECT_EQ(GetUnitSystemChangeScaleFactor(UnitSystem_Feet, UnitSystem_None), 1);

    // The loop steps through the numeric values from none to miles, and each must survive the trip
    // to its file code and back.
    for (int units = UnitSystem_None; units <= UnitSystem_Miles; ++units)
        EXPECT_EQ(ConvertFromONUnits(ConvertToONUnits(static_cast<UnitSystem_Type>(units))), units);
    EXPECT_EQ(ConvertToONUnits(UnitSystem_Feet), 9);
    EXPECT_EQ(ConvertFromONUnits(1), UnitSystem_None); // microns
}

namespace
{
// Keeps the unit system in memory and records the calls made to it. The plain setter counts its
// calls and the undoable one does not, so a test can tell which of the two was used.
class FakeHost : public IUnitSystemHost
{
public:
    UnitSystem_Type GetUnitSystem() const override { return m_units; }
    void SetUnitSystem(UnitSystem_Type units) override
    {
        m_units = units;
        ++m_plainSets;
    }
    bool ScaleOnUnitChange() const override { return m_scale; }
    std::wstring LookUpUIText(const std::wstring& key) const override
    {
        return key == L"Millimeters label" ? L"mm" : key == L"Inches label" ? L"in" : L"";
    }
    void LaunchCommand(const std::wstring& name, std::function<void()> body) override
    {
        m_command = name;
        // The body runs at once, so its effects can be checked as soon as UnitSystemChange
        // returns.
        body();
    }
    void ScaleModel(const BaseMatrix<double>& scale, const BaseMatrix<double>& inverse, double factor) override
    {
        // 25.4 millimeters should become 1 inch. The inverse is applied to the scaled point, so it
        // has to lead back to 25.4.
        m_scaledLine = scale.TransformNoW(BasePoint3D<double>{25.4, 0, 0});
        m_unscaled = inverse.TransformNoW(m_scaledLine);
        m_factor = factor;
    }
    void SetUnitSystemUndoable(UnitSystem_Type units) override { m_units = units; }

    UnitSystem_Type m_units = UnitSystem_Millimeters;
    bool m_scale = true;
    int m_plainSets = 0;
    std::wstring m_command;
    BasePoint3D<double> m_scaledLine, m_unscaled;
    // Stays 0 as long as ScaleModel has not been called.
    double m_factor = 0;
};

// Declare it after the host: it is then destroyed first, and the installed pointer never outlives
// the object.
struct HostScope
{
    explicit HostScope(IUnitSystemHost* host) { SetUnitSystemHost(host); }
    ~HostScope() { SetUnitSystemHost(nullptr); }
};
}

TEST(Units, ChangingUnitsScalesTheModelInOneCommand)
{
    FakeHost host;
    HostScope scope(&host);
    UnitSystemChange(UnitSystem_Millimeters, UnitSystem_Inches);
    EXPECT_EQ(host.m_command, L"Change unit system");
    EXPECT_NEAR(host.m_scaledLine.DistanceTo({1, 0, 0}), 0, 1e-15);
    EXPECT_NEAR(host.m_unscaled.DistanceTo({25.4, 0, 0}), 0, 1e-12);
    EXPECT_DOUBLE_EQ(host.m_factor, 1 / 25.4);
    EXPECT_EQ(host.m_units, UnitSystem_Inches);
    // No plain set: the new system was stored through the undoable setter.
    EXPECT_EQ(host.m_plainSets, 0);
}

TEST(Units, ChangingUnitsWithoutScalingOnlySetsTheSystem)
{
    FakeHost host;
    HostScope scope(&host);
    host.m_scale = false;
    UnitSystemChange(UnitSystem_Millimeters, UnitSystem_Inches);
    EXPECT_TRUE(host.m_command.empty());
    EXPECT_EQ(host.m_units, UnitSystem_Inches);

    // Scaling is wanted this time, but the model had no units to scale from. So again no command
    // runs, and the plain setter is called a second time.
    host.m_scale = true;
    host.m_units = UnitSystem_None;
    UnitSystemChange(UnitSystem_None, UnitSystem_Millimeters);
    EXPECT_TRUE(host.m_command.empty());
    EXPECT_EQ(host.m_factor, 0);
    EXPECT_EQ(host.m_units, UnitSystem_Millimeters);
    EXPECT_EQ(host.m_plainSets, 2);

    // Changing to the same system does not even call the setter; the count stays at 2.
    UnitSystemChange(UnitSystem_Millimeters, UnitSystem_Millimeters);
    EXPECT_EQ(host.m_plainSets, 2);
}

TEST(Units, LabelsComeFromTheUserInterface)
{
    std::wstring label = L"unchanged";
    GetUnitSystemLabel(UnitSystem_Millimeters, label);
    EXPECT_EQ(label, L"unchanged"); // no user interface to ask

    FakeHost host;
    HostScope scope(&host);
    GetUnitSystemLabel(UnitSystem_Millimeters, label);
    EXPECT_EQ(label, L"mm");
    // With a host installed, having no unit system clears the label instead of leaving the old
    // text.
    GetUnitSystemLabel(UnitSystem_None, label);
    EXPECT_EQ(label, L"");
    // Without a unit argument the label is that of the host's current system, which starts as
    // millimeters.
    GetUnitSystemLabel(label);
    EXPECT_EQ(label, L"mm");
    // Labels are matched without regard to case.
    EXPECT_EQ(ParseUnitSystemLabel(L"MM"), UnitSystem_Millimeters);
    EXPECT_EQ(ParseUnitSystemLabel(L"in"), UnitSystem_Inches);
    EXPECT_EQ(ParseUnitSystemLabel(L""), UnitSystem_None);
    EXPECT_EQ(ParseUnits(L"mm"), UnitSystem_None);
}
