#include "factories/surfaces/SweepFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveBlend.h"
#include "objects/CurveConstructors.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "runtime/BoundingBox.h"
#include "runtime/Plane.h"
#include "script/List.h"

#include <QString>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Profiles"},
    {FactoryInput_ObjectList, L"Rails"},
    {FactoryInput_List, L"Orientations"},
    {FactoryInput_List, L"RailOrientations"},
    {FactoryInput_String, L"Pointy ends"},
    {FactoryInput_String, L"Twist"},
    {FactoryInput_Bool, L"Maintain height"},
    {FactoryInput_Bool, L"Cap ends"},
    {FactoryInput_Bool, L"Maintain tangent"},
    {FactoryInput_Object, L"Scaling rail"},
    {FactoryInput_String, L"Profile synch type"},
    {FactoryInput_Int, L"Num Profile Points"},
    {FactoryInput_Point, L"Flat direction"},
};

const bool c_Registered = RegisterDrawingFactory<SweepFactory>();

// The world plane every profile lies parallel to, tried XY, XZ, YZ; false when none.
bool FindAutoPositionPlane(const std::vector<Curve*>& profiles, BaseParamPlane<double>& plane)
{
    using P3 = BasePoint3D<double>;
    const BaseParamPlane<double> planes[] = {
        {{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const BaseParamPlane<double>& candidate : planes)
    {
        bool parallel = true;
        for (const Curve* profile : profiles)
            parallel = parallel && profile->IsOnParallelPlane(BasePlane<double>(P3(), candidate.zaxis));
        if (parallel)
        {
            plane = candidate;
            return true;
        }
    }
    return false;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(SweepFactory, GeometryFactoryBase)
{
    table.Getter(L"showCapEnds", &SweepFactory::get_showCapEnds);
}

void SweepFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

QorVariant SweepFactory::get_showCapEnds()
{
    CRefPtr<ObjectList> profileList, railList;
    std::vector<Curve*> profiles, rails;
    if (!GetObjectListInput(0, profileList) || !profileList || !GetObjectListInput(1, railList) || !railList)
        return false;
    profileList->GetCurves(profiles);
    railList->GetCurves(rails);
    for (const Curve* rail : rails)
        if (rail->IsClosed())
            return false;
    for (const Curve* profile : profiles)
        if (profile->IsClosed() && profile->IsPlanar())
            return true;
    return false;
}

void SweepFactory::AddSweptBodies(const std::vector<IwBrep*>& bodies, bool cap,
                                  const std::vector<GeomObjectBase*>& sources, ObjectVector& created)
{
    for (IwBrep* body : bodies)
    {
        CRefPtr<BRep> object = CreateCappedBRep(body, cap);
        if (!object)
            continue;
        RelateObjects(sources, object.Get(), Relation_MadeFrom);
        object->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(object.Get());
    }
}

void SweepFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> profileList, railList;
    if (!GetObjectListInput(0, profileList) || !profileList || !GetObjectListInput(1, railList) || !railList)
        return;
    std::vector<CurveOrientationData> stored;
    if (!GetOrientationListInput(2, stored) || stored.empty())
    {
        profileList->SortBySelectionOrder();
        railList->SortBySelectionOrder();
    }
    std::vector<Curve*> profiles, rails;
    profileList->GetCurves(profiles);
    railList->GetCurves(rails);
    if (profiles.empty() || rails.empty())
        return;

    std::vector<CurveOrientationData> railOrientations;
    CRefPtr<QorList> storedRails;
    if (!GetListInput(3, storedRails) || !storedRails || storedRails->Items().size() != rails.size())
    {
        // Written back so that the script sees, and can change, which way each rail runs.
        for (const Curve* rail : rails)
            railOrientations.push_back({!rail->IsClosed() && rail->IsClickSelectedNearEnd(), 0});
        StoreOrientationList(*this, 3, railOrientations);
    }
    railOrientations.clear();
    GetOrientationListInput(3, railOrientations);
    std::vector<CRefPtr<Curve>> working(rails.begin(), rails.end());
    for (size_t i = 0; i < working.size(); ++i)
    {
        if (railOrientations.size() == rails.size() && railOrientations[i].flipped)
            working[i] = CreateReversedCurve(rails[i]);
        if (working[i])
            TrueUpSegmentEnds(working[i], 2.0);
    }

    bool capEnds = false;
    GetBoolInput(7, capEnds);
    CRefPtr<Curve> scalingRail;
    GetObjectInput(9, scalingRail);
    std::wstring synchText;
    const MakeCompatible_Type synch = GetStringInput(10, synchText)
                                          ? ParseMakeCompatibleType(QString::fromStdWString(synchText))
                                          : MakeCompatible_Auto;
    unsigned long numPoints = 10;
    if (!GetPointCountInput(*this, 11, numPoints))
        return;

    BoundingBox railBox;
    for (const CRefPtr<Curve>& rail : working)
        if (rail)
        {
            const BoundingBox box = rail->GetTightBoundingBox(BaseParamPlane<double>());
            if (railBox.valid)
                railBox.Union(box);
            else
                railBox = box;
        }
    railBox.Grow(0.01);
    bool autoPosition = true;
    for (const Curve* profile : profiles)
        autoPosition = autoPosition && profile->GetTightBoundingBox(BaseParamPlane<double>()).IsDisjoint(railBox);
    BaseParamPlane<double> plane;
    autoPosition = autoPosition && FindAutoPositionPlane(profiles, plane);

    if (working.size() == 2)
    {
        if (working[0] && working[1])
            Do2RailSweep(working[0], working[1], rails[0], rails[1], scalingRail.Get(), profiles, capEnds, synch,
                         numPoints, autoPosition, plane, removed, created);
        return;
    }
    for (size_t i = 0; i < working.size(); ++i)
        if (working[i])
            Do1RailSweep(working[i], rails[i], scalingRail.Get(), profiles, capEnds, synch, numPoints, autoPosition,
                         plane, removed, created);
}
