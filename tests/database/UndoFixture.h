#pragma once

#include "DatabaseFixture.h"

#include "database/Selection.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"

#include <algorithm>
#include <vector>

// A fresh document with an empty undo history, the undo links counted, and the document's stream image:
// every object (ordered by id) with its versioned state, the style list and the unit system.
class UndoTest : public DatabaseTest
{
protected:
    UndoTest() : m_SavedLinks(GetUndoLinks())
    {
        s_Current = this;
        ClearUndoHistory();
        ClearSelectionUndo();
        UndoLinks& links = GetUndoLinks();
        links.sendCommandUIEvent = [](const wchar_t* name) { s_Current->m_Events.push_back(name); };
        links.cancelCommand = [] { ++s_Current->m_Cancels; };
        links.showUndoIncomplete = [] { ++s_Current->m_Incomplete; };
        links.showUndoMemoryWarning = [] { ++s_Current->m_MemoryWarnings; };
    }
    ~UndoTest() override
    {
        ClearUndoHistory();
        GetUndoLinks() = m_SavedLinks;
        s_Current = nullptr;
    }

    UndoManager& Manager() { return GetUndoManager(); }

    // Runs the body as one command of the undo manager.
    void Command(const std::function<void()>& body, const std::wstring& name = L"test")
    {
        Manager().OnCommandStart();
        body();
        Manager().OnCommandEnd(name);
    }

    std::vector<uint8_t> Image() const
    {
        std::vector<GeomObjectBase*> objects;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            objects.push_back(object.Get());
        std::sort(objects.begin(), objects.end(),
                  [](GeomObjectBase* a, GeomObjectBase* b) { return a->GetId() < b->GetId(); });
        Serializer serializer(ObjectStream::c_PageSize);
        for (GeomObjectBase* object : objects)
        {
            serializer.WriteId(object->GetId());
            serializer.WriteObject(object, true, false, false, nullptr);
            serializer.WriteVersionedObjectState(object, true, nullptr);
        }
        for (const CRefPtr<ObjectStyle>& style : GetObjectStyleManager().GetStyles())
            serializer.WriteObjectStyle(style.Get());
        serializer.WriteValue(m_Database->GetUnitSystem());
        serializer.FinishWriting();
        std::vector<uint8_t> bytes;
        serializer.GetCompressedData(bytes);
        return bytes;
    }

    UndoLinks m_SavedLinks;
    std::vector<std::wstring> m_Events;
    int m_Cancels = 0;
    int m_Incomplete = 0;
    int m_MemoryWarnings = 0;
    static inline UndoTest* s_Current = nullptr;
};
