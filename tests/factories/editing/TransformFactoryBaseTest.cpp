// The transform base: when previews use display proxies, which originals are replaced, and how results take
// over the originals' selection.

#include "CommandScriptHarness.h"
#include "../../objects/MeshTestMeshes.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/TransformProxies.h"
#include "database/UndoManager.h"
#include "factories/editing/TransformFactoryBase.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/MeshObject.h"
#include "objects/Primitives.h"

#include "platform/kernel/IwBrep.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const BaseParamPlane<double> c_World{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

class TransformFactoryBaseTest : public CommandScriptTest
{
protected:
    GeomObjectBase* Add(GeomObjectBase* object)
    {
        m_Database->AddObject(object);
        return object;
    }

    // A "move" by (1, 0, 0) of the objects, updated once as a preview.
    CRefPtr<TransformFactoryBase> Move(const std::vector<GeomObjectBase*>& objects, bool copies = false)
    {
        CRefPtr<TransformFactoryBase> factory(dynamic_cast<TransformFactoryBase*>(CreateFactory(L"move", nullptr)));
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        factory->SetPointInput(1, {0, 0, 0});
        factory->SetPointInput(2, {1, 0, 0});
        factory->SetBoolInput(3, copies);
        factory->Update();
        return factory;
    }

    static std::vector<GeomObjectBase*> Boxes(int count, std::vector<GeomObjectBase*> into = {})
    {
        for (int i = 0; i < count; ++i)
            into.push_back(CreateBox({{3.0 * i, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1));
        return into;
    }
};

TEST_F(TransformFactoryBaseTest, ProxiesStandInForLargeSelectionsUntilCommit)
{
    struct Case
    {
        const char* name;
        int boxes;  // six faces each
        int planes; // one face each
        int curves;
        bool brepProxies;
        bool curveProxies;
    };
    const Case cases[] = {
        {"49 faces", 8, 1, 0, false, false},    {"50 faces", 8, 2, 0, true, false},
        {"1000 curves", 0, 0, 1000, false, false}, {"1001 curves", 0, 0, 1001, false, true},
        {"both", 9, 0, 1001, true, true},
    };
    for (const Case& c : cases)
    {
        std::vector<GeomObjectBase*> objects = Boxes(c.boxes);
        for (int i = 0; i < c.planes; ++i)
            objects.push_back(CreatePlane({{0, 5.0 * i, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1));
        for (int i = 0; i < c.curves; ++i)
            objects.push_back(CreateLineCurve(BasePoint3D<double>{0, 0, 1.0 * i}, BasePoint3D<double>{1, 0, 1.0 * i}));
        for (GeomObjectBase* object : objects)
            Add(object);
        const size_t breps = c.boxes + c.planes;
        CRefPtr<TransformFactoryBase> factory = Move(objects);
        EXPECT_EQ(GetBRepTransformProxies().size(), c.brepProxies ? breps : 0u) << c.name;
        EXPECT_EQ(GetCurveTransformProxies().size(), c.curveProxies ? size_t(c.curves) : 0u) << c.name;
        const size_t real = (c.brepProxies ? 0 : breps) + (c.curveProxies ? 0 : c.curves);
        EXPECT_EQ(factory->GetCreatedObjects().size(), real) << c.name;

        factory->Commit();
        EXPECT_TRUE(GetBRepTransformProxies().empty() && GetCurveTransformProxies().empty()) << c.name;
        EXPECT_EQ(m_Database->GetObjects().size(), objects.size()) << c.name;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            EXPECT_EQ(std::count(objects.begin(), objects.end(), object.Get()), 0) << c.name;
        for (const CRefPtr<GeomObjectBase>& object : std::list(m_Database->GetObjects()))
            m_Database->RemoveObject(object);
    }
}

TEST_F(TransformFactoryBaseTest, ObjectsEditingTheirPointsAreNeverProxiedAndMoveOnlyThosePoints)
{
    std::vector<GeomObjectBase*> objects;
    for (int i = 0; i < 1002; ++i)
        objects.push_back(Add(CreateLineCurve(BasePoint3D<double>{0, 0, 1.0 * i}, BasePoint3D<double>{1, 0, 1.0 * i})));
    Curve* editing = static_cast<Curve*>(objects.front());
    editing->SetShowPoints(true);
    (*editing->GetEditPointsForSelection())[1].flags |= EditPoint::Selected;

    CRefPtr<TransformFactoryBase> factory = Move(objects);
    EXPECT_EQ(GetCurveTransformProxies().size(), 1001u);
    ASSERT_EQ(factory->GetCreatedObjects().size(), 1u);
    const Curve* moved = dynamic_cast<const Curve*>(factory->GetCreatedObjects().front().Get());
    ASSERT_NE(moved, nullptr);
    EXPECT_LT((moved->GetStartPoint() - BasePoint3D<double>{0, 0, 0}).Length(), 1e-12);
    EXPECT_LT((moved->GetEndPoint() - BasePoint3D<double>{2, 0, 0}).Length(), 1e-12);
    factory->Cancel();
}

TEST_F(TransformFactoryBaseTest, CopiedFacesPreviewTheirBRepsOnceAndCommitAsCopiesOfTheFacesOnly)
{
    std::vector<GeomObjectBase*> faces;
    for (GeomObjectBase* box : Boxes(9))
    {
        Add(box);
        for (const CRefPtr<Face>& face : static_cast<BRep*>(box)->GetFaces())
            if (faces.size() < 50)
                faces.push_back(face);
    }
    CRefPtr<TransformFactoryBase> factory = Move(faces, true);
    EXPECT_EQ(GetBRepTransformProxies().size(), 9u);
    EXPECT_TRUE(factory->GetCreatedObjects().empty());

    factory->Commit();
    size_t copiedFaces = 0;
    size_t breps = 0;
    for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
        if (object->GetType() == GeomObject_BRep)
            ++breps, copiedFaces += static_cast<BRep*>(object.Get())->GetFaces().size();
    // The nine boxes stay; the chosen faces come as new pieces (a box's touching faces in one piece).
    EXPECT_GE(breps, 9u + 9u);
    EXPECT_EQ(copiedFaces, 9u * 6 + 50);
}

TEST_F(TransformFactoryBaseTest, MovingABRepWithOneOfItsFacesMovesTheBRepOnceAndCopyingAddsTheFace)
{
    BRep* box = static_cast<BRep*>(Add(Boxes(1).front()));
    Face* face = box->GetFaces()[2];
    CRefPtr<TransformFactoryBase> move = Move({box, face});
    ASSERT_EQ(move->GetCreatedObjects().size(), 1u);
    EXPECT_EQ(static_cast<BRep*>(move->GetCreatedObjects().front().Get())->GetFaces().size(), 6u);
    move->Cancel();

    CRefPtr<TransformFactoryBase> copy = Move({box, face}, true);
    ASSERT_EQ(copy->GetCreatedObjects().size(), 2u);
    EXPECT_EQ(static_cast<BRep*>(copy->GetCreatedObjects()[1].Get())->GetFaces().size(), 1u);
    copy->Cancel();
}

// Objects without a transformed form (construction lines, meshes) are not lost when the command does not
// make copies: they stay, and the command says how many.
TEST_F(TransformFactoryBaseTest, OriginalsWithoutATransformedFormStayAtCommit)
{
    GeomObjectBase* box = Add(Boxes(1).front());
    CRefPtr<GeomObjectBase> line(Add(CreateConstructionLine({{0, 0, 0}, {1, 1, 0}}, false)));
    CRefPtr<TransformFactoryBase> factory = Move({box, line});
    factory->Commit();
    EXPECT_TRUE(line->IsInDatabase());
    EXPECT_FALSE(line->IsHidden());
    EXPECT_FALSE(box->IsInDatabase());
    EXPECT_EQ(factory->CountNotTransformed(), 1u);
    EXPECT_EQ(m_Database->GetObjects().size(), 2u);
}

// The commands say so after their commit: a mesh and a construction line, selected with a box and moved or
// exploded, stay where they were beside the box's result, and the command bar tells how many could not be
// transformed; with everything transformed it shows no such note.
TEST_F(TransformFactoryBaseTest, TheCommandSaysHowManyObjectsItCouldNotTransform)
{
    struct Case
    {
        const wchar_t* command;
        bool mesh, line;
        std::wstring note;
    };
    const Case cases[] = {
        {L"Move", true, false, L"1 object could not be transformed"},
        {L"Move", true, true, L"2 objects could not be transformed"},
        {L"Move", false, false, L""},
        {L"ExplodeMove", true, false, L"1 object could not be transformed"},
    };
    for (const Case& c : cases)
    {
        const std::string what = QString::fromWCharArray(c.command).toStdString() + (c.mesh ? " mesh" : "") +
                                 (c.line ? " line" : "");
        CRefPtr<GeomObjectBase> box(Add(Boxes(1).front()));
        std::vector<CRefPtr<GeomObjectBase>> kept;
        if (c.mesh)
        {
            Mesh triangle = MakeMesh({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}}, {{{0, 1, 2}, 0}});
            kept.emplace_back(Add(CreateMeshObject(triangle)));
        }
        if (c.line)
            kept.emplace_back(Add(CreateConstructionLine({{0, 0, 0}, {1, 1, 0}}, false)));
        box->SetSelected(true);
        for (const CRefPtr<GeomObjectBase>& object : kept)
            object->SetSelected(true);
        RunCommand(c.command, {{{0, 0, 0}}, {{0, 0, 5}}});

        EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>()) << what;
        EXPECT_FALSE(box->IsInDatabase()) << what << ": the box's result replaces it";
        for (const CRefPtr<GeomObjectBase>& object : kept)
        {
            EXPECT_TRUE(object->IsInDatabase()) << what;
            EXPECT_FALSE(object->IsHidden()) << what;
        }
        // Exploded with another object, the box is pushed away whole.
        EXPECT_EQ(m_Database->GetObjects().size(), kept.size() + 1) << what;
        EXPECT_EQ(CommandBarNotes(), std::vector<std::wstring>{c.note}) << what;
        while (!m_Database->GetObjects().empty())
            m_Database->RemoveObject(m_Database->GetObjects().front().Get());
    }
}

// A selected box with one of its faces selected too: the result has the same selection, and one undo brings
// the original back with it.
TEST_F(TransformFactoryBaseTest, SubObjectSelectionPassesToTheResultAndComesBackWithUndo)
{
    CRefPtr<BRep> box(static_cast<BRep*>(Add(Boxes(1).front())));
    box->SetSelected(true);
    box->GetFaces()[3]->SetFlagBits(ObjectFlags::Selected, true);
    ClearUndoHistory();
    RunCommand(L"Move", {{{0, 0, 0}}, {{0, 0, 5}}});
    ASSERT_EQ(m_Database->GetObjects().size(), 1u);
    const BRep* moved = dynamic_cast<const BRep*>(m_Database->GetObjects().front().Get());
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, box.Get());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(moved->GetFaces()[i]->IsSelected(), i == 3) << i;
    EXPECT_TRUE(moved->IsSelected());
    BoundingBox bounds;
    ASSERT_TRUE(moved->GetBoundingBox(bounds));
    EXPECT_NEAR(bounds.min.z, 5, 1e-9);

    Undo();
    ASSERT_EQ(m_Database->GetObjects().size(), 1u);
    EXPECT_EQ(m_Database->GetObjects().front().Get(), box.Get());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(box->GetFaces()[i]->IsSelected(), i == 3) << i;
    EXPECT_TRUE(box->IsSelected());
}

// A selection large enough to be transformed on several threads: every result is its own original's, moved,
// with its sub-object selection, and its kernel objects live on the main thread; one undo brings all back.
TEST_F(TransformFactoryBaseTest, ManyObjectsTransformedOnSeveralThreadsKeepTheirOwnResults)
{
    constexpr int c_Count = 40;
    std::vector<CRefPtr<BRep>> boxes;
    for (GeomObjectBase* object : Boxes(c_Count))
    {
        boxes.emplace_back(static_cast<BRep*>(Add(object)));
        boxes.back()->SetSelected(true);
        boxes.back()->GetFaces()[boxes.size() % 6]->SetFlagBits(ObjectFlags::Selected, true);
    }
    ClearUndoHistory();
    RunCommand(L"Move", {{{0, 0, 0}}, {{0, 0, 5}}});
    ASSERT_EQ(m_Database->GetObjects().size(), size_t(c_Count));
    for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
    {
        const auto* moved = dynamic_cast<const BRep*>(object.Get());
        ASSERT_NE(moved, nullptr);
        BoundingBox bounds;
        ASSERT_TRUE(moved->GetBoundingBox(bounds));
        EXPECT_NEAR(bounds.min.z, 5, 1e-9);
        const int i = static_cast<int>(std::lround(bounds.min.x / 3));
        ASSERT_TRUE(i >= 0 && i < c_Count) << bounds.min.x;
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), moved), 0);
        for (size_t f = 0; f < 6; ++f)
            EXPECT_EQ(moved->GetFaces()[f]->IsSelected(), f == size_t(i + 1) % 6) << i << " face " << f;
        EXPECT_EQ(moved->GetIwBrep()->GetContext(), GetIwContext()) << i;
    }

    Undo();
    ASSERT_EQ(m_Database->GetObjects().size(), size_t(c_Count));
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_TRUE(boxes[i]->IsInDatabase()) << i;
        EXPECT_TRUE(boxes[i]->GetFaces()[(i + 1) % 6]->IsSelected()) << i;
    }
}

// Each result element matches the original of its name: style, visibility and locks, and it names that
// original as its source.
template <class T>
void ExpectTakenOver(const std::vector<CRefPtr<T>>& results, const std::vector<CRefPtr<T>>& originals,
                     QUuid T::*sourceId, const std::string& what)
{
    ASSERT_EQ(results.size(), originals.size()) << what;
    for (const CRefPtr<T>& result : results)
    {
        const auto original = std::find_if(originals.begin(), originals.end(), [&](const CRefPtr<T>& each)
                                           { return each->GetName() == result->GetName(); });
        ASSERT_NE(original, originals.end()) << what;
        const std::string which = what + " " + QString::fromStdWString(result->GetName()).toStdString();
        EXPECT_EQ(result->GetRawStyleIndex(), (*original)->GetRawStyleIndex()) << which;
        EXPECT_EQ(result->IsHidden(), (*original)->IsHidden()) << which;
        EXPECT_EQ(result->IsLocked(), (*original)->IsLocked()) << which;
        EXPECT_EQ((*result).*sourceId, (*original)->GetId()) << which;
    }
}

// The B-rep keeps its name and style, its faces and edges their names, styles, visibility and locks, and they know
// their originals, whether the scale
// moves the B-rep in place (its copy takes them over directly) or takes the general road (through states stored
// on the kernel objects), also when one command changes from one road to the other.
TEST_F(TransformFactoryBaseTest, FacesAndEdgesKeepTheirPropertiesOnEitherRoad)
{
    const std::vector<std::vector<double>> factorSteps = {{2}, {-1}, {2, -1}, {-1, 2}};
    for (const std::vector<double>& factors : factorSteps)
    {
        const std::string what = "factors " + ::testing::PrintToString(factors);
        CRefPtr<BRep> box(static_cast<BRep*>(Add(Boxes(1).front())));
        const std::vector<CRefPtr<Face>>& faces = box->GetFaces();
        const std::vector<CRefPtr<Curve>>& edges = box->GetEdgeCurves();
        ASSERT_EQ(faces.size(), 6u);
        ASSERT_EQ(edges.size(), 12u);
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i]->SetName(L"face " + std::to_wstring(i));
        for (size_t i = 0; i < edges.size(); ++i)
            edges[i]->SetName(L"edge " + std::to_wstring(i));
        box->SetName(L"the box");
        box->SetStyleIndex(3, false);
        faces[2]->SetStyleIndex(7, false);
        faces[4]->SetFlagBits(ObjectFlags::Hidden, true);
        faces[5]->SetFlagBits(ObjectFlags::Locked, true);
        edges[1]->SetStyleIndex(9, false);
        edges[3]->SetFlagBits(ObjectFlags::Locked, true);
        edges[5]->SetFlagBits(ObjectFlags::Hidden, true);

        CRefPtr<TransformFactoryBase> factory(dynamic_cast<TransformFactoryBase*>(CreateFactory(L"scale", nullptr)));
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(box);
        factory->SetObjectListInput(0, list);
        factory->SetPointInput(1, {0, 0, 0});
        for (double factor : factors)
        {
            factory->SetDoubleInput(2, factor);
            factory->Update();
        }
        ASSERT_EQ(factory->GetCreatedObjects().size(), 1u) << what;
        const auto* scaled = dynamic_cast<const BRep*>(factory->GetCreatedObjects().front().Get());
        ASSERT_NE(scaled, nullptr) << what;
        EXPECT_EQ(scaled->GetName(), L"the box") << what;
        EXPECT_EQ(scaled->GetRawStyleIndex(), 3u) << what;
        ExpectTakenOver(scaled->GetFaces(), faces, &Face::sourceFaceId, what);
        ExpectTakenOver(scaled->GetEdgeCurves(), edges, &Curve::sourceCurveId, what);
        factory->Cancel();
        m_Database->RemoveObject(box);
    }
}

TEST_F(TransformFactoryBaseTest, ExplodeMoveReplacesALoneSolidByItsFacesPushedApart)
{
    CRefPtr<GeomObjectBase> box(Add(CreateBox(c_World, 2, 2, 2)));
    box->SetSelected(true);
    ClearUndoHistory();
    Options()[L"ExplodeMoveFactor"] = 2.0;
    RunCommand(L"ExplodeMove");
    EXPECT_FALSE(box->IsInDatabase());
    ASSERT_EQ(m_Database->GetObjects().size(), 6u);
    for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
    {
        ASSERT_EQ(object->GetType(), GeomObject_BRep);
        EXPECT_EQ(static_cast<BRep*>(object.Get())->GetFaces().size(), 1u);
        BoundingBox bounds;
        ASSERT_TRUE(object->GetBoundingBox(bounds));
        // Each face's centre is twice as far from the box centre (1, 1, 1) as before: 2 instead of 1.
        const BasePoint3D<double> centre = (bounds.min + bounds.max) * 0.5;
        EXPECT_NEAR((centre - BasePoint3D<double>{1, 1, 1}).Length(), 2, 1e-9);
    }
    Undo();
    EXPECT_TRUE(box->IsInDatabase());
    EXPECT_EQ(m_Database->GetObjects().size(), 1u);
}
// Within a command, a preview updated again and again and the script's one-off calculations hold only the
// shown result: the earlier previews and every one-off result are held by nothing but the test, and the
// factory still knows the shown result's original.  A last calculation that gives nothing changes nothing
// of that: commit replaces the box by the shown result, and one undo gives the box back with its id.
TEST_F(TransformFactoryBaseTest, OnlyTheShownResultIsHeldThroughACommandOfUpdatesAndCalculations)
{
    CRefPtr<GeomObjectBase> box(Add(Boxes(1).front()));
    const QUuid id = box->GetId();
    ClearUndoHistory();
    GetUndoManager().OnCommandStart();
    CRefPtr<TransformFactoryBase> move = Move({box.Get()});
    std::vector<CRefPtr<GeomObjectBase>> earlier{move->GetCreatedObjects().front()};
    for (double x : {2.0, 3.0, 4.0})
    {
        move->SetPointInput(2, {x, 0, 0});
        move->Update();
        earlier.push_back(move->GetCreatedObjects().front());
    }
    const CRefPtr<GeomObjectBase> shown = earlier.back();
    earlier.pop_back();
    for (double x : {5.0, 6.0})
    {
        move->SetPointInput(2, {x, 0, 0});
        QorVariant result;
        ASSERT_TRUE(move->CallMethod(L"calculate", 0, nullptr, result));
        CRefPtr<ObjectList> list(CastToObjectList(result.ToObject()));
        ASSERT_TRUE(list && list->GetItems().size() == 1u);
        earlier.push_back(list->GetItems().front());
    }
    for (size_t i = 0; i < earlier.size(); ++i)
        EXPECT_EQ(earlier[i]->GetRefCount(), 1) << (i < 3 ? "preview " : "one-off result ") << i;
    ASSERT_EQ(move->GetCreatedToOriginal().size(), 1u);
    EXPECT_EQ(move->GetCreatedToOriginal().begin()->first.Get(), shown.Get());
    EXPECT_EQ(move->GetCreatedToOriginal().begin()->second.Get(), box.Get());

    move->ClearInput(2);
    QorVariant nothing;
    ASSERT_TRUE(move->CallMethod(L"calculate", 0, nullptr, nothing));
    move->SetPointInput(2, {4, 0, 0});
    move->Commit();
    GetUndoManager().OnCommandEnd(L"Move");
    EXPECT_FALSE(box->IsInDatabase()) << "replaced by the shown result";
    ASSERT_EQ(m_Database->GetObjects().size(), 1u);
    EXPECT_EQ(m_Database->GetObjects().front().Get(), shown.Get());
    EXPECT_EQ(move->CountNotTransformed(), 0u);

    ASSERT_EQ(GetUndoManager().GetUndoCount(), 1u);
    Undo();
    ASSERT_EQ(m_Database->GetObjects().size(), 1u);
    EXPECT_EQ(m_Database->GetObjects().front()->GetId(), id);
    BoundingBox bounds;
    ASSERT_TRUE(m_Database->GetObjects().front()->GetBoundingBox(bounds));
    EXPECT_NEAR(bounds.min.x, 0, 1e-12);
}
} // namespace
