/*
 * Copies a B-rep shape in two passes: the faces' surfaces first, then the elements from the shape
 * down to its vertices. Two maps keyed by the originals' addresses carry the state: one gives
 * faces and pcurves the copy of their surface, the other keeps an element reached twice a single
 * shared copy. Whatever the copier does not take makes it return false, which travels up through
 * the recursion and ends in an empty result. Once the whole copy stands, the history is filled
 * from the second map.
 */
#include "platform/kernel/occt/OcctLeanCopy.h"

#include <BRep_Curve3D.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Iterator.hxx>

#include <unordered_map>
#include <unordered_set>

namespace
{
// Serves one shape and one attempt: a false return leaves the maps partly filled. Their keys are
// plain addresses, so the original must stay alive meanwhile.
class LeanCopy
{
public:
    // Copies the surface of each face; false where a face has no surface or a mesh, or shares its surface with
    // another face (OCCT's copy gives each face a copy of its own, and the curves on that surface go to one).
    bool CopySurfaces(const TopoDS_Shape& shape)
    {
        std::unordered_set<const TopoDS_TShape*> faces;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            const auto face = Handle(BRep_TFace)::DownCast(f.Current().TShape());
            if (face.IsNull())
                return false;
            // A face reached again, as from two shells, is no second user of its surface.
            if (!faces.insert(face.get()).second)
                continue;
            // The null test must come first, since the surface is copied in the same condition. An
            // emplace that inserts nothing means another face already brought this surface.
            if (face->Surface().IsNull() || !face->Triangulations().IsEmpty() ||
                !m_Surfaces.emplace(face->Surface().get(), Handle(Geom_Surface)::DownCast(face->Surface()->Copy()))
                     .second)
                return false;
        }
        return true;
    }

    // The copy of `shape` in its orientation; false where it holds what is not copied here. OCCT's copy moves
    // placed vertices to their places and copies an element placed in two ways twice: placed elements are
    // left to it.
    bool Copy(const TopoDS_Shape& shape, TopoDS_Shape& copy)
    {
        Handle(TopoDS_TShape) tshape;
        if (!shape.Location().IsIdentity() || !CopyTShape(shape.TShape(), tshape))
            return false;
        copy.TShape(tshape);
        copy.Orientation(shape.Orientation());
        return true;
    }

    // Throws for an element that was not copied; after a successful Copy every element under the
    // shape has an entry.
    Handle(TopoDS_TShape) CopyOf(const TopoDS_Shape& shape) const { return m_Copies.at(shape.TShape().get()); }

private:
    // Copies one element with all it holds, at most once. The geometry is made first, then the
    // children through Copy, which calls back here, then the flags.
    bool CopyTShape(const Handle(TopoDS_TShape)& original, Handle(TopoDS_TShape)& copy)
    {
        // Keeps sharing intact: the 12 edges of a box are reached 24 times through its wires, yet
        // 12 copies are made and neighbouring faces still meet in the same edge.
        if (const auto found = m_Copies.find(original.get()); found != m_Copies.end())
        {
            copy = found->second;
            return true;
        }
        if (const auto vertex = Handle(BRep_TVertex)::DownCast(original))
        {
            if (!vertex->Points().IsEmpty())
                return false;
            Handle(BRep_TVertex) made = new BRep_TVertex;
            made->Pnt(vertex->Pnt());
            made->Tolerance(vertex->Tolerance());
            copy = made;
        }
        else if (const auto edge = Handle(BRep_TEdge)::DownCast(original))
        {
            Handle(BRep_TEdge) made = new BRep_TEdge;
            made->Tolerance(edge->Tolerance());
            made->SameParameter(edge->SameParameter());
            made->SameRange(edge->SameRange());
            made->Degenerated(edge->Degenerated());
            for (const Handle(BRep_CurveRepresentation)& representation : edge->Curves())
            {
                Handle(BRep_CurveRepresentation) copied;
                if (!CopyRepresentation(representation, copied))
                    return false;
                made->ChangeCurves().Append(copied);
            }
            copy = made;
        }
        else if (const auto face = Handle(BRep_TFace)::DownCast(original))
        {
            if (!face->Location().IsIdentity())
                return false;
            Handle(BRep_TFace) made = new BRep_TFace;
            // The lookup cannot miss: CopySurfaces has entered the surface of each face of the
            // shape.
            made->Surface(m_Surfaces.at(face->Surface().get()));
                made->Tolerance(face->Tolerance());
            made->NaturalRestriction(face->NaturalRestriction());
            copy = made;
        }
        else
            copy = original->EmptyCopy();
        // The children in order, each in its orientation and location.
        TopoDS_Shape parent;
        // A bare holder, neither reversed nor placed, so that Add stores each child's orientation
        // and location unchanged.
        parent.TShape(copy);
        const TopoDS_Builder builder;
        TopoDS_Shape originalShape;
        originalShape.TShape(original);
        for (TopoDS_Iterator it(originalShape, Standard_False, Standard_False); it.More(); it.Next())
        {
            TopoDS_Shape child;
            if (!Copy(it.Value(), child))
                return false;
            builder.Add(parent, child);
        }
        // Only after the children: Add refuses a parent that is not free, as an original held by
        // another shape is not, and itself marks the parent modified. Add also clears the child's
        // free flag, after the child's own flags were copied.
        CopyFlags(*original, *copy);
        // Entered last, so that an element found in the map is complete.
        m_Copies.emplace(original.get(), copy);
        return true;
    }

    static void CopyFlags(const TopoDS_TShape& from, TopoDS_TShape& to)
    {
        to.Free(from.Free());
        to.Modified(from.Modified());
        // Has to follow Modified, which clears the checked flag when it is set to true.
        to.Checked(from.Checked());
        to.Orientable(from.Orientable());
        to.Closed(from.Closed());
        to.Infinite(from.Infinite());
        to.Convex(from.Convex());
        to.Locked(from.Locked());
    }

    // Fails for a surface of no face in the shape, as when one face is copied alone and its edge
    // also carries a pcurve on the neighbour's surface.
    bool Surface(const Handle(Geom_Surface)& original, Handle(Geom_Surface)& copy) const
    {
        const auto found = m_Surfaces.find(original.get());
        if (found == m_Surfaces.end())
            return false;
        copy = found->second;
        return true;
    }

    bool CopyRepresentation(const Handle(BRep_CurveRepresentation)& original, Handle(BRep_CurveRepresentation)& copy)
    {
        if (!original->Location().IsIdentity())
            return false;
        // The exact type is compared because BRep_CurveOnClosedSurface derives from
        // BRep_CurveOnSurface: a cast alone would take a seam edge for the plain case and lose its
        // second pcurve.
        const Standard_Type* type = original->DynamicType().get();
        if (type == STANDARD_TYPE(BRep_Curve3D).get())
        {
            // A degenerate edge's holds no curve.
            const auto curve = Handle(BRep_Curve3D)::DownCast(original);
            Handle(Geom_Curve) geometry;
            if (!curve->Curve3D().IsNull())
                geometry = Handle(Geom_Curve)::DownCast(curve->Curve3D()->Copy());
            Handle(BRep_Curve3D) made = new BRep_Curve3D(geometry, curve->Location());
            made->SetRange(curve->First(), curve->Last());
            copy = made;
            return true;
        }
        if (type == STANDARD_TYPE(BRep_CurveOnSurface).get())
        {
            const auto curve = Handle(BRep_CurveOnSurface)::DownCast(original);
            Handle(Geom_Surface) surface;
            if (curve->PCurve().IsNull() || !Surface(curve->Surface(), surface))
                return false;
            Handle(BRep_CurveOnSurface) made = new BRep_CurveOnSurface(
                Handle(Geom2d_Curve)::DownCast(curve->PCurve()->Copy()), surface, curve->Location());
            made->SetRange(curve->First(), curve->Last());
            gp_Pnt2d a, b;
            curve->UVPoints(a, b);
            // Set after the range, since SetRange computes the end points anew from the pcurve and
            // would overwrite the stored ones.
            made->SetUVPoints(a, b);
            copy = made;
            return true;
        }
        if (type == STANDARD_TYPE(BRep_CurveOnClosedSurface).get())
        {
            const auto curve = Handle(BRep_CurveOnClosedSurface)::DownCast(original);
            Handle(Geom_Surface) surface;
            if (curve->PCurve().IsNull() || curve->PCurve2().IsNull() || !Surface(curve->Surface(), surface))
                return false;
            Handle(BRep_CurveOnClosedSurface) made = new BRep_CurveOnClosedSurface(
                Handle(Geom2d_Curve)::DownCast(curve->PCurve()->Copy()),
                Handle(Geom2d_Curve)::DownCast(curve->PCurve2()->Copy()), surface, curve->Location(),
                curve->Continuity());
            made->SetRange(curve->First(), curve->Last());
            gp_Pnt2d a, b;
            curve->UVPoints(a, b);
            made->SetUVPoints(a, b);
            // The second pcurve has end points of its own, at the other side of the seam.
            curve->UVPoints2(a, b);
            made->SetUVPoints2(a, b);
            copy = made;
            return true;
        }
        // Any other representation, such as a polygon or the continuity between two surfaces,
        // gives up the whole copy.
        return false;
    }

    std::unordered_map<const Geom_Surface*, Handle(Geom_Surface)> m_Surfaces;
    std::unordered_map<const TopoDS_TShape*, Handle(TopoDS_TShape)> m_Copies;
};
} // namespace

// The surfaces must be copied before the elements, which look them up; the history comes last, as
// it needs an image for each element.
std::optional<OcctOwnCopy> LeanCopyForTool(const TopoDS_Shape& shape)
{
    LeanCopy copier;
    OcctOwnCopy own;
    if (!copier.CopySurfaces(shape) || !copier.Copy(shape, own.shape))
        return std::nullopt;
    // As every new shape, the copy is free: nothing holds it.
    own.shape.TShape()->Free(true);
    own.history = new BRepTools_History;
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(shape, shapes);
    for (int i = 1; i <= shapes.Extent(); ++i)
    {
        const TopoDS_Shape& element = shapes(i);
        // The history takes vertices, edges, faces and solids only. Of a box's 34 shapes, 27 are
        // recorded; the shell and the six wires are passed over.
        if (!BRepTools_History::IsSupportedType(element))
            continue;
        // OCCT's copy gives each element's image forward, in the element's location.
        TopoDS_Shape copied = element.Oriented(TopAbs_FORWARD);
        copied.TShape(copier.CopyOf(element));
        own.history->AddModified(element, copied);
    }
    return own;
}
