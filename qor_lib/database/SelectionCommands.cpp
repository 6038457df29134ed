#include "database/SelectionCommands.h"

#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionFilters.h"
#include "database/SelectionPickServices.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwTopology.h"

#include <QString>

namespace
{
// Selection lock, hidden or locked.
constexpr uint16_t c_Blocked = ObjectFlags::SelectionLock | ObjectFlags::Hidden | ObjectFlags::Locked;

bool Passes(const GeomObjectBase* object)
{
    return !AnySelectionFilter() || PassesSelectionFilter(object);
}

bool ShowsEditPoints(const GeomObjectBase* object)
{
    return object->IsShowingPoints() && object->HasEditPoints();
}

// Ends a command: the notice, a repaint and the snapshot's revision after a change.
bool Finish(bool changed)
{
    if (!changed)
        return false;
    SelectionChange();
    SelectionService::InvalidateViewports();
    SetSelectionUndoRevision();
    return true;
}

std::vector<BRep*> DocumentBReps()
{
    std::vector<BRep*> breps;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetBReps())
        if (auto* brep = dynamic_cast<BRep*>(object))
            breps.push_back(brep);
    return breps;
}

// Selects (or, inverting, flips) the unblocked parts that pass of the B-reps that already have a part of
// that kind selected; answers whether any B-rep had one.
template <typename Parts, typename HasSelection>
bool ExtendParts(bool invert, HasSelection hasSelection, Parts parts, bool& changed)
{
    bool any = false;
    for (BRep* brep : DocumentBReps())
    {
        if (!(brep->*hasSelection)())
            continue;
        any = true;
        for (const auto& part : (brep->*parts)())
        {
            if (part->HasFlag(c_Blocked) || !Passes(part.Get()))
                continue;
            if (invert || !part->IsSelected())
            {
                part->SetSelected(!part->IsSelected());
                changed = true;
            }
        }
    }
    return any;
}

// Sets (or flips) every edit point's selected bit; true when any bit changed.
bool SetEditPoints(GeomObjectBase* object, bool flip)
{
    std::vector<EditPoint>* points = object->GetEditPointsForSelection();
    bool changed = false;
    if (points)
        for (EditPoint& point : *points)
            if (flip || !(point.flags & EditPoint::Selected))
            {
                point.flags ^= EditPoint::Selected;
                changed = true;
            }
    return changed;
}

bool AllEditPointsSelected(const GeomObjectBase* object)
{
    for (const EditPoint& point : object->GetEditPoints())
        if (!(point.flags & EditPoint::Selected))
            return false;
    return true;
}

// The shared frame of select all and invert.
bool SelectOrInvertAll(bool invert)
{
    if (!GetGeometryDatabase())
        return false;
    SaveSelectionUndo();
    bool changed = false;
    bool subObjectMode = ExtendParts(invert, &BRep::HasEdgeSelection, &BRep::GetEdgeCurves, changed);
    subObjectMode = ExtendParts(invert, &BRep::HasFaceSelection, &BRep::GetFaces, changed) || subObjectMode;
    // With a filter the parts extend only when some passed.
    if (subObjectMode && AnySelectionFilter())
        subObjectMode = changed;

    for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
    {
        if (!Passes(object) || !ShowsEditPoints(object) || !HasSelectedEditPoint(object))
            continue;
        if (invert && AllEditPointsSelected(object))
            continue;
        changed = SetEditPoints(object, invert) || changed;
        subObjectMode = true;
    }
    if (subObjectMode)
        return Finish(changed);

    for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
    {
        if (object->HasFlag(c_Blocked) || !Passes(object))
            continue;
        if (ShowsEditPoints(object))
        {
            if (invert)
            {
                SetEditPoints(object, true);
                changed = true;
                continue;
            }
            changed = SetEditPoints(object, false) || changed;
        }
        if (invert)
        {
            object->SetSelected(!object->IsSelected());
            changed = true;
            continue;
        }
        const auto* brep = dynamic_cast<const BRep*>(object.Get());
        if (!(brep && brep->HasSubObjectSelection()) && !object->IsSelected())
        {
            object->SetSelected(true);
            changed = changed || object->IsSelected();
        }
    }
    return Finish(changed);
}

wchar_t Fold(wchar_t c)
{
    return wchar_t(QChar(char16_t(c)).toCaseFolded().unicode());
}
} // namespace

bool SelectAll()
{
    return SelectOrInvertAll(false);
}

bool InvertSelection()
{
    return SelectOrInvertAll(true);
}

bool DeselectAll()
{
    if (!GetGeometryDatabase())
        return false;
    SaveSelectionUndo();
    bool changed = false;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        if (!Passes(object))
            continue;
        if (ShowsEditPoints(object))
            if (std::vector<EditPoint>* points = object->GetEditPointsForSelection())
                for (EditPoint& point : *points)
                    if (point.flags & EditPoint::Selected)
                    {
                        point.flags &= uint8_t(~EditPoint::Selected);
                        changed = true;
                    }
        if (object->IsSelected() && !object->HasFlag(ObjectFlags::SelectionLock))
        {
            object->SetSelected(false);
            changed = true;
        }
    }
    return Finish(changed);
}

bool MatchesNamePattern(const std::wstring& name, const std::wstring& pattern)
{
    size_t n = 0, p = 0;
    size_t starPattern = std::wstring::npos, starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == L'*')
        {
            starPattern = ++p;
            starName = n;
        }
        else if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starPattern != std::wstring::npos)
        {
            p = starPattern;
            n = ++starName;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

bool SelectNamed(const std::wstring& pattern)
{
    if (pattern.empty() || !GetGeometryDatabase())
        return false;
    SaveSelectionUndo();
    const QString exact = QString::fromStdWString(pattern);
    const bool wildcards = pattern.find_first_of(L"*?") != std::wstring::npos;
    auto matches = [&](const std::wstring& name)
    {
        return QString::fromStdWString(name).compare(exact, Qt::CaseInsensitive) == 0 ||
               (wildcards && MatchesNamePattern(name, pattern));
    };
    std::vector<CRefPtr<GeomObjectBase>> matched;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        if (!object->GetName().empty() && Passes(object) && matches(object->GetName()))
            matched.emplace_back(object);

    bool changed = false;
    auto show = [&changed](GeomObjectBase* object)
    {
        if (!object->IsHidden())
            return;
        object->SetHidden(false);
        changed = true;
    };
    for (const CRefPtr<GeomObjectBase>& object : matched)
    {
        if (ChainHasFlag(object, ObjectFlags::Locked))
            continue;
        if (object->IsHidden())
        {
            show(object);
            std::vector<GeomObjectBase*> parts;
            object->CollectSubObjects(parts);
            for (GeomObjectBase* part : parts)
                show(part);
        }
        if (GeomObjectBase* top = GetTopLevelParent(object))
            show(top);
        if (!object->IsSelected())
        {
            object->SetSelected(true);
            changed = true;
        }
    }
    for (BRep* brep : DocumentBReps())
    {
        if (!brep->GetName().empty() && QString::fromStdWString(brep->GetName()).compare(exact, Qt::CaseInsensitive) == 0)
            changed = brep->ClearSubObjectSelection() || changed;
        else if (brep->IsSelected() && brep->HasSubObjectSelection())
        {
            // A match on parts selects the parts rather than the whole B-rep.
            brep->SetFlagBits(ObjectFlags::Selected, false);
            changed = true;
        }
    }
    return Finish(changed);
}

std::vector<GeomObjectBase*> GetLastCreated()
{
    std::vector<GeomObjectBase*> created;
    const auto revisions = GetSelectionServices().lastCommandRevisions;
    uint64_t begin = 0, end = 0;
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || !revisions || !revisions(begin, end))
        return created;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (object->GetAddedRevision() > begin && object->GetAddedRevision() <= end)
            created.push_back(object.Get());
    return created;
}

bool SelectLastCreated()
{
    if (!GetGeometryDatabase())
        return false;
    SaveSelectionUndo();
    bool changed = false;
    for (GeomObjectBase* object : GetLastCreated())
    {
        if (ChainHasFlag(object, ObjectFlags::Hidden | ObjectFlags::Locked) || object->IsSelected())
            continue;
        object->SetSelected(true);
        changed = true;
        if (auto* brep = dynamic_cast<BRep*>(object))
            brep->ClearSubObjectSelection();
    }
    return Finish(changed);
}

namespace
{
Curve* SelectedEdgeCurve(const IwEdge* edge)
{
    Curve* curve = edge ? GetQorEdgeCurve(edge->GetCurve()) : nullptr;
    return curve && curve->IsSelected() ? curve : nullptr;
}

// A loop qualifies by a selected naked edge, or by a selected edge whose neighbour in the loop (cyclically)
// is selected too.
bool LoopQualifies(const IwTArray<IwEdge*>& edges)
{
    const size_t count = edges.GetSize();
    for (size_t i = 0; i < count; ++i)
    {
        if (!SelectedEdgeCurve(edges[i]))
            continue;
        if (edges[i]->IsLamina())
            return true;
        if (SelectedEdgeCurve(edges[(i + count - 1) % count]) || SelectedEdgeCurve(edges[(i + 1) % count]))
            return true;
    }
    return false;
}

void LoopEdges(const IwLoop* loop, IwTArray<IwEdge*>& edges)
{
    const IwLoopuse* use = loop->GetLoopuse(IW_OT_SAME);
    if (!use)
        use = loop->GetLoopuse(IW_OT_OPPOSITE);
    if (use)
        use->GetEdges(edges);
}
} // namespace

bool SelectLoop()
{
    if (!GetGeometryDatabase() || GetGeometryDatabase()->GetBReps().empty())
        return false;
    SaveSelectionUndo();
    std::vector<IwTArray<IwEdge*>> qualifying;
    for (BRep* brep : DocumentBReps())
    {
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            if (!face->GetIwFace())
                continue;
            IwTArray<IwLoop*> loops;
            face->GetIwFace()->GetLoops(loops);
            for (size_t i = 0; i < loops.GetSize(); ++i)
            {
                IwTArray<IwEdge*> edges;
                LoopEdges(loops[i], edges);
                if (LoopQualifies(edges))
                    qualifying.push_back(std::move(edges));
            }
        }
    }
    bool changed = false;
    for (const IwTArray<IwEdge*>& edges : qualifying)
    {
        for (size_t i = 0; i < edges.GetSize(); ++i)
        {
            Curve* curve = edges[i] ? GetQorEdgeCurve(edges[i]->GetCurve()) : nullptr;
            if (curve && !curve->IsSelected())
            {
                curve->SetSelected(true);
                changed = true;
            }
        }
    }
    return Finish(changed);
}

bool SelectVisible()
{
    const auto collect = GetSelectionPickServices().collectVisibleObjects;
    if (!GetGeometryDatabase() || !collect)
        return false;
    SaveSelectionUndo();
    std::set<GeomObjectBase*> visible;
    collect(visible);
    bool changed = false;
    for (GeomObjectBase* object : visible)
    {
        GeomObjectBase* owner = GetTopLevelParent(object);
        const auto* brep = dynamic_cast<const BRep*>(owner);
        if (!owner || (brep && brep->HasSubObjectSelection()) || !Passes(owner) || owner->IsSelected())
            continue;
        owner->SetSelected(true);
        changed = changed || owner->IsSelected();
    }
    return Finish(changed);
}
