#include "platform/translator/HwTranslator.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/translator/HwAnalytic.h"
#include "platform/translator/HwAttributes.h"
#include "platform/translator/HwShapeRead.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <gp_Trsf.hxx>
#include <IGESCAFControl.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESGraph_Color.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <Message_ProgressIndicator.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <NCollection_DataMap.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TransferBRep.hxx>
#include <TransferBRep_ShapeMapper.hxx>
#include <Transfer_FinderProcess.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <cctype>
#include <mutex>
#include <optional>

namespace
{
struct UnitInfo
{
    HwUnits code;
    double meters;
    const char* occtName;   // Interface_Static's name
    int igesFlag;           // the IGES global section's unit flag
    const char* stepNames[3]; // names STEP files give the unit
};

const UnitInfo c_Units[] = {
    {HwUnits_Inches, 0.0254, "INCH", 1, {"inch", "inches", nullptr}},
    {HwUnits_Millimeters, 0.001, "MM", 2, {"millimetre", "millimeter", "mm"}},
    {HwUnits_Feet, 0.3048, "FT", 4, {"foot", "feet", nullptr}},
    {HwUnits_Miles, 1609.344, "MI", 5, {"mile", "miles", nullptr}},
    {HwUnits_Meters, 1.0, "M", 6, {"metre", "meter", "m"}},
    {HwUnits_Kilometers, 1000.0, "KM", 7, {"kilometre", "kilometer", "km"}},
    {HwUnits_Mils, 2.54e-5, "MIL", 8, {"mil", nullptr, nullptr}},
    {HwUnits_Micrometers, 1e-6, "UM", 9, {"micrometre", "micrometer", "micron"}},
    {HwUnits_Centimeters, 0.01, "CM", 10, {"centimetre", "centimeter", "cm"}},
    {HwUnits_Microinches, 2.54e-8, "UIN", 11, {"microinch", nullptr, nullptr}},
};

const UnitInfo* Info(HwUnits code)
{
    for (const UnitInfo& u : c_Units)
        if (u.code == code)
            return &u;
    return nullptr;
}

HwUnits FromIgesFlag(int flag)
{
    for (const UnitInfo& u : c_Units)
        if (u.igesFlag == flag)
            return u.code;
    return HwUnits_NotSpecified;
}

HwUnits FromStepName(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const UnitInfo& u : c_Units)
        for (const char* n : u.stepNames)
            if (n && name == n)
                return u.code;
    return HwUnits_NotSpecified;
}

// OCCT's data exchange keeps its unit settings in process-wide statics: one read or write at a time. The
// controllers define the statics, with their defaults, when first initialised: before any is set.
std::mutex& ExchangeLock()
{
    static std::mutex lock;
    static const bool initialised = []
    {
        STEPControl_Controller::Init();
        IGESControl_Controller::Init();
        return true;
    }();
    (void)initialised;
    return lock;
}

Handle(TDocStd_Document) NewDocument()
{
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    return doc;
}

// The lengths of the data exchange in the unit (millimetres when not specified).
void SetExchangeUnits(const Handle(TDocStd_Document)& doc, HwUnits units)
{
    const UnitInfo* info = Info(units);
    const char* name = info ? info->occtName : "MM";
    Interface_Static::SetCVal("xstep.cascade.unit", name);
    XCAFDoc_DocumentTool::SetLengthUnit(doc, info ? info->meters : 0.001);
}

class TrackerProgress : public Message_ProgressIndicator
{
public:
    explicit TrackerProgress(HwProgressTrackerInterface* tracker) : m_tracker(tracker) {}
    Standard_Boolean UserBreak() override { return m_tracker && m_tracker->Heartbeat() == HW_STOP; }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    HwProgressTrackerInterface* m_tracker;
};

using FaceColors = NCollection_DataMap<TopoDS_Shape, unsigned, TopTools_ShapeMapHasher>;
// The colour a file gives one face where its document tree does not say (IGES keeps face colours on the
// face entities only).
using FaceColorOf = std::function<std::optional<unsigned>(const TopoDS_Shape& face)>;

// What a label of the document says of its shape; a component's own values override its parent's.
struct LabelAttributes
{
    std::optional<std::string> name;
    std::optional<unsigned> color;
    std::optional<long> level;
    bool blanked = false;
};

unsigned ToColor(const Quantity_Color& c)
{
    const auto channel = [](double v) { return static_cast<unsigned>(std::nearbyint(std::clamp(v, 0.0, 1.0) * 255.0)); };
    // XDE colours are linear RGB; the files hold them as sRGB values.
    double rgb[3] = {0, 0, 0};
    c.Values(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
    return channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
}

Quantity_Color FromColor(unsigned color)
{
    return Quantity_Color(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          Quantity_TOC_sRGB);
}

class DocumentReader
{
public:
    DocumentReader(const Handle(TDocStd_Document)& doc, const gp_Trsf& placement, double tolerance,
                   IwContext& context, HwReadResult& out, std::function<bool(const TopoDS_Shape&)> blanked,
                   FaceColorOf faceColor)
        : m_placement(placement), m_tolerance(std::max(tolerance, 1e-6)), m_shapes(XCAFDoc_DocumentTool::ShapeTool(doc->Main())), m_colors(XCAFDoc_DocumentTool::ColorTool(doc->Main())),
          m_layers(XCAFDoc_DocumentTool::LayerTool(doc->Main())), m_context(context), m_out(out),
          m_blanked(std::move(blanked)), m_faceColor(std::move(faceColor))
    {
    }

    void ReadAll()
    {
        TDF_LabelSequence roots;
        m_shapes->GetFreeShapes(roots);
        for (const TDF_Label& label : roots)
            Visit(label, TopLoc_Location(), LabelAttributes());
    }

private:
    void Own(const TDF_Label& label, LabelAttributes& a) const
    {
        Handle(TDataStd_Name) name;
        if (label.FindAttribute(TDataStd_Name::GetID(), name))
        {
            // Without a replacement character the text converts to UTF-8.
            const TCollection_AsciiString utf8(name->Get());
            if (!utf8.IsEmpty())
                a.name = utf8.ToCString();
        }
        Quantity_Color color;
        for (XCAFDoc_ColorType type : {XCAFDoc_ColorSurf, XCAFDoc_ColorCurv, XCAFDoc_ColorGen})
            if (m_colors->GetColor(label, type, color))
            {
                a.color = ToColor(color);
                break;
            }
        Handle(TColStd_HSequenceOfExtendedString) names = new TColStd_HSequenceOfExtendedString;
        if (m_layers->GetLayers(label, names) && !names->IsEmpty())
        {
            const TCollection_AsciiString first(names->Value(1));
            if (first.IsIntegerValue())
                a.level = first.IntegerValue();
        }
        if (!m_colors->IsVisible(label))
            a.blanked = true;
    }

    void Visit(const TDF_Label& label, const TopLoc_Location& location, LabelAttributes inherited)
    {
        Own(label, inherited);
        TDF_Label referred = label;
        TopLoc_Location here = location;
        if (XCAFDoc_ShapeTool::IsReference(label) && XCAFDoc_ShapeTool::GetReferredShape(label, referred))
        {
            here = location * XCAFDoc_ShapeTool::GetLocation(label);
            LabelAttributes own;
            Own(referred, own);
            // The instance's own values come first, the definition's fill in.
            if (!inherited.name)
                inherited.name = own.name;
            if (!inherited.color)
                inherited.color = own.color;
            if (!inherited.level)
                inherited.level = own.level;
            inherited.blanked = inherited.blanked || own.blanked;
        }
        if (XCAFDoc_ShapeTool::IsAssembly(referred))
        {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(referred, components);
            for (const TDF_Label& c : components)
                Visit(c, here, inherited);
            return;
        }
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(referred);
        if (shape.IsNull())
            return;
        inherited.blanked = inherited.blanked || (m_blanked && m_blanked(shape));
        FaceColors colors = OwnFaceColors(referred);
        if (m_faceColor)
            for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
                if (!colors.IsBound(face.Current()))
                    if (const std::optional<unsigned> color = m_faceColor(face.Current()))
                        colors.Bind(face.Current(), *color);
        TopoDS_Shape placed = shape;
        const gp_Trsf transform = m_placement * here.Transformation();
        if (transform.Form() != gp_Identity)
        {
            BRepBuilderAPI_Transform moved(shape, transform, true);
            placed = moved.Shape();
            FaceColors movedColors;
            for (FaceColors::Iterator it(colors); it.More(); it.Next())
                movedColors.Bind(moved.ModifiedShape(it.Key()), it.Value());
            colors = movedColors;
        }
        m_faceColors = colors;
        AddShape(placed, inherited);
        m_faceColors.Clear();
    }

    // The colours the file gives single faces of the label's shape (its sub-shapes), by face; a face's own
    // colour wins over that of a larger sub-shape holding it.
    FaceColors OwnFaceColors(const TDF_Label& label) const
    {
        FaceColors colors;
        TDF_LabelSequence subs;
        XCAFDoc_ShapeTool::GetSubShapes(label, subs);
        for (const bool faces : {false, true})
            for (const TDF_Label& sub : subs)
            {
                const TopoDS_Shape part = XCAFDoc_ShapeTool::GetShape(sub);
                Quantity_Color color;
                if (part.IsNull() || (part.ShapeType() == TopAbs_FACE) != faces ||
                    !(m_colors->GetColor(sub, XCAFDoc_ColorSurf, color) ||
                      m_colors->GetColor(sub, XCAFDoc_ColorGen, color)))
                    continue;
                for (TopExp_Explorer face(part, TopAbs_FACE); face.More(); face.Next())
                    colors.Bind(face.Current(), ToColor(color));
            }
        return colors;
    }

    void Tag(IwAObject* object, const LabelAttributes& a) const
    {
        if (a.name)
            SetHWName(object, *a.name);
        if (a.color)
            SetColor(object, *a.color);
        if (a.level)
            SetLevel(object, *a.level);
        if (a.blanked)
            SetBlanked(object);
    }

    IwBSplineCurve* Curve(const TopoDS_Edge& edge) const
    {
        double first = 0, last = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
        if (c.IsNull() || BRep_Tool::Degenerated(edge))
            return nullptr;
        if (edge.Orientation() == TopAbs_REVERSED)
        {
            const double f = c->ReversedParameter(last), l = c->ReversedParameter(first);
            c = c->Reversed();
            first = f;
            last = l;
        }
        return static_cast<IwBSplineCurve*>(MakeIwCurve(m_context, c, first, last));
    }

    void AddShape(const TopoDS_Shape& shape, const LabelAttributes& a)
    {
        switch (shape.ShapeType())
        {
        case TopAbs_COMPOUND:
            for (TopoDS_Iterator it(shape); it.More(); it.Next())
                AddShape(it.Value(), a);
            return;
        case TopAbs_COMPSOLID:
        case TopAbs_SOLID:
        case TopAbs_SHELL:
        case TopAbs_FACE:
        {
            const double tolerance = std::max(m_tolerance, ShapeAnalysis_ShapeTolerance().Tolerance(shape, 1));
            IwShapeMap map;
            IwBrep* brep = FromOcctShape(m_context, shape, tolerance, &map);
            if (!brep)
                return;
            Tag(brep, a);
            for (TopExp_Explorer face(shape, TopAbs_FACE); face.More() && !m_faceColors.IsEmpty(); face.Next())
                if (const unsigned* color = m_faceColors.Seek(face.Current()))
                    if (IwTopology* element = map.Find(face.Current()))
                        SetColor(element, *color);
            HwReadObject o;
            o.kind = HwReadObject::Brep;
            o.brep = brep;
            m_out.objects.push_back(o);
            return;
        }
        case TopAbs_WIRE:
        case TopAbs_EDGE:
        {
            HwReadObject o;
            o.kind = HwReadObject::Curves;
            const auto add = [&](const TopoDS_Edge& e)
            {
                if (IwBSplineCurve* c = Curve(e))
                {
                    Tag(c, a);
                    o.curves.push_back(c);
                }
            };
            if (shape.ShapeType() == TopAbs_EDGE)
                add(TopoDS::Edge(shape));
            else
                for (BRepTools_WireExplorer it(TopoDS::Wire(shape)); it.More(); it.Next())
                    add(it.Current());
            if (!o.curves.empty())
                m_out.objects.push_back(o);
            return;
        }
        case TopAbs_VERTEX:
        {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(shape));
            HwReadObject o;
            o.kind = HwReadObject::Point;
            o.point = new HwPoint(m_context, {p.X(), p.Y(), p.Z()});
            Tag(o.point, a);
            m_out.objects.push_back(o);
            return;
        }
        default:
            return;
        }
    }

    gp_Trsf m_placement;
    double m_tolerance;
    FaceColorOf m_faceColor;
    // The face colours of the shape being added, by its placed faces.
    FaceColors m_faceColors;
    Handle(XCAFDoc_ShapeTool) m_shapes;
    Handle(XCAFDoc_ColorTool) m_colors;
    Handle(XCAFDoc_LayerTool) m_layers;
    IwContext& m_context;
    HwReadResult& m_out;
    std::function<bool(const TopoDS_Shape&)> m_blanked;
};

gp_Trsf ImportPlacement(const HwImportOptions& options)
{
    gp_Trsf placement;
    if (options.yUpToZUp)
    {
        // The frame whose axes are X, Z and -Y: (x, y, z) goes to (x, -z, y).
        placement.SetValues(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0);
    }
    return placement;
}

template <class Reader>
long ReadWith(Reader& reader, const std::string& path, const HwImportOptions& options,
              HwProgressTrackerInterface* tracker, IwContext& context,
              const HwUnitsChoice& units, HwReadResult& out, const std::function<HwUnits(Reader&)>& fileUnits,
              const std::function<std::function<bool(const TopoDS_Shape&)>(Reader&)>& blanked,
              const std::function<FaceColorOf(Reader&)>& faceColor)
{
    std::lock_guard<std::mutex> lock(ExchangeLock());
    try
    {
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.SetLayerMode(true);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
            return HW_FAILURE;
        out.fileUnits = fileUnits(reader);
        const HwUnits wanted = units ? units(out.fileUnits) : HwUnits_NotSpecified;
        out.objectUnits = wanted != HwUnits_NotSpecified ? wanted : out.fileUnits;
        Handle(TDocStd_Document) doc = NewDocument();
        SetExchangeUnits(doc, out.objectUnits);
        Handle(TrackerProgress) progress = new TrackerProgress(tracker);
        if (!reader.Transfer(doc, progress->Start()))
            return progress->UserBreak() ? HW_STOP : HW_FAILURE;
        DocumentReader(doc, ImportPlacement(options), options.tolerance, context, out, blanked(reader),
                       faceColor(reader))
            .ReadAll();
        XCAFApp_Application::GetApplication()->Close(doc);
        return HW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return HW_FAILURE;
    }
}

// The file's objects as one XDE document with their attributes.
struct WriteDocument
{
    Handle(TDocStd_Document) doc = NewDocument();
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    Handle(XCAFDoc_LayerTool) layers = XCAFDoc_DocumentTool::LayerTool(doc->Main());
    std::vector<TopoDS_Shape> blanked;
    gp_Trsf placement;
    bool analyticCurves = false;
    bool analyticSurfaces = false;
    double tolerance = 0.001;

    // With faces, the colours the B-rep's faces carry go onto the sub-shapes of its label.
    bool Add(const TopoDS_Shape& given, const IwAObject& object, bool curve, bool setVisibility,
             const IwBrep* faces = nullptr, const IwShapeMap* map = nullptr)
    {
        if (given.IsNull())
            return false;
        std::optional<BRepBuilderAPI_Transform> placed;
        if (placement.Form() != gp_Identity)
            placed.emplace(given, placement, true);
        const TopoDS_Shape shape = placed ? placed->Shape() : given;
        const TDF_Label label = shapes->AddShape(shape, false);
        if (faces && map)
            AddFaceColors(label, *faces, *map, placed ? &*placed : nullptr);
        std::string name;
        if (GetHWName(&object, name))
            TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
        unsigned color = 0;
        if (GetColor(&object, color))
            colors->SetColor(label, FromColor(color), curve ? XCAFDoc_ColorCurv : XCAFDoc_ColorSurf);
        long level = 0;
        if (GetLevel(&object, level))
            layers->SetLayer(label, TCollection_ExtendedString(TCollection_AsciiString(static_cast<int>(level))));
        if (IsBlanked(&object))
        {
            blanked.push_back(shape);
            if (setVisibility)
                colors->SetVisibility(label, false);
        }
        return true;
    }

    void AddFaceColors(const TDF_Label& label, const IwBrep& brep, const IwShapeMap& map,
                       BRepBuilderAPI_Transform* placed)
    {
        IwTArray<IwFace*> faces;
        brep.GetFaces(faces);
        for (std::size_t i = 0; i < faces.GetSize(); ++i)
        {
            unsigned color = 0;
            if (!GetColor(faces[i], color))
                continue;
            TopoDS_Shape face = map.FindShape(faces[i]);
            if (face.IsNull())
                continue;
            if (placed)
                face = placed->ModifiedShape(face);
            const TDF_Label sub = shapes->AddSubShape(label, face);
            if (!sub.IsNull())
                colors->SetColor(sub, FromColor(color), XCAFDoc_ColorSurf);
        }
    }

    // A face written as a sheet of its own takes its own colour over the B-rep's.
    bool AddFace(const TopoDS_Shape& face, const IwBrep& brep, const IwShapeMap& map, bool setVisibility)
    {
        const IwTopology* element = map.Find(face);
        unsigned color = 0;
        if (!element || !GetColor(element, color))
            return Add(face, brep, false, setVisibility);
        // The B-rep's name, level and blanked state with the face's colour.
        HwPoint tagged(*brep.GetContext(), {0, 0, 0});
        std::string name;
        if (GetHWName(&brep, name))
            SetHWName(&tagged, name);
        long level = 0;
        if (GetLevel(&brep, level))
            SetLevel(&tagged, level);
        if (IsBlanked(&brep))
            SetBlanked(&tagged);
        SetColor(&tagged, color);
        return Add(face, tagged, false, setVisibility);
    }

    // The B-rep as the file gets it, in analytic or in B-spline form; the map follows its faces.
    TopoDS_Shape Converted(const IwBrep& brep, IwShapeMap& map) const
    {
        const TopoDS_Shape shape = ToOcctShape(brep, &map);
        IwShapeMap faces;
        const TopoDS_Shape converted = MakeAnalytic(shape, analyticCurves, analyticSurfaces, tolerance,
                                                    [&](const TopoDS_Shape& from, const TopoDS_Shape& to)
                                                    {
                                                        if (IwTopology* element = map.Find(from))
                                                            faces.Bind(to, element);
                                                    });
        if (!converted.IsSame(shape))
            map = faces;
        return converted;
    }

    bool AddAll(const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids, bool setVisibility,
                bool facesApart)
    {
        bool ok = true;
        for (const HwPoint* p : points)
            ok = Add(BRepBuilderAPI_MakeVertex(ToOcct(p->m_point)).Shape(), *p, true, setVisibility) && ok;
        for (const IwBSplineCurve* c : curves)
        {
            const IwCurveGeometry& g = OcctGeometry(*c);
            BRepBuilderAPI_MakeEdge edge(g.curve3d, g.interval.min, g.interval.max);
            ok = edge.IsDone() &&
                 Add(MakeAnalytic(edge.Shape(), analyticCurves, false, tolerance, {}), *c, true, setVisibility) &&
                 ok;
        }
        for (const IwBrep* b : solids)
        {
            IwShapeMap map;
            const TopoDS_Shape shape = Converted(*b, map);
            ok = Add(shape, *b, false, setVisibility, b, &map) && ok;
        }
        for (const IwBrep* b : sheets)
        {
            IwShapeMap map;
            const TopoDS_Shape shape = Converted(*b, map);
            if (shape.IsNull() || !facesApart)
            {
                ok = Add(shape, *b, false, setVisibility, b, &map) && ok;
                continue;
            }
            // Each face a sheet of its own, with the B-rep's attributes.
            for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
                ok = AddFace(face.Current(), *b, map, setVisibility) && ok;
        }
        return ok;
    }
};

long Write(bool iges, const std::string& path, const HwExportOptions& options, HwUnits units,
           const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
           const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids)
{
    std::lock_guard<std::mutex> lock(ExchangeLock());
    try
    {
        WriteDocument d;
        if (options.zUpToYUp)
            d.placement.SetValues(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0);
        d.analyticCurves = options.analyticCurves;
        d.analyticSurfaces = options.analyticSurfaces;
        d.tolerance = options.tolerance;
        SetExchangeUnits(d.doc, units);
        const UnitInfo* info = Info(units);
        const char* unitName = info ? info->occtName : "MM";
        Interface_Static::SetRVal("write.precision.val", options.tolerance);
        Interface_Static::SetIVal("write.precision.mode", 2);
        // XDE carries no blanked state into IGES: it goes onto the written entities below.
        if (!d.AddAll(points, curves, sheets, solids, !iges, iges))
            return HW_FAILURE;
        if (iges)
        {
            Interface_Static::SetCVal("write.iges.unit", unitName);
            Interface_Static::SetIVal("write.iges.brep.mode", options.igesSolids && !solids.empty() ? 1 : 0);
            IGESCAFControl_Writer writer;
            if (!writer.Transfer(d.doc))
                return HW_FAILURE;
            const Handle(Transfer_FinderProcess)& process = writer.TransferProcess();
            for (const TopoDS_Shape& shape : d.blanked)
            {
                Handle(Standard_Transient) found;
                if (process->FindTypedTransient(TransferBRep::ShapeMapper(process, shape),
                                                STANDARD_TYPE(IGESData_IGESEntity), found))
                {
                    Handle(IGESData_IGESEntity) entity = Handle(IGESData_IGESEntity)::DownCast(found);
                    entity->InitStatus(1, entity->SubordinateStatus(), entity->UseFlag(), entity->HierarchyStatus());
                }
            }
            return writer.Write(path.c_str()) ? HW_SUCCESS : HW_FILE_NOT_WRITTEN;
        }
        Interface_Static::SetCVal("write.step.unit", unitName);
        STEPCAFControl_Writer writer;
        if (!writer.Transfer(d.doc, STEPControl_AsIs))
            return HW_FAILURE;
        return writer.Write(path.c_str()) == IFSelect_RetDone ? HW_SUCCESS : HW_FILE_NOT_WRITTEN;
    }
    catch (const Standard_Failure&)
    {
        return HW_FAILURE;
    }
}
} // namespace

double ConversionFactor(HwUnits from, HwUnits to)
{
    const UnitInfo* a = Info(from);
    const UnitInfo* b = Info(to);
    return a && b ? a->meters / b->meters : 1.0;
}

long HwReadShapes(const std::vector<HwShapeToRead>& shapes, double scale, const HwImportOptions& options,
                  IwContext& context, HwReadResult& out)
{
    std::lock_guard<std::mutex> lock(ExchangeLock());
    try
    {
        Handle(TDocStd_Document) doc = NewDocument();
        Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
        for (const HwShapeToRead& s : shapes)
        {
            if (s.shape.IsNull())
                continue;
            const TDF_Label label = tool->AddShape(s.shape, false);
            if (s.name)
                TDataStd_Name::Set(label, TCollection_ExtendedString(s.name->c_str(), true));
            if (s.color)
                colors->SetColor(label, FromColor(*s.color), XCAFDoc_ColorSurf);
            for (const auto& [face, color] : s.faceColors)
            {
                const TDF_Label sub = tool->AddSubShape(label, face);
                if (!sub.IsNull())
                    colors->SetColor(sub, FromColor(color), XCAFDoc_ColorSurf);
            }
        }
        gp_Trsf scaling;
        if (scale != 1.0)
            scaling.SetScale(gp_Pnt(0, 0, 0), scale);
        DocumentReader(doc, ImportPlacement(options) * scaling, options.tolerance, context, out, {}, {}).ReadAll();
        XCAFApp_Application::GetApplication()->Close(doc);
        return HW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return HW_FAILURE;
    }
}

long HwTSLibIgesRead(const std::string& path, const HwImportOptions& options, HwProgressTrackerInterface* tracker,
                     IwContext& context, const HwUnitsChoice& units, HwReadResult& out)
{
    IGESCAFControl_Reader reader;
    return ReadWith<IGESCAFControl_Reader>(
        reader, path, options, tracker, context, units, out,
        [](IGESCAFControl_Reader& r)
        {
            Handle(IGESData_IGESModel) model = Handle(IGESData_IGESModel)::DownCast(r.Model());
            return model ? FromIgesFlag(model->GlobalSection().UnitFlag()) : HwUnits_NotSpecified;
        },
        [](IGESCAFControl_Reader& r) -> std::function<bool(const TopoDS_Shape&)>
        {
            Handle(XSControl_TransferReader) transfer = r.WS()->TransferReader();
            return [transfer](const TopoDS_Shape& shape)
            {
                Handle(IGESData_IGESEntity) entity =
                    Handle(IGESData_IGESEntity)::DownCast(transfer->EntityFromShapeResult(shape, 1));
                return !entity.IsNull() && entity->BlankStatus() == 1;
            };
        },
        [](IGESCAFControl_Reader& r) -> FaceColorOf
        {
            Handle(XSControl_TransferReader) transfer = r.WS()->TransferReader();
            return [transfer](const TopoDS_Shape& face) -> std::optional<unsigned>
            {
                Handle(IGESData_IGESEntity) entity =
                    Handle(IGESData_IGESEntity)::DownCast(transfer->EntityFromShapeResult(face, 1));
                if (entity.IsNull())
                    return std::nullopt;
                if (entity->DefColor() == IGESData_DefValue)
                    return ToColor(IGESCAFControl::DecodeColor(entity->RankColor()));
                const Handle(IGESGraph_Color) color = Handle(IGESGraph_Color)::DownCast(entity->Color());
                if (entity->DefColor() != IGESData_DefReference || color.IsNull())
                    return std::nullopt;
                double red = 0, green = 0, blue = 0;
                color->RGBIntensity(red, green, blue);
                return ToColor(Quantity_Color(red / 100, green / 100, blue / 100, Quantity_TOC_sRGB));
            };
        });
}

long HwTSLibStepRead(const std::string& path, const HwImportOptions& options, HwProgressTrackerInterface* tracker,
                     IwContext& context, const HwUnitsChoice& units, HwReadResult& out)
{
    STEPCAFControl_Reader reader;
    return ReadWith<STEPCAFControl_Reader>(
        reader, path, options, tracker, context, units, out,
        [](STEPCAFControl_Reader& r)
        {
            TColStd_SequenceOfAsciiString lengths, angles, solidAngles;
            r.ChangeReader().FileUnits(lengths, angles, solidAngles);
            return lengths.IsEmpty() ? HwUnits_NotSpecified : FromStepName(lengths.First().ToCString());
        },
        [](STEPCAFControl_Reader&) { return std::function<bool(const TopoDS_Shape&)>(); },
        [](STEPCAFControl_Reader&) { return FaceColorOf(); });
}

long HwTSLibIgesWrite(const std::string& path, const HwExportOptions& options, HwUnits units,
                      const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                      const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids)
{
    return Write(true, path, options, units, points, curves, sheets, solids);
}

long HwTSLibStepWrite(const std::string& path, const HwExportOptions& options, HwUnits units,
                      const std::vector<HwPoint*>& points, const std::vector<IwBSplineCurve*>& curves,
                      const std::vector<IwBrep*>& sheets, const std::vector<IwBrep*>& solids)
{
    return Write(false, path, options, units, points, curves, sheets, solids);
}
