#include "factories/solids/InsetFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/solids/BrepOffsets.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwOffsetExecutive.h"

#include <QString>

#include <cmath>
#include <map>
#include <memory>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},      {FactoryInput_Double, L"Thickness"},
    {FactoryInput_String, L"Direction"},        {FactoryInput_Bool, L"Expand"},
    {FactoryInput_Bool, L"Separate height"},    {FactoryInput_Double, L"Height"},
    {FactoryInput_Bool, L"Grooved"},            {FactoryInput_Double, L"Groove width"}};

const bool c_Registered = RegisterDrawingFactory<InsetFactory>();

struct InsetOptions
{
    double thickness = 0;
    double height = 0;
    bool expand = false;
    // Only a band of this width along the border is pushed (0: the whole part inside the border).
    double grooveWidth = 0;
    // The pushed parts as objects of their own (a groove of no width).
    bool separateParts = false;
};

// The parent with its chosen faces inset: its pieces and the pushed parts replace it. Nothing changes when
// the kernel refuses.
void InsetFaces(BRep* parent, const std::vector<Face*>& faces, const InsetOptions& options,
                GeometryFactoryBase::ObjectVector& removed, GeometryFactoryBase::ObjectVector& created)
{
    IwContext* context = GetIwContext();
    std::unique_ptr<IwBrep> work(NewIwBrep(parent->GetIwBrep()));
    if (!context || !work)
        return;
    std::vector<IwFace*> source, matching;
    for (Face* face : faces)
        source.push_back(face->GetIwFace());
    if (!GetMatchingFacesInCopiedBrep(parent->GetIwBrep(), work.get(), source, matching))
        return;
    IwTArray<IwFace*> chosen;
    for (IwFace* face : matching)
        chosen.Add(face);
    double tolerance = GetRelativeTolerance(work.get(), false);
    double smallest = std::min(std::abs(options.height), std::abs(options.thickness));
    if (options.grooveWidth > 0)
        smallest = std::min(smallest, options.grooveWidth);
    if (smallest > 1e-12)
        tolerance = std::min(tolerance, smallest / 50);
    IwBrep* result = nullptr;
    IwBrep* parts = nullptr;
    if (IwOffsetExecutive::InsetFaces(*context, work.get(), chosen, std::abs(options.thickness), options.expand,
                                      options.grooveWidth, options.height, tolerance, result,
                                      options.separateParts ? &parts : nullptr) != IW_SUCCESS)
        return;
    GeometryFactoryBase::ObjectVector made;
    const bool whole = AppendCheckedPieces(result, parent, made) && (!parts || AppendCheckedPieces(parts, parent, made));
    if (!whole)
        return;
    created.insert(created.end(), made.begin(), made.end());
    removed.emplace_back(parent);
}
}

void InsetFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void InsetFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    InsetOptions options;
    if (!GetObjectListInput(0, list) || !GetFiniteDoubleInput(*this, 1, options.thickness))
        return;
    std::wstring direction;
    const bool outwards = GetStringInput(2, direction) &&
        QString::fromStdWString(direction).compare(QStringLiteral("Outwards"), Qt::CaseInsensitive) == 0;
    if (outwards)
        GetBoolInput(3, options.expand);
    options.height = options.thickness;
    bool separateHeight = false;
    if (GetBoolInput(4, separateHeight) && separateHeight)
        GetFiniteDoubleInput(*this, 5, options.height);
    if (outwards)
        options.height = -options.height;
    bool grooved = false;
    double grooveWidth = 0;
    GetBoolInput(6, grooved);
    if (grooved)
        GetFiniteDoubleInput(*this, 7, grooveWidth);
    // A groove of no width leaves the pushed parts as objects of their own, where they were pushed in.
    options.separateParts = grooved && grooveWidth == 0 && options.height >= 0;
    options.grooveWidth = grooved ? std::abs(grooveWidth) : 0;
    std::vector<Face*> faces;
    list->GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> byParent;
    GatherBrepFaces(faces, byParent);
    for (const auto& [parent, chosen] : byParent)
        InsetFaces(parent, chosen, options, removed, created);
}
