#include "database/Styles.h"

#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "objects/ObjectServices.h"
#include "runtime/Colors.h"
#include "runtime/Startup.h"
#include "script/MethodArgs.h"

#include <QString>

namespace
{
constexpr uint32_t c_Removed = 0xFFFFFFFF;

uint64_t s_StyleEditorCount = 0;
bool s_DidStyleUndoUnit = false;
bool s_CommandProcessorGeneratedObjectsInheritStyle = true;
bool s_CommandProcessorProjectGetStyleFromTarget = false;

void RemapObject(GeomObjectBase* object, const std::vector<uint32_t>& map)
{
    const uint32_t old = object->GetRawStyleIndex();
    const uint32_t index = old < map.size() && map[old] != c_Removed ? map[old] : 0;
    object->SetStyleIndex(index, false);
    object->SetPropertiesChanged();
    ObjectService::ObjectColorChanged(object);
}

// The step every user edit of the list begins with: a snapshot for undo, once per open style editor.
void PrepareStyleEdit()
{
    if (s_StyleEditorCount > 0 && s_DidStyleUndoUnit)
        return;
    if (GetStyleLinks().undoPrepareStyleEdit)
        GetStyleLinks().undoPrepareStyleEdit();
    s_DidStyleUndoUnit = true;
}

void StyleListChanged()
{
    IncrementGeometryDatabaseRevision();
    ObjectService::SelectionChange();
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ObjectStyle, QorScriptableBase)
{
    table.Property(L"name", &ObjectStyle::get_name, &ObjectStyle::put_name);
    table.Getter(L"index", &ObjectStyle::get_index);
    table.Property(L"color", &ObjectStyle::get_color, &ObjectStyle::put_color);
    table.Getter(L"hexcolor", &ObjectStyle::get_hexcolor);
    table.Getter(L"hasObjects", &ObjectStyle::get_hasObjects);
    table.Method(L"remove", &ObjectStyle::remove);
    table.Method(L"moveUp", &ObjectStyle::moveUp);
    table.Method(L"moveDown", &ObjectStyle::moveDown);
}

void ObjectStyle::SetColor(uint32_t color)
{
    PrepareStyleEdit();
    m_Color = color & 0xFFFFFF;
    StyleListChanged();
    if (GetStyleLinks().invalidateStaticFaceColors)
        GetStyleLinks().invalidateStaticFaceColors();
}

uint32_t ObjectStyle::GetIndex() const
{
    const auto& styles = GetObjectStyleManager().GetStyles();
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i].Get() == this)
            return static_cast<uint32_t>(i);
    return c_Removed;
}

void ObjectStyle::GetHexColor(std::wstring& out) const
{
    MakeHexColorString(m_Color, out);
}

QorVariant ObjectStyle::get_name()
{
    return QorVariant(m_Name);
}

void ObjectStyle::put_name(QorVariant& value)
{
    PrepareStyleEdit();
    m_Name = value.ToString();
    StyleListChanged();
}

QorVariant ObjectStyle::get_index()
{
    return QorVariant(static_cast<int32_t>(GetIndex()));
}

QorVariant ObjectStyle::get_color()
{
    return QorVariant(static_cast<int32_t>(m_Color));
}

void ObjectStyle::put_color(QorVariant& value)
{
    SetColor(static_cast<uint32_t>(value.ToInt32()));
}

QorVariant ObjectStyle::get_hexcolor()
{
    std::wstring text;
    GetHexColor(text);
    return QorVariant(text);
}

QorVariant ObjectStyle::get_hasObjects()
{
    return QorVariant(m_HasObjects);
}

// Removing without renumbering the objects is left to undo, which restores whole lists; from scripts a
// removal always renumbers, whatever the optional argument says.
QorVariant ObjectStyle::remove(MethodArgs&)
{
    GetObjectStyleManager().RemoveStyle(GetIndex());
    return QorVariant();
}

QorVariant ObjectStyle::moveUp(MethodArgs&)
{
    GetObjectStyleManager().MoveStyleUp(GetIndex());
    return QorVariant();
}

QorVariant ObjectStyle::moveDown(MethodArgs&)
{
    GetObjectStyleManager().MoveStyleDown(GetIndex());
    return QorVariant();
}

ObjectStyle* CreateObjectStyle()
{
    return new ObjectStyle();
}

void CreateObjectStyle(uint32_t color, const std::wstring& name, CRefPtr<ObjectStyle>& out)
{
    out = CreateObjectStyle();
    out->SetColorValue(color);
    out->SetNameValue(name);
}

bool AreStylesEqual(const ObjectStyle* a, const ObjectStyle* b)
{
    return a && b && a->GetName() == b->GetName() && a->GetColor() == b->GetColor();
}

uint32_t ObjectStyleManager::GetActiveStyle() const
{
    return m_ActiveStyle < m_Styles.size() ? m_ActiveStyle : 0;
}

void ObjectStyleManager::SetActiveStyle(uint32_t index)
{
    m_ActiveStyle = index < m_Styles.size() ? index : 0;
    IncrementGeometryDatabaseRevision();
}

void ObjectStyleManager::RemapStyleIndices(const std::vector<uint32_t>& map)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        std::vector<GeomObjectBase*> subObjects;
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            RemapObject(object, map);
            subObjects.clear();
            object->CollectSubObjects(subObjects);
            for (GeomObjectBase* sub : subObjects)
                RemapObject(sub, map);
        }
    }
    if (GetStyleLinks().remapStyleSelectionFilter)
        GetStyleLinks().remapStyleSelectionFilter(map);
}

void ObjectStyleManager::RemoveStyle(uint32_t index)
{
    PrepareStyleEdit();
    if (index >= m_Styles.size())
        return;
    std::vector<uint32_t> map(m_Styles.size());
    for (uint32_t i = 0; i < map.size(); ++i)
        map[i] = i < index ? i : i == index ? c_Removed : i - 1;
    RemapStyleIndices(map);
    // New objects keep the style they were getting (style 0 when that one goes).
    m_ActiveStyle = m_ActiveStyle < map.size() && map[m_ActiveStyle] != c_Removed ? map[m_ActiveStyle] : 0;
    m_Styles.erase(m_Styles.begin() + index);
    IncrementGeometryDatabaseRevision();
}

void ObjectStyleManager::SwapStyles(uint32_t first)
{
    std::vector<uint32_t> map(m_Styles.size());
    for (uint32_t i = 0; i < map.size(); ++i)
        map[i] = i;
    std::swap(map[first], map[first + 1]);
    RemapStyleIndices(map);
    std::swap(m_Styles[first], m_Styles[first + 1]);
    IncrementGeometryDatabaseRevision();
}

void ObjectStyleManager::MoveStyleUp(uint32_t index)
{
    PrepareStyleEdit();
    if (index > 0 && index < m_Styles.size())
        SwapStyles(index - 1);
}

void ObjectStyleManager::MoveStyleDown(uint32_t index)
{
    PrepareStyleEdit();
    if (index < m_Styles.size() && index + 1 < m_Styles.size())
        SwapStyles(index);
}

ObjectStyleManager& GetObjectStyleManager()
{
    static ObjectStyleManager manager;
    return manager;
}

void ClearAllStyles()
{
    ObjectStyleManager& manager = GetObjectStyleManager();
    if (manager.GetStyles().empty())
        return;
    manager.GetStyles().clear();
    manager.ResetActiveStyle();
    IncrementGeometryDatabaseRevision();
}

void ProcessStyleIndex(uint32_t& index, const std::vector<StyleData>* snapshot)
{
    const size_t count = snapshot ? snapshot->size() : GetObjectStyleManager().GetStyles().size();
    if (index >= count)
        index = 0;
}

uint32_t GetStyleSurfaceColor(uint32_t index, const std::vector<StyleData>* snapshot)
{
    ProcessStyleIndex(index, snapshot);
    uint32_t color = 0;
    if (snapshot && index < snapshot->size())
        color = (*snapshot)[index].color;
    else if (!snapshot && index < GetObjectStyleManager().GetStyles().size())
        color = GetObjectStyleManager().GetStyles()[index]->GetColor();
    // A black style shades its surfaces white.
    return color == 0 ? 0xFFFFFFFF : 0xFF000000 | color;
}

uint32_t GetStyleCurveColor(uint32_t index)
{
    const auto& styles = GetObjectStyleManager().GetStyles();
    if (styles.empty())
        return 0xFF000000;
    return 0xFF000000 | styles[index < styles.size() ? index : 0]->GetColor();
}

uint32_t GetStyleEdgeColor(uint32_t index)
{
    return GetStyleCurveColor(index);
}

void GetStyleName(uint32_t index, std::wstring& out)
{
    const auto& styles = GetObjectStyleManager().GetStyles();
    out = styles.empty() ? std::wstring() : styles[index < styles.size() ? index : 0]->GetName();
}

void GetStyleData(std::vector<StyleData>& out)
{
    out.clear();
    for (const CRefPtr<ObjectStyle>& style : GetObjectStyleManager().GetStyles())
        out.push_back({style->GetColor()});
}

ObjectStyle* AddStyle()
{
    PrepareStyleEdit();
    CRefPtr<ObjectStyle> style = CreateObjectStyle();
    GetObjectStyleManager().GetStyles().push_back(style);
    IncrementGeometryDatabaseRevision();
    return style.Get();
}

ObjectStyle* FindStyle(const std::wstring& name, bool create)
{
    const std::wstring wanted = QString::fromStdWString(name).toCaseFolded().toStdWString();
    for (const CRefPtr<ObjectStyle>& style : GetObjectStyleManager().GetStyles())
        if (QString::fromStdWString(style->GetName()).toCaseFolded().toStdWString() == wanted)
            return style.Get();
    if (!create)
        return nullptr;
    ObjectStyle* style = AddStyle();
    style->SetNameValue(name);
    return style;
}

void StyleEditorOpened()
{
    if (s_StyleEditorCount == 0)
    {
        s_DidStyleUndoUnit = false;
        if (GetStyleLinks().openUndoParent)
            GetStyleLinks().openUndoParent(L"Edit styles");
    }
    ++s_StyleEditorCount;
}

void StyleEditorClosed()
{
    if (s_StyleEditorCount == 0)
        return;
    if (--s_StyleEditorCount == 0 && GetStyleLinks().closeUndoParent)
        GetStyleLinks().closeUndoParent();
}

void BeforeStyleEdit()
{
    PrepareStyleEdit();
}

bool GetGeneratedObjectsInheritStyle()
{
    if (g_AttachedToCommandProcessor)
        return s_CommandProcessorGeneratedObjectsInheritStyle;
    const GeometryDatabase* database = GetGeometryDatabase();
    return database ? database->GetGeneratedObjectsInheritStyle() : true;
}

void SetCommandProcessorGeneratedObjectsInheritStyle(bool value)
{
    s_CommandProcessorGeneratedObjectsInheritStyle = value;
}

bool GetProjectGetStyleFromTarget()
{
    if (g_AttachedToCommandProcessor)
        return s_CommandProcessorProjectGetStyleFromTarget;
    const GeometryDatabase* database = GetGeometryDatabase();
    return database && database->GetProjectGetStyleFromTarget();
}

void SetCommandProcessorProjectGetStyleFromTarget(bool value)
{
    s_CommandProcessorProjectGetStyleFromTarget = value;
}

void ConnectDocumentStyles(bool connect)
{
    ObjectServices& services = GetObjectServices();
    if (!connect)
    {
        services.getActiveStyle = nullptr;
        services.processStyleIndex = nullptr;
        services.getStyleCurveColor = nullptr;
        services.getStyleEdgeColor = nullptr;
        services.getStyleSurfaceColor = nullptr;
        return;
    }
    services.getActiveStyle = [] { return GetObjectStyleManager().GetActiveStyle(); };
    services.processStyleIndex = [](uint32_t index)
    {
        ProcessStyleIndex(index, nullptr);
        return index;
    };
    services.getStyleCurveColor = &GetStyleCurveColor;
    services.getStyleEdgeColor = &GetStyleEdgeColor;
    services.getStyleSurfaceColor = [](uint32_t index) { return GetStyleSurfaceColor(index, nullptr); };
}
