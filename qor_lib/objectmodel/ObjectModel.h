#pragma once

// The root script object, seen by scripts as "qor": it makes the document's script objects in their fixed
// order (the ui object, then the geometry database) when the document is built, names them as its
// properties, writes their settings at shutdown and releases them when the document goes.

#include "script/RefCounted.h"
#include "script/Scriptable.h"

class UIObjectModel;

class ObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ObjectModel)

public:
    // After the settings file has been read.
    ObjectModel();
    ~ObjectModel() override;

    void SaveSettings();
    UIObjectModel* GetUIObjectModel() const { return m_UI.Get(); }

    QorVariant get_ui();

private:
    CRefPtr<UIObjectModel> m_UI;
};

// The document's root object, or null outside a document.
ObjectModel* GetObjectModel();
