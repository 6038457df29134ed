/*
 * Runs the originals of a pass through one deformer and turns each outcome into a result or a
 * counted failure. AddOutcome does the bookkeeping for each object, and the count it raises is
 * what ReportFailures logs. The count adds up until BeginPass clears it, so that call belongs
 * before the first object.
 */
#include "factories/deform/DeformFactoryBase.h"

#include "runtime/Log.h"

#include <string>

void DeformFactoryBase::DeformOriginals(const ObjectVector& originals, IwSpaceDeformer& deformer,
                                        ObjectVector& created)
{
    for (const CRefPtr<GeomObjectBase>& original : originals)
    {
        CRefPtr<GeomObjectBase> result;
        const DeformOutcome_Type outcome = DeformObject(original, &deformer, result);
        AddOutcome(original, outcome, result, created);
    }
}

void DeformFactoryBase::AddOutcome(GeomObjectBase* original, DeformOutcome_Type outcome,
                                   GeomObjectBase* result, ObjectVector& created)
{
    if (outcome == DeformOutcome_Failed)
        ++m_Failed;
    // Kinds that cannot be deformed fall through both tests: no result and no failure.
    if (outcome == DeformOutcome_Deformed && result)
        AddResult(original, result, created);
}

void DeformFactoryBase::EraseOriginalObjects(const ObjectVector& originals)
{
    // Only one-to-one replacements enter the map, so copies never point at an original. It must be
    // filled before the base class removes anything.
    if (createdToOriginal.empty())
        for (const RelationshipRecord& record : GetRelationshipRecords())
            if (record.relation == Relation_Replaces && record.inputs.size() == 1 &&
                record.outputs.size() == 1)
                createdToOriginal[record.outputs.front()] = record.inputs.front();
    TransformFactoryBase::EraseOriginalObjects(originals);
}

void DeformFactoryBase::ReportFailures() const
{
    if (m_Failed == 0)
        return;
    QorNSLog(std::wstring(GetName()) + L": " + std::to_wstring(m_Failed) +
             (m_Failed == 1
                  ? L" object could not be deformed within its tolerance and was left as it was."
                  : L" objects could not be deformed within their tolerance and were left as they were."));
}
