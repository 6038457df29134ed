/*
 * Gives the number tests a known locale and a known unit system. Both helpers work by scope: the
 * constructor changes process-wide state and the destructor undoes it, so an object has to live as
 * long as the calls that depend on it.
 */
#pragma once

#include "runtime/NumberText.h"
#include "runtime/Units.h"

#include <QLocale>

#include <functional>
#include <string>
#include <utility>

// Pins the user's number locale (and with it the decimal separator) for one test.
class PinnedNumberLocale
{
public:
    // The old locale is saved in the initializer list, before the body replaces it.
    explicit PinnedNumberLocale(const QLocale& locale) : m_Saved(GetUserNumberLocale())
    {
        SetUserNumberLocale(locale);
    }
    ~PinnedNumberLocale() { SetUserNumberLocale(m_Saved); }
    PinnedNumberLocale(const PinnedNumberLocale&) = delete;
    PinnedNumberLocale& operator=(const PinnedNumberLocale&) = delete;

private:
    QLocale m_Saved;
};

// A document in the given unit system whose interface labels are the usual short ones.
class TestUnitDocument : public IUnitSystemHost
{
public:
    explicit TestUnitDocument(UnitSystem_Type units) : m_Units(units) { SetUnitSystemHost(this); }
    // Leaves no host at all rather than the previous one, so two of these documents should not
    // overlap.
    ~TestUnitDocument() override { SetUnitSystemHost(nullptr); }

    UnitSystem_Type GetUnitSystem() const override { return m_Units; }
    void SetUnitSystem(UnitSystem_Type units) override { m_Units = units; }
    bool ScaleOnUnitChange() const override { return false; }
    std::wstring LookUpUIText(const std::wstring& key) const override
    {
        static const std::pair<const wchar_t*, const wchar_t*> c_Labels[] = {
            {L"Millimeters label", L"mm"}, {L"Centimeters label", L"cm"}, {L"Meters label", L"m"},
            {L"Kilometers label", L"km"},  {L"Inches label", L"in"},      {L"Feet label", L"ft"},
            {L"Miles label", L"mi"}};
        for (const auto& [labelKey, label] : c_Labels)
        {
            // Keys are compared exactly, and an unknown key gives an empty string.
            if (key == labelKey)
                return label;
        }
        return std::wstring();
    }
    // The body runs at once, before the call returns.
    void LaunchCommand(const std::wstring&, std::function<void()> body) override { body(); }
    void ScaleModel(const BaseMatrix<double>&, const BaseMatrix<double>&, double) override {}
    void SetUnitSystemUndoable(UnitSystem_Type units) override { m_Units = units; }

private:
    UnitSystem_Type m_Units;
};

// The pair differs in the decimal separator: a point here, a comma below.
inline const QLocale c_PointLocale{QLocale::English, QLocale::UnitedStates};
inline const QLocale c_CommaLocale{QLocale::German, QLocale::Germany};
