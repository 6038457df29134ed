#pragma once

// Object styles: the document's named colours.  The document keeps one ordered list; an object's style
// index is the style's position in it, and an index outside the list reads as style 0.  The manager owns
// the list and the active style given to new objects; removing and reordering styles renumber every
// object, and user edits are recorded for undo (grouped into one step while a style editor is open).
// Main thread only; worker threads take a StyleData snapshot.

#include "objects/GeomObjectBase.h"
#include "script/Scriptable.h"

#include <list>
#include <string>
#include <vector>

class BRep;
class QorList;

class ObjectStyle : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ObjectStyle)
public:
    uint32_t GetColor() const { return m_Color; }
    // A user edit: recorded for undo, only the low 24 bits (0x00RRGGBB) kept, views refreshed.
    void SetColor(uint32_t color);
    const std::wstring& GetName() const { return m_Name; }
    // Without undo record or notice (readers of stored styles).
    void SetColorValue(uint32_t color) { m_Color = color & 0xFFFFFF; }
    void SetNameValue(const std::wstring& name) { m_Name = name; }
    // The position in the document's list, 0xFFFFFFFF when the style is not listed.
    uint32_t GetIndex() const;
    // "#RRGGBB".
    void GetHexColor(std::wstring& out) const;
    bool HasObjects() const { return m_HasObjects; }

    QorVariant get_name();
    void put_name(QorVariant& value);
    QorVariant get_index();
    QorVariant get_color();
    void put_color(QorVariant& value);
    QorVariant get_hexcolor();
    QorVariant get_hasObjects();
    QorVariant remove(MethodArgs& args);
    QorVariant moveUp(MethodArgs& args);
    QorVariant moveDown(MethodArgs& args);

private:
    friend ObjectStyle* CreateObjectStyle();
    friend QorList* GetObjectStyles();
    ObjectStyle() = default;

    uint32_t m_Color = 0;
    std::wstring m_Name;
    bool m_HasObjects = false;
};

// One style colour (0x00RRGGBB) of a snapshot of the list.
struct StyleData
{
    uint32_t color = 0;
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
    // Style 0, without notice.
    void ResetActiveStyle() { m_ActiveStyle = 0; }

    // Every object and sub-object of the document takes map[old] (0 when old lies outside the map or
    // maps to 0xFFFFFFFF), and so does the style selection filter.
    void RemapStyleIndices(const std::vector<uint32_t>& map);
    // A user removal: recorded for undo, then the style at the index leaves the list; its objects fall
    // back to style 0, the others keep their styles, and so does the active style.
    void RemoveStyle(uint32_t index);
    // Exchanges the style with its neighbour before (after), renumbering the objects; recorded for undo
    // even when nothing moves.
    void MoveStyleUp(uint32_t index);
    void MoveStyleDown(uint32_t index);

private:
    void SwapStyles(uint32_t first);

    std::vector<CRefPtr<ObjectStyle>> m_Styles;
    uint32_t m_ActiveStyle = 0;
};

ObjectStyleManager& GetObjectStyleManager();

// The seven built-in styles, or those of the startup template when it has any.
void GetDefaultStyles(std::vector<CRefPtr<ObjectStyle>>& out);
// The list becomes the defaults and the active style 0; the revision rises unless quiet.
void SetDefaultStyles(bool quiet);
// The defaults go to the front of the list (merged with equal styles already there); objects follow.
void AddDefaultStyles();
void MergeStylesToFront(std::vector<CRefPtr<ObjectStyle>>& defaults);
void ClearAllStyles();
// Styles that arrive with objects from a file or the clipboard join the list (equal styles are shared);
// the objects, not in the document yet, are renumbered to match.
void MergeStyles(std::vector<CRefPtr<ObjectStyle>>& loaded, std::list<CRefPtr<GeomObjectBase>>& objects);

// Index clamping and colours (0xAARRGGBB) for drawing and export; a snapshot may stand for the list.
void ProcessStyleIndex(uint32_t& index, const std::vector<StyleData>* snapshot);
uint32_t GetStyleSurfaceColor(uint32_t index, const std::vector<StyleData>* snapshot);
uint32_t GetStyleCurveColor(uint32_t index);
uint32_t GetStyleEdgeColor(uint32_t index);
void GetStyleName(uint32_t index, std::wstring& out);
void GetStyleData(std::vector<StyleData>& out);

// A new script list of every style, with their has-objects flags computed.
QorList* GetObjectStyles();
// A user edit appends a black, unnamed style.
ObjectStyle* AddStyle();
// The first style named so, ignoring case; with create, a new style of that name when none is.
ObjectStyle* FindStyle(const std::wstring& name, bool create);

// Which styles objects use, for copying and saving subsets: flags one per style; the gathered styles and
// the map from document indices to their positions (unused styles map to 0).
void InitUsedStyles(std::vector<uint8_t>& flags);
void MarkUsedStyles(const GeomObjectBase* object, std::vector<uint8_t>& flags);
void GatherUsedStyles(const std::vector<uint8_t>& flags, std::vector<CRefPtr<ObjectStyle>>& styles,
                      std::vector<uint32_t>& map);
void GatherUsedStylesOfSelectedObjects(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint32_t>& map);
// The sorted distinct styles of a B-rep's faces and edge curves, valid until the revision changes.
const std::vector<uint32_t>& GetSubObjectUsedStyles(const BRep* brep);
bool AreAllSubObjectsSameStyle(const BRep* brep);

// Style edits and the style editor: while an editor is open, only the first edit records undo, and all
// of them form one undo step "Edit styles".
void StyleEditorOpened();
void StyleEditorClosed();
void BeforeStyleEdit();

// The two style settings; the command processor keeps its own copies, set from each request.
bool GetGeneratedObjectsInheritStyle();
void SetCommandProcessorGeneratedObjectsInheritStyle(bool value);
bool GetProjectGetStyleFromTarget();
void SetCommandProcessorProjectGetStyleFromTarget(bool value);

// While connected, objects read the active style and their colours from the style list; the document's
// database connects it when it is made and disconnects it when it goes.
void ConnectDocumentStyles(bool connect);

// A complete stream of one style chunk per style, in list order; false for an empty list.
bool SerializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint8_t>& bytes);
// Appends one style per chunk until the stream ends; false for an empty blob, a malformed stream or a
// chunk of another kind (the styles read before it stay appended).
bool UnserializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, const std::vector<uint8_t>& bytes);
