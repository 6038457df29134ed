#pragma once

// Deformation commands run on a table of objects the way a user runs them (selected, the command launched
// from its script through the command manager), their results measured against an exact map of the
// originals, and undone.

#include "CommandScriptHarness.h"
#include "DeformChecks.h"

#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>
#include <vector>

class DeformCommandTest : public CommandScriptTest
{
protected:
    struct ObjectCase
    {
        std::string name;
        std::function<GeomObjectBase*()> make;
    };
    struct Outcome
    {
        CRefPtr<GeomObjectBase> original;
        QUuid id;
        // The original's shape before the command, for B-reps.
        TopoDS_Shape shape;
        std::vector<GeomObjectBase*> results;
    };

    // Points, a line, a curve of three segments, a box, a filleted box, a cylinder and a torus, made when a
    // test runs.
    static std::vector<ObjectCase> TableObjects();

    // Adds the object selected and runs the command with the picks.
    Outcome RunOn(const ObjectCase& object, const std::wstring& command, const std::vector<Pick>& picks);
    // One result of the original's kind that replaced it, within the model tolerance of the original
    // carried through the map: valid B-reps, curves that keep their segments, points with a fresh id.
    void ExpectDeformed(const Outcome& outcome, const deform_checks::PointMap& map, const std::string& what);
    // After undo: the original back as it was, the results gone.
    void ExpectRestored(const Outcome& outcome, const std::string& what);
    // Empties the document and the undo history.
    void Clear();
    // The document's objects other than the given one.
    std::vector<GeomObjectBase*> Others(const GeomObjectBase* original) const;
};
