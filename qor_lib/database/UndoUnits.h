#pragma once

// The kinds of undo unit: the parent that makes one step of several units, the geometry unit that takes
// back what a command added and removed, and the value units (object state, style list, object
// properties, unit system).  Each maker captures the current values and files its unit with the undo
// manager; each unit, when run, first files the values it overwrites as its inverse.  Main thread only.

#include "database/UndoUnit.h"
#include "objects/GeomObjectBase.h"
#include "script/Variant.h"

#include <QUuid>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ParentUndoUnit : public IUndoUnit
{
public:
    explicit ParentUndoUnit(const std::wstring& description) : m_Description(description) {}
    void Add(IUndoUnit* unit) { m_Children.emplace_back(unit); }
    bool IsEmpty() const { return m_Children.empty(); }
    // Runs the children newest first inside one parent, so that their inverses form one step.
    void Exec() override;
    // Runs the children newest first, their inverses going wherever the undo manager files units.
    void RunChildren();
    std::wstring GetDescription() const override { return m_Description; }
    uint64_t GetDataSize() const override;

private:
    std::wstring m_Description;
    std::vector<std::shared_ptr<IUndoUnit>> m_Children;
};

class GeometryUndoUnit : public IUndoUnit
{
public:
    struct RelationshipRecord
    {
        // The objects this record brings back (stored in the stream) and those it takes away.
        std::vector<QUuid> removedIds;
        std::vector<QUuid> addedIds;
    };

    GeometryUndoUnit(const std::wstring& description, std::vector<RelationshipRecord> records,
                     std::vector<uint8_t> stream)
        : m_Description(description), m_Records(std::move(records)), m_Stream(std::move(stream))
    {
    }
    void Exec() override;
    std::wstring GetDescription() const override { return m_Description; }
    uint64_t GetDataSize() const override;

private:
    std::wstring m_Description;
    std::vector<RelationshipRecord> m_Records;
    std::vector<uint8_t> m_Stream;
};

class ObjectStateUndoUnit : public IUndoUnit
{
public:
    struct ObjectStateRecord
    {
        QUuid id;
        std::vector<uint8_t> state;
    };

    explicit ObjectStateUndoUnit(std::vector<ObjectStateRecord> records) : m_Records(std::move(records)) {}
    void Exec() override;
    std::wstring GetDescription() const override { return L"Object property change"; }
    uint64_t GetDataSize() const override;

private:
    std::vector<ObjectStateRecord> m_Records;
};

class StyleListUndoUnit : public IUndoUnit
{
public:
    explicit StyleListUndoUnit(std::vector<uint8_t> styles) : m_Styles(std::move(styles)) {}
    void Exec() override;
    std::wstring GetDescription() const override { return L"Style change"; }
    uint64_t GetDataSize() const override { return m_Styles.capacity(); }

private:
    std::vector<uint8_t> m_Styles;
};

class ObjectPropertiesUndoUnit : public IUndoUnit
{
public:
    using Properties = std::vector<std::pair<std::wstring, QorVariant>>;

    ObjectPropertiesUndoUnit(const QUuid& id, Properties properties)
        : m_Id(id), m_Properties(std::move(properties))
    {
    }
    void Exec() override;
    std::wstring GetDescription() const override { return L"Object properties change"; }
    uint64_t GetDataSize() const override;

private:
    QUuid m_Id;
    Properties m_Properties;
};

// The document's unit system; the objects scaled with it are restored by the command's geometry unit.
class UnitSystemUndoUnit : public IUndoUnit
{
public:
    explicit UnitSystemUndoUnit(int32_t units) : m_Units(units) {}
    void Exec() override;
    std::wstring GetDescription() const override { return L"Unit system change"; }

private:
    int32_t m_Units;
};

void AddObjectStateUndoUnit(const std::vector<GeomObjectBase*>& objects);
void AddSelectedObjectsStateUndoUnit();
// Every object and sub-object except curve segments.
void AddAllObjectsStateUndoUnit();
// Nothing when the style list is empty.
void AddStyleListUndoUnit();
// The style list and every object's state: style edits renumber the objects' styles.
void UndoPrepareStyleEdit();
// The current values of the named properties whose getters succeed; filed even when none did.
void AddObjectPropertiesUndoUnit(GeomObjectBase* object, const std::vector<std::wstring>& names);
void AddObjectPropertiesUndoUnit(GeomObjectBase* object, ObjectPropertiesUndoUnit::Properties& pairs);
// One property with the value it had before the caller's change.
void AddObjectPropertyUndoUnit(GeomObjectBase* object, const std::wstring& name, const QorVariant& oldValue);
void AddObjectPropertyUndoUnit(GeomObjectBase* object, const std::wstring& name);
void AddUnitSystemUndoUnit(int32_t units);
