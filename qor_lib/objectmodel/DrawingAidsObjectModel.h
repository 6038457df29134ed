#pragma once

// The drawing-aids object, seen by scripts as "qor.drawingAids": the home of grid snap, straight snap and
// the object snaps with their options (section "Drawing Aids", read at construction, written at
// shutdown), which the picker and the grips read from the values it holds, and the edits of the
// construction line of a running pick.  Main thread only.

#include "picking/DrawingAids.h"
#include "script/Scriptable.h"

#include <string>
#include <vector>

class DrawingAidsObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(DrawingAidsObjectModel)
public:
    // After the settings file has been read.
    DrawingAidsObjectModel();
    ~DrawingAidsObjectModel() override;

    void SaveSettings();
    // The straight-snap and object-snap options back to their defaults; the three master switches keep
    // their values.  One notice with an empty name follows.
    void RestoreDefaults();
    const DrawingAids& GetValues() const { return m_Aids; }

    // The properties are described by one table, not by a member function each.
    bool HasDynamicMembers() override { return true; }
    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    // So that pages see the table's properties too.
    std::vector<std::wstring> GetDynamicPropertyNames() override;

    QorVariant constructionLineReposition(MethodArgs& args);
    QorVariant constructionLineReorient(MethodArgs& args);
    QorVariant constructionLineRotate(MethodArgs& args);
    QorVariant constructionLineDivSnap(MethodArgs& args);
    QorVariant constructionLineProject(MethodArgs& args);

private:
    DrawingAids m_Aids;
};
