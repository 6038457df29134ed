#pragma once

// The base of the deformation commands (flow, twist): transform factories without one affine transform,
// so that no proxies are shown and selected faces are deformed as new B-reps made of copies of them.  Each
// pass builds one deformer and runs every original through it.

#include "factories/deform/DeformObject.h"
#include "factories/editing/TransformFactoryBase.h"

class DeformFactoryBase : public TransformFactoryBase
{
public:
    // Originals of the last pass whose deformation failed and that were kept as they were.
    size_t CountFailed() const { return m_Failed; }
    // Results calculated in the command processor arrive with their relations but without the pass's map
    // from results to originals, which the originals' removal needs: it is rebuilt from the relations.
    void EraseOriginalObjects(const ObjectVector& originals) override;

protected:
    // Every original through DeformObject; results are appended to created and related to their originals.
    void DeformOriginals(const ObjectVector& originals, IwSpaceDeformer& deformer, ObjectVector& created);
    // The common per-object step: a result is appended, mapped to its original and related to it (replaced,
    // or copied); a failure is counted.
    void AddOutcome(GeomObjectBase* original, DeformOutcome_Type outcome, GeomObjectBase* result,
                    ObjectVector& created);
    // Clears the failure count at the start of a pass.
    void BeginPass() { m_Failed = 0; }
    // Tells the user, in the log, how many objects kept their shape because their deformation failed.
    void ReportFailures() const;

private:
    size_t m_Failed = 0;
};
