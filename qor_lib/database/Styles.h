#pragma once

// Object styles: the document's named colours.  The document keeps one ordered list; an object's style
// index is the style's position in it, and an index outside the list reads as style 0.  The manager owns
// the list and the active style given to new objects.  Main thread only.

#include "script/Scriptable.h"

#include <string>
#include <vector>

class ObjectStyle : public QorScriptableBase
{
public:
    uint32_t GetColor() const { return m_Color; }
    // Only the low 24 bits (0x00RRGGBB) are kept.
    void SetColorValue(uint32_t color) { m_Color = color & 0xFFFFFF; }
    const std::wstring& GetName() const { return m_Name; }
    void SetNameValue(const std::wstring& name) { m_Name = name; }
    // The position in the document's list, 0xFFFFFFFF when the style is not listed.
    uint32_t GetIndex() const;

private:
    friend ObjectStyle* CreateObjectStyle();
    ObjectStyle() = default;

    uint32_t m_Color = 0;
    std::wstring m_Name;
};

// A black style without a name; the caller takes the first reference.
ObjectStyle* CreateObjectStyle();
void CreateObjectStyle(uint32_t color, const std::wstring& name, CRefPtr<ObjectStyle>& out);
// Equal names (case and length) and equal colours; false when either is null.
bool AreStylesEqual(const ObjectStyle* a, const ObjectStyle* b);

class ObjectStyleManager
{
public:
    std::vector<CRefPtr<ObjectStyle>>& GetStyles() { return m_Styles; }
    // The active style, 0 whenever the stored index lies outside the list.
    uint32_t GetActiveStyle() const;
    // An index outside the list stores 0.
    void SetActiveStyle(uint32_t index);

    // Every object and sub-object of the document takes map[old] (0 when old lies outside the map or
    // maps to 0xFFFFFFFF), and so does the active style, so that new objects keep the style they had.
    void RemapStyleIndices(const std::vector<uint32_t>& map);
    // Takes the style at the index out of the list; its objects fall back to style 0 and the others
    // keep their styles.
    void RemoveStyle(uint32_t index);

private:
    std::vector<CRefPtr<ObjectStyle>> m_Styles;
    uint32_t m_ActiveStyle = 0;
};

ObjectStyleManager& GetObjectStyleManager();

// A complete stream of one style chunk per style, in list order; false for an empty list.
bool SerializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint8_t>& bytes);
// Appends one style per chunk until the stream ends; false for an empty blob, a malformed stream or a
// chunk of another kind (the styles read before it stay appended).
bool UnserializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, const std::vector<uint8_t>& bytes);
