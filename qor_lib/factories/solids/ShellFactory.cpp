#include "factories/solids/ShellFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/solids/BrepOffsets.h"
#include "objects/BRep.h"

#include <QString>

#include <map>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Double, L"Distance"}, {FactoryInput_String, L"Direction"}};

const bool c_Registered = RegisterDrawingFactory<ShellFactory>();

bool SameText(const std::wstring& text, const wchar_t* word)
{
    return QString::fromStdWString(text).compare(QString::fromWCharArray(word), Qt::CaseInsensitive) == 0;
}
}

void ShellFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ShellFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    double distance = 0;
    if (!GetObjectListInput(0, list) || !GetFiniteDoubleInput(*this, 1, distance) || distance < 1e-12)
        return;
    double thickness = -distance;
    bool centerline = false;
    std::wstring direction;
    if (GetStringInput(2, direction))
    {
        if (SameText(direction, L"Flip"))
            thickness = distance;
        else if (SameText(direction, L"Centerline"))
            centerline = true;
    }
    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
        ShellBrep(brep, {}, thickness, centerline, removed, created);
    std::vector<Face*> faces;
    list->GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> byParent;
    GatherBrepFaces(faces, byParent);
    for (const auto& [parent, chosen] : byParent)
        ShellBrep(parent, chosen, thickness, centerline, removed, created);
}
