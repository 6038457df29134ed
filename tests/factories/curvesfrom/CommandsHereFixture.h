#pragma once

// The fixture of the array and curve-making command tests: commands calculate in this process, as they do
// when no command processor can be started (the processor path is the command manager's to test), objects
// are added selected, and the document, undo history and options are emptied between cases.

#include "CommandScriptHarness.h"

#include "commands/CommandLink.h"
#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"

#include <list>

class CommandsHereTest : public CommandScriptTest
{
protected:
    CommandsHereTest() : m_BeginAsync(GetCommandLink().beginAsyncUpdate)
    {
        GetCommandLink().beginAsyncUpdate = nullptr;
    }
    ~CommandsHereTest() override { GetCommandLink().beginAsyncUpdate = m_BeginAsync; }

    GeomObjectBase* AddSelected(GeomObjectBase* object)
    {
        m_Database->AddObject(object);
        object->SetSelected(true);
        return object;
    }

    void Clear()
    {
        for (const CRefPtr<GeomObjectBase>& each : std::list(m_Database->GetObjects()))
            m_Database->RemoveObject(each);
        ClearUndoHistory();
        Options().clear();
    }

private:
    bool (*m_BeginAsync)(GeometryFactoryBase*, bool);
};
