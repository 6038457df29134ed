#pragma once

// The base of the commands that move, copy, rotate, scale, mirror, align and orient existing objects, and of
// the deformations.  It turns the object list of input 0 into the originals, lets the command produce the
// transformed objects, shows the originals hidden, as wireframe or as they are while the command runs, gives
// the results the originals' selection and removes the originals at commit unless copying.  Large selections
// preview as display-only proxies (the objects' display data drawn under a matrix) instead of transforming
// the geometry on every update; the real transform runs at commit.  Main thread only.

#include "commands/GeometryFactory.h"

#include <map>
#include <set>

// How the originals are shown while the command runs.
enum OriginalsDisplay_Type : int32_t
{
    OriginalsDisplay_Hidden = 0,
    // Visible, drawn as curves and edges only, deselected.
    OriginalsDisplay_Wireframe = 1,
    // Visible as usual, selection left alone.
    OriginalsDisplay_Normal = 2,
    // Nothing is done to them.
    OriginalsDisplay_Untouched = 3,
};

class TransformFactoryBase : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(TransformFactoryBase)
public:
    using GeometryFactoryBase::GetOriginalObjects;

    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    void AddCreatedObjectsToDatabase(const ObjectVector& objects) override;
    // Both act on the objects of input 0 as they are now; the lists handed in are ignored.
    void HideOriginalObjects(const ObjectVector& ignored) override;
    void RestoreOriginalObjects(const ObjectVector& ignored) override;
    // Without copies only the originals that gave a result are removed: an object whose kind has no
    // transformed form (a mesh, a construction line) stays rather than being lost.
    void EraseOriginalObjects(const ObjectVector& originals) override;
    // A B-rep that the command's transform moves in place hands its state to its copy itself.
    bool InputNeedsPreparing(GeomObjectBase& object) override;

    // The command's transform and normal matrix when the whole command is one affine transform.
    virtual bool GetTransform(BaseMatrix<double>& transform, BaseMatrix<double>& normal);
    virtual bool GetMakeCopies();
    // False when the inputs do not define a transform.
    virtual bool TransformObjects(const ObjectVector& originals, ObjectVector& created) = 0;

    // The originals: with copies every object of the list (faces and edges included), otherwise its top-level
    // objects only, so that parts of a B-rep never move on their own.  Saves their selection on first sight.
    bool GetOriginalObjects(ObjectVector& out);
    bool CreateTransformedObjects(const ObjectVector& originals, ObjectVector& created);
    // Whether this pass shows B-rep and curve proxies, and the command's transform (identity without one).
    void CreateProxiesSetup(const ObjectVector& objects, bool& brepProxies, bool& curveProxies,
                            BaseMatrix<double>* transform = nullptr, BaseMatrix<double>* normal = nullptr);
    // Transforms one object, or shows a proxy for it when allowed.  The result stands for `original` (the
    // object itself when null), which it replaces or copies.
    void ApplyXForm(GeomObjectBase* object, const BaseMatrix<double>& transform, const BaseMatrix<double>& normal,
                    bool allowBRepProxy, bool allowCurveProxy, ObjectVector& created,
                    GeomObjectBase* original = nullptr);

    OriginalsDisplay_Type GetOriginalsDisplay() const { return originalsDisplay; }
    void SetOriginalsDisplay(OriginalsDisplay_Type display) { originalsDisplay = display; }
    // Whether the results are copies when the command's own inputs do not say.
    void SetMakeCopies(bool copies) { makeCopies = copies; }
    const std::map<CRefPtr<GeomObjectBase>, CRefPtr<GeomObjectBase>>& GetCreatedToOriginal() const
    {
        return createdToOriginal;
    }
    // Originals of the last pass that gave no result.
    size_t CountNotTransformed() const;

    QorVariant get_numNotTransformed();
    // Commits this factory, then prepares the originals of the factory passed, if any.
    QorVariant commitAndPrepOther(MethodArgs& args);

protected:
    // The bool input at the index when it is set, else makeCopies.
    bool MakeCopiesInput(size_t index) const;
    // Appends the result, maps it to the original and relates the two (replaced, or copied).
    void AddResult(GeomObjectBase* original, GeomObjectBase* result, ObjectVector& created);

    OriginalsDisplay_Type originalsDisplay = OriginalsDisplay_Wireframe;
    bool makeCopies = false;
    std::map<CRefPtr<GeomObjectBase>, CRefPtr<GeomObjectBase>> createdToOriginal;

private:
    ObjectVector m_PassOriginals;
};

// One affine transform applied to every original.
class MoveRotateScaleFactoryBase : public TransformFactoryBase
{
public:
    using TransformFactoryBase::GetTransform;
    bool GetTransform(BaseMatrix<double>& transform, BaseMatrix<double>& normal) override;
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
    // Computes transform and normalTransform from the inputs; false when they are incomplete.
    virtual bool GetTransform() = 0;

protected:
    BaseMatrix<double> transform;
    // Its upper 3 by 3 part is the inverse of transform's linear part (0 for the reciprocal of a zero factor).
    BaseMatrix<double> normalTransform;
};

// The factory's input declarations, for GetInputData.
template <size_t N>
void ReturnInputTable(const GeometryFactoryBase::InputData (&inputs)[N], const GeometryFactoryBase::InputData** table,
                      unsigned long* count)
{
    if (table)
        *table = inputs;
    if (count)
        *count = N;
}

// A translation by the vector.
BaseMatrix<double> Translation(const BasePoint3D<double>& vector);

// Whether the object is in point editing with at least one of its edit points selected; such an object is
// always transformed for real and only its selected points move.
bool ShowsSelectedPoints(const GeomObjectBase* object);
// B-reps to proxy (a face stands for its B-rep) and everything else, which is transformed for real.
void GatherBRepsForProxyGeneration(const GeometryFactoryBase::ObjectVector& objects, std::set<BRep*>& breps,
                                   GeometryFactoryBase::ObjectVector& rest);
// Faces are replaced by new B-reps made of copies of them (per B-rep, one for each connected piece);
// everything else is appended unchanged.
void CreateTemporaryBRepsForFaces(const GeometryFactoryBase::ObjectVector& objects,
                                  GeometryFactoryBase::ObjectVector& rest);
// Whether a selection has enough faces to preview as proxies (the database's proxy face limit).
bool IsBRepProxyGenerationEnabledByFaceCount(const GeometryFactoryBase::ObjectVector& objects);
// The transpose of the matrix.
BaseMatrix<double> Transposed(BaseMatrix<double> matrix);
// first·second: first acts first.
BaseMatrix<double> Multiplied(const BaseMatrix<double>& first, const BaseMatrix<double>& second);
