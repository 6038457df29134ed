#pragma once

// What the tests of the replacing edits share: a document to run a command on with a given selection,
// a snapshot of the document that undo must give back exactly, and OCCT's view of the B-reps made.

#include "CommandScriptHarness.h"
#include "OcctPeer.h"

#include "commands/CommandLink.h"
#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/PointObject.h"

#include <BRepCheck_Analyzer.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

class ReplacingEditsTest : public CommandScriptTest
{
protected:
    // The commands calculate here, as they do when no command processor can be started; what the
    // processor path adds is tested with the command manager.
    ReplacingEditsTest() : m_BeginAsync(GetCommandLink().beginAsyncUpdate)
    {
        GetCommandLink().beginAsyncUpdate = nullptr;
    }
    ~ReplacingEditsTest() override { GetCommandLink().beginAsyncUpdate = m_BeginAsync; }

    // One object as undo must restore it.
    struct ObjectState
    {
        GeomObject_Type type;
        bool selected;
        bool hidden;
        uint32_t style;
        std::wstring name;
        // Curves: start, end and middle; points: the point; B-reps: area, volume and face count.
        std::vector<double> geometry;
        // Geometry read back from the undo record may differ in the last bits.
        bool operator==(const ObjectState& o) const
        {
            if (type != o.type || selected != o.selected || hidden != o.hidden || style != o.style ||
                name != o.name || geometry.size() != o.geometry.size())
                return false;
            for (size_t i = 0; i < geometry.size(); ++i)
                if (std::abs(geometry[i] - o.geometry[i]) > 1e-12 * (1 + std::abs(geometry[i])))
                    return false;
            return true;
        }
    };
    using Snapshot = std::map<QUuid, ObjectState>;

    // The fixture keeps every object it adds alive: the tests ask replaced objects whether they are still in
    // the document after the command freed the database's reference to them.
    template <class T> T* Add(T* object, bool selected = true)
    {
        m_Added.emplace_back(object);
        m_Database->AddObject(object);
        object->SetSelected(selected);
        return object;
    }

    static std::string Difference(const Snapshot& expected, const Snapshot& actual)
    {
        std::string text;
        for (const auto& [id, state] : expected)
        {
            const auto found = actual.find(id);
            if (found == actual.end())
                text += "\n missing object of type " + std::to_string(state.type);
            else if (!(found->second == state))
                text += "\n changed object of type " + std::to_string(state.type) + " selected " +
                        std::to_string(state.selected) + "->" + std::to_string(found->second.selected) + " hidden " +
                        std::to_string(state.hidden) + "->" + std::to_string(found->second.hidden) + " style " +
                        std::to_string(state.style) + "->" + std::to_string(found->second.style) + " name " +
                        std::to_string(state.name == found->second.name) + " geometry " +
                        std::to_string(state.geometry == found->second.geometry);
        }
        for (const auto& [id, state] : actual)
            if (!expected.count(id))
                text += "\n extra object of type " + std::to_string(state.type);
        return text;
    }

    Snapshot Take() const
    {
        Snapshot snapshot;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
        {
            ObjectState state{object->GetType(), object->IsSelected(), object->IsHidden(), object->GetStyleIndex(),
                              object->GetName(), {}};
            if (const auto* curve = dynamic_cast<const Curve*>(object.Get()))
            {
                const IwExtent1d domain = curve->GetDomain();
                for (const BasePoint3D<double>& p :
                     {curve->GetStartPoint(), curve->GetEndPoint(), curve->EvaluatePoint((domain.min + domain.max) / 2)})
                    state.geometry.insert(state.geometry.end(), {p.x, p.y, p.z});
            }
            else if (const auto* point = dynamic_cast<const PointObject*>(object.Get()))
                state.geometry = {point->GetPoint().x, point->GetPoint().y, point->GetPoint().z};
            else if (const auto* brep = dynamic_cast<const BRep*>(object.Get()))
            {
                const peer::MassProperties properties = peer::Properties(peer::ShapeOf(*brep));
                state.geometry = {properties.area, properties.volume, double(brep->GetFaces().size())};
            }
            snapshot[object->GetId()] = state;
        }
        return snapshot;
    }

    // Runs the command, then checks that one undo gives the document back exactly and that redo gives the
    // result again.
    void RunWithUndo(const std::wstring& command, const std::vector<Pick>& picks = {},
                     const std::vector<ObjectPick>& objectPicks = {})
    {
        ClearUndoHistory();
        Snapshot before = Take();
        RunCommand(command, picks, objectPicks);
        EXPECT_TRUE(ScriptErrors().empty())
            << (ScriptErrors().empty() ? "" : QString::fromStdWString(ScriptErrors().front()).toStdString());
        const Snapshot after = Take();
        Undo();
        Snapshot undone = Take();
        // Undo gives the replaced objects their selection back; what the user selects while the command
        // waits, and the selection of objects the command left alone, are no part of it.
        const bool userSelects =
            !objectPicks.empty() ||
            std::any_of(picks.begin(), picks.end(), [](const Pick& pick) { return bool(pick.userAction); });
        for (Snapshot* snapshot : {&before, &undone})
            for (auto& [id, state] : *snapshot)
                if (userSelects || after.count(id))
                    state.selected = false;
        EXPECT_TRUE(undone == before) << "undo of " << QString::fromStdWString(command).toStdString()
                                      << Difference(before, undone);
        Redo();
        const Snapshot redone = Take();
        EXPECT_EQ(redone.size(), after.size()) << "redo of " << QString::fromStdWString(command).toStdString();
        for (const auto& [id, state] : after)
        {
            const auto found = redone.find(id);
            ASSERT_TRUE(found != redone.end()) << "redo lost an object";
            EXPECT_EQ(found->second.geometry.size(), state.geometry.size());
            for (size_t i = 0; i < state.geometry.size(); ++i)
                EXPECT_NEAR(found->second.geometry[i], state.geometry[i], 1e-9 * (1 + std::abs(state.geometry[i])));
        }
    }

    // The shown document objects of the type.
    template <class T> std::vector<T*> Shown() const
    {
        std::vector<T*> out;
        for (GeomObjectBase* object : ShownObjects())
            if (auto* typed = dynamic_cast<T*>(object))
                out.push_back(typed);
        return out;
    }

    static bool IsValid(const BRep& brep)
    {
        const TopoDS_Shape shape = peer::ShapeOf(brep);
        return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid();
    }

    static int FaceCount(const BRep& brep)
    {
        int count = 0;
        for (TopExp_Explorer f(peer::ShapeOf(brep), TopAbs_FACE); f.More(); f.Next())
            ++count;
        return count;
    }

    static double Area(const BRep& brep) { return peer::Properties(peer::ShapeOf(brep)).area; }

private:
    bool (*m_BeginAsync)(GeometryFactoryBase*, bool);
    std::vector<CRefPtr<GeomObjectBase>> m_Added;
};
