/*
 * Converts one 3DM object into document objects. LoadOnObject picks the route by object type:
 * points and curves are built here, while surfaces, extrusions and B-reps are brought to B-rep
 * form and passed to LoadONBrepObject. For points and curves, ApplyProperties puts flags, history
 * and saved state on the new object before AddObject files it in the thread's output. The
 * properties come from ONObjectPropertiesFor, which has to run first. A true result means the
 * source object is used up; on false the caller has to look at what it still holds.
 */
#include "fileio/ONObjectConversion.h"

#include "fileio/ONBrepConversion.h"
#include "fileio/ONBrepObjects.h"
#include "fileio/ONCurveConversion.h"
#include "fileio/ONRevSurfaceBrep.h"
#include "fileio/ONUserData.h"
#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/opennurbs/ON_Extrusion.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_Layer.h"

namespace
{
// Deletes what is left of a list of kernel curves.
struct CurveList
{
    // The list owns its entries. A null entry is a segment that did not convert or has been handed
    // on, and deleting it does nothing.
    std::vector<IwBSplineCurve*> curves;
    ~CurveList()
    {
        for (IwBSplineCurve* c : curves)
            delete c;
    }
};

// One curve object from the segments, or, when some did not convert, one curve object per converted
// segment: those carry the same properties, so that a hidden or locked curve does not come back as
// several editable ones.
bool AddCurveSegments(CurveList& segments, bool allConverted, const ON_Object* source,
                      const ONObjectProperties& properties, LoadONObjectData& data)
{
    if (allConverted)
    {
        Curve::CreateOptions options;
        // Only the joined curve takes the source's id; separate pieces are created without it,
        // since several objects cannot share one id.
        options.id = ConvertUUID(data.attributes.m_uuid);
        CRefPtr<Curve> curve(Curve::Create(segments.curves, options));
        // The created curve has the segments now, so the entries are cleared even when creation
        // failed; otherwise the list's destructor would delete them a second time.
        for (IwBSplineCurve*& c : segments.curves)
            c = nullptr;
        if (!curve || curve->GetSegmentCount() == 0)
            return false;
        ApplyProperties(curve.Get(), source, properties);
        data.AddObject(curve.Get(), properties.selected);
        return true;
    }
    bool any = false;
    for (IwBSplineCurve*& c : segments.curves)
    {
        if (!c)
            continue;
        CRefPtr<Curve> piece(CreateCurve(c));
        // CreateCurve has been given the segment, so the list must let go of it before any early
        // continue.
        c = nullptr;
        if (!piece)
            continue;
        ApplyProperties(piece.Get(), source, properties);
        data.AddObject(piece.Get(), properties.selected);
        any = true;
    }
    data.LeaveOut("curve segment", "segment not converted; the other segments became separate curves");
    return any;
}

bool LoadCurve(ON_Curve& curve, const ONObjectProperties& properties, LoadONObjectData& data)
{
    // Scaling is skipped at a factor of 1. The change to three dimensions applies to every curve,
    // so a planar one stored with two coordinates also reaches the conversion as a space curve.
    if ((data.file.scale != 1 && !curve.Scale(data.file.scale)) || !curve.ChangeDimension(3))
        return false;
    CurveList segments;
    bool allConverted = true;
    if (ON_PolyCurve* poly = ON_PolyCurve::Cast(&curve))
    {
        // Flattening first means that no segment is itself a polycurve, so each entry below stands
        // for one simple curve.
        poly->RemoveNesting();
        for (int i = 0; i < poly->Count(); ++i)
        {
            segments.curves.push_back(CreateIwBSplineCurveFromOpenNURBS(poly->SegmentCurve(i)));
            allConverted = allConverted && segments.curves.back();
        }
    }
    else if (const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(&curve))
    {
        const auto& p = polyline->m_pline;
        // Each pair of neighbouring points gives a line, and the loop ends with the shorter of the
        // two arrays: 4 points with 4 parameters give 3 lines.
        for (size_t i = 0; i + 1 < p.size() && i + 1 < polyline->m_t.size(); ++i)
        {
            IwBSplineCurve* line = NewLine({p[i].x, p[i].y, p[i].z}, {p[i + 1].x, p[i + 1].y, p[i + 1].z}, 3);
            const double t0 = polyline->m_t[i], t1 = polyline->m_t[i + 1];
            // Each line takes over the polyline's own parameter range: parameters 0, 2, 5 give
            // lines over [0, 2] and [2, 5]. A range that does not increase, such as 2 to 2, makes
            // the segment null, and the remaining lines then become separate curves.
            if (line && !(t0 < t1 && line->EditParameterization({t0, t1}) == IW_SUCCESS))
            {
                delete line;
                line = nullptr;
            }
            segments.curves.push_back(line);
            allConverted = allConverted && line;
        }
    }
    else
    {
        segments.curves.push_back(CreateIwBSplineCurveFromOpenNURBS(&curve));
        allConverted = segments.curves.back() != nullptr;
    }
    // An empty polycurve or a polyline of fewer than two points ends here; allConverted is still
    // true for it and would send an empty list to Curve::Create.
    if (segments.curves.empty())
        return false;
    return AddCurveSegments(segments, allConverted, &curve, properties, data);
}

bool LoadPoint(const ON_Point& point, const ONObjectProperties& properties, LoadONObjectData& data)
{
    // Coordinates are multiplied by the file's scale as the point is made, leaving the source as
    // read: at a scale of 25.4, an x of 2 becomes 50.8.
    const double s = data.file.scale;
    if (!point.point.IsValid())
        return false;
    CRefPtr<PointObject> object(CreatePointObject({point.point.x * s, point.point.y * s, point.point.z * s},
                                                  nullptr, ConvertUUID(data.attributes.m_uuid)));
    ApplyProperties(object.Get(), &point, properties);
    data.AddObject(object.Get(), properties.selected);
    return true;
}
} // namespace

ONObjectProperties ONObjectPropertiesFor(const ON_3dmObjectAttributes& attributes,
                                         const std::vector<std::unique_ptr<ON_Layer>>& layers, bool import,
                                         const ON_Object* object)
{
    ONObjectProperties p;
    const int li = attributes.m_layer_index;
    // An index outside the table, or an empty slot in it, counts as no layer, and the object's own
    // mode alone decides.
    const ON_Layer* layer = li >= 0 && static_cast<size_t>(li) < layers.size() ? layers[static_cast<size_t>(li)].get()
                                                                               : nullptr;
    p.hidden = attributes.Mode() == ON::object_mode::hidden_object || (layer && !layer->IsVisible());
    p.locked = attributes.Mode() == ON::object_mode::locked_object || (layer && layer->IsLocked());
    // Depends on the two flags above. An import selects whatever is neither hidden nor locked,
    // while otherwise the flag stored with the object decides; an object on an invisible layer
    // arrives unselected either way.
    p.selected = !p.hidden && !p.locked && (import || GetFlag(object, ONUserDataFlags::Selected));
    return p;
}

// Hidden and locked are only ever switched on here, so false leaves the object's bits as they are,
// whereas the history flag is written both ways. The saved state is read last, on top of the flags
// and history already set.
void ApplyProperties(GeomObjectBase* object, const ON_Object* source, const ONObjectProperties& properties)
{
    if (properties.hidden)
        object->SetFlagBits(ObjectFlags::Hidden, true);
    if (properties.locked)
        object->SetFlagBits(ObjectFlags::Locked, true);
    object->SetFlagBits(ObjectFlags::UpdateWithHistory, GetFlag(source, ONUserDataFlags::UpdateWithHistory));
    std::wstring history;
    if (GetHistory(source, history))
        object->SetHistory(history);
    const std::vector<unsigned char>* state = nullptr;
    if (GetObjectState(source, state) && state && !state->empty())
        ObjectService::UnserializeVersionedObjectState(object, *state);
}

// On true, object is null afterwards. On false from a point, a curve or an unsupported type it
// still holds the source, so the caller can keep it.
bool LoadOnObject(std::unique_ptr<ON_Object>& object, const ONObjectProperties& properties, LoadONObjectData& data)
{
    bool consumed = false;
    switch (object->ObjectType())
    {
    case ON::point_object:
        if (const ON_Point* point = ON_Point::Cast(object.get()))
            consumed = LoadPoint(*point, properties, data);
        break;
    case ON::curve_object:
        if (auto* curve = dynamic_cast<ON_Curve*>(object.get()))
            consumed = LoadCurve(*curve, properties, data);
        break;
    case ON::surface_object:
        if (auto* surface = dynamic_cast<ON_Surface*>(object.get()))
        {
            // Extrusions and surfaces of revolution are also ON_Surface objects, so they must be
            // tested before the general branch. An extrusion can report itself as a surface or as
            // its own type, hence the second case below.
            if (ON_Extrusion* extrusion = ON_Extrusion::Cast(surface))
            {
                std::unique_ptr<ON_Brep> brep(extrusion->BrepForm());
                consumed = brep && LoadONBrepObject(std::move(brep), object, properties, data);
            }
            else if (const ON_RevSurface* revolution = ON_RevSurface::Cast(surface))
            {
                // A lone surface is a B-rep of one face; the wrapper takes a copy, the object stays as read.
                std::unique_ptr<ON_Brep> brep = CreateONRevSurfaceBrep(std::make_unique<ON_RevSurface>(*revolution));
                consumed = brep && LoadONBrepObject(std::move(brep), object, properties, data);
            }
            else
            {
                auto brep = std::make_unique<ON_Brep>();
                // The B-rep takes ownership of the surface it is created from, so it gets a
                // duplicate; the original stays with object, which LoadONBrepObject also receives.
                auto* copy = static_cast<ON_Surface*>(surface->DuplicateObject());
                const bool created = copy && brep->Create(copy);
                delete copy; // left when Create refused it
                consumed = created && LoadONBrepObject(std::move(brep), object, properties, data);
            }
        }
        break;
    case ON::brep_object:
        // The conversion gets a copy to work on, because object itself goes along as the record of
        // what was read.
        if (ON_Brep* brep = ON_Brep::Cast(object.get()))
            consumed = LoadONBrepObject(DuplicateONBrep(*brep), object, properties, data);
        break;
    case ON::extrusion_object:
        if (const ON_Extrusion* extrusion = ON_Extrusion::Cast(object.get()))
        {
            std::unique_ptr<ON_Brep> brep(extrusion->BrepForm());
            consumed = brep && LoadONBrepObject(std::move(brep), object, properties, data);
        }
        break;
    default:
        return false;
    }
    // A piece of a solid with cavities has moved on to the cavity map with its object.
    if (consumed)
        object.reset();
    return consumed;
}
