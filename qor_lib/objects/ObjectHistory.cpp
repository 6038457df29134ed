// Construction history of document objects: the serialized factory that built an object and the objects
// it names as inputs.

#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"

void GeomObjectBase::SetHistory(const std::wstring& text)
{
    m_History = std::make_unique<HistoryInfo>();
    m_History->text = text;
}

bool GeomObjectBase::HasHistory() const
{
    return m_History && !m_History->text.empty();
}

const std::wstring& GeomObjectBase::GetHistory() const
{
    static const std::wstring s_Empty;
    return m_History ? m_History->text : s_Empty;
}

const std::set<QUuid>& GeomObjectBase::GetHistoryInputs()
{
    static const std::set<QUuid> s_None;
    if (!m_History)
        return s_None;
    if (!m_History->inputsParsed)
    {
        if (!m_History->text.empty())
        {
            std::wistringstream text(m_History->text);
            ObjectService::GetFactoryInputIds(text, m_History->inputIds);
        }
        m_History->inputsParsed = true;
    }
    return m_History->inputIds;
}

void GeomObjectBase::GetHistoryParents(std::vector<CRefPtr<GeomObjectBase>>& out)
{
    for (const QUuid& id : GetHistoryInputs())
        if (GeomObjectBase* parent = ObjectService::FindObject(id))
            out.emplace_back(parent);
}

QorScriptable* GeomObjectBase::GetHistoryParents()
{
    std::vector<CRefPtr<GeomObjectBase>> parents;
    GetHistoryParents(parents);
    return ObjectService::CreateObjectList({parents.begin(), parents.end()});
}

void GeomObjectBase::GetHistoryChildren(std::vector<CRefPtr<GeomObjectBase>>& out)
{
    HistoryChildrenMap map;
    ObjectService::CreateHistoryChildrenMap(map);
    auto it = map.find(this);
    if (it == map.end())
        return;
    for (GeomObjectBase* child : it->second)
        out.emplace_back(child);
}

QorScriptable* GeomObjectBase::GetHistoryChildren()
{
    std::vector<CRefPtr<GeomObjectBase>> children;
    GetHistoryChildren(children);
    return ObjectService::CreateObjectList({children.begin(), children.end()});
}

void GeomObjectBase::RemapHistoryIds(const std::map<QUuid, QUuid>& remap)
{
    if (!HasHistory())
        return;
    bool changed = false;
    for (const auto& [oldId, newId] : remap)
    {
        // Ids are written braced; the hexadecimal digits may appear in either case.
        for (const QString& form : {oldId.toString(), oldId.toString().toUpper()})
        {
            const std::wstring from = form.toStdWString();
            const std::wstring to = newId.toString().toStdWString();
            for (size_t at = m_History->text.find(from); at != std::wstring::npos;
                 at = m_History->text.find(from, at + to.size()))
            {
                m_History->text.replace(at, from.size(), to);
                changed = true;
            }
        }
    }
    if (changed)
    {
        m_History->inputsParsed = false;
        m_History->inputIds.clear();
    }
}
