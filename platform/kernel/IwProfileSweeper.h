#pragma once

// The rail sweeper driven by profiles: a subclass answers, per profile and per side of its rail parameter,
// the profile transformed to the section parameters there; between two profiles the sweeper blends the two
// transformed profiles (linearly in the rail parameter). Each span between given section parameters and
// the rail knots where its curvature may jump is skinned through sections of its own, added where the skin
// strays until it follows the transformed profiles within a hundredth of the tolerance, and the spans are
// joined. The surface runs along the rail
// in u, over 0 … 1 across the primary rail's interval, and along the profiles in v; at every given section
// parameter it passes through the blended profiles exactly.

#include "platform/kernel/IwSurfaceSweeper.h"

#include <memory>
#include <vector>

class IwSweepProfile;
struct NLibSurface;
struct NLibWorkspace;
class IwSweepRail;

class IwProfileSweeper : public IwSurfaceSweeper
{
public:
    explicit IwProfileSweeper(double tolerance);
    ~IwProfileSweeper() override;

    // Profiles in rail order; the sweeper takes them over.
    void AddProfile(IwSweepProfile* profile);
    std::size_t GetProfileCount() const { return m_profiles.size(); }
    const IwSweepProfile& GetProfile(std::size_t index) const { return *m_profiles[index]; }

    // The rails of the segment being swept, made on the curves (the secondary may be null), which the
    // sweeper takes over; the previous rails and their curves are freed.
    void SetRails(IwContext& context, IwBSplineCurve* primary, IwBSplineCurve* secondary);
    const IwSweepRail* GetPrimaryRail() const { return m_primary.get(); }
    const IwSweepRail* GetSecondaryRail() const { return m_secondary.get(); }

    // Sizes `out` to the parameters and sets a new curve (the sweeper's) at each parameter inside the
    // profile's stretch on the side (0 before its parameter, else after), null elsewhere; all answers of one
    // sweep run over one parameter interval. IW_SUCCESS, or IW_ERR_GENERAL to end the sweep.
    virtual IwStatus SweepProfile(IwContext& context, const IwSweepProfile& profile,
                                  const std::vector<double>& parameters, int side,
                                  std::vector<IwBSplineCurve*>& out) = 0;

    // The surface over the section parameters (SetSectionParameters) along the primary rail; IW_ERR_GENERAL
    // and no surface without profiles, a primary rail or at least two increasing parameters, or when a
    // profile's answer is missing.
    IwStatus CreateRailSweep(IwContext& context, IwBSplineSurface*& surface);

private:
    // The skin of the sections over one span of the rail, between the increasing stations (its ends and the
    // smooth rail knots inside), refined until it follows them.
    IwStatus SkinSpan(IwContext& context, const std::vector<double>& stations, NLibWorkspace& workspace,
                      NLibSurface*& record);
    // The blended sections at the parameters, for the skinning of the base.
    IwStatus SweepProfile(IwContext& context, const std::vector<double>& parameters,
                          std::vector<IwBSplineCurve*>& sections) final;

    double m_tolerance;
    std::vector<std::unique_ptr<IwSweepProfile>> m_profiles;
    std::unique_ptr<IwBSplineCurve> m_primaryCurve, m_secondaryCurve;
    std::unique_ptr<IwSweepRail> m_primary, m_secondary;
};
