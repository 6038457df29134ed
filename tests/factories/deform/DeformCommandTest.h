#pragma once

// Deformation commands run on a table of objects the way a user runs them (selected, the command launched
// from its script through the command manager), their results measured against an exact map of the
// originals, and undone.

#include "CommandScriptHarness.h"
#include "DeformChecks.h"

#include "commands/CommandLink.h"
#include "commands/HistoryLinks.h"

#include <TopoDS_Shape.hxx>

#include <functional>
#include <string>
#include <vector>

// Calculations in a command-processor child while it lives (the run-on-main-thread receiver made, the
// processor's links installed), and the state as it was found afterwards, so that later tests calculate
// as before.
class ProcessorCalculationScope
{
public:
    ProcessorCalculationScope();
    ~ProcessorCalculationScope();

private:
    CommandLink m_SavedLink;
    HistoryLinks m_SavedHistoryLinks;
};

class DeformCommandTest : public CommandScriptTest
{
protected:
    // The commands calculate in a command-processor child, as flow and twist do in the application.
    ProcessorCalculationScope m_Processor;

    struct ObjectCase
    {
        std::string name;
        std::function<GeomObjectBase*()> make;
    };
    struct Outcome
    {
        std::string name;
        CRefPtr<GeomObjectBase> original;
        QUuid id;
        // The original's shape before the command, for B-reps.
        TopoDS_Shape shape;
        // What the command made of it.
        CRefPtr<GeomObjectBase> result;
    };

    // Points, a line, a curve of three segments, a box, a filleted box, a cylinder and a torus, made when a
    // test runs.
    static std::vector<ObjectCase> TableObjects();

    // Adds the objects selected, then the command's other inputs (picked one by one after the selection, as
    // flow takes its base and target), and runs the command with the picks once on all of them.
    std::vector<Outcome> RunOn(const std::vector<ObjectCase>& objects, const std::wstring& command,
                               const std::vector<Pick>& picks,
                               const std::vector<GeomObjectBase*>& inputs = {});
    // A result of the original's kind that replaced it, within the model tolerance of the original carried
    // through the map: valid B-reps, curves that keep their segments, points with a fresh id.
    void ExpectDeformed(const Outcome& outcome, const deform_checks::PointMap& map);
    // After undo: the originals back as they were, the results gone.
    void ExpectRestored(const std::vector<Outcome>& outcomes);
    // Empties the document and the undo history.
    void Clear();
};
