#include "commands/GeometryFactory.h"

#include "database/ObjectList.h"
#include "script/List.h"
#include "script/MethodArgs.h"

QOR_SCRIPTABLE_MEMBERS(GeometryFactoryBase, QorScriptableBase)
{
    using F = GeometryFactoryBase;
    table.Getter(L"name", &F::get_name);
    table.Getter(L"numInputs", &F::get_numInputs);
    table.Method(L"getInput", &F::getInput);
    table.Method(L"setInput", &F::setInput);
    table.Method(L"addToListInput", &F::addToListInput);
    table.Method(L"clearInput", &F::clearInput);
    table.Method(L"createInput", &F::createInput);
    table.Method(L"createInputType", &F::createInputType);
    table.Method(L"removeInput", &F::removeInput);
    table.Method(L"removeLastInput", &F::removeLastInput);
    table.Method(L"disableUIGeometry", &F::disableUIGeometry);
    table.Method(L"disableUpdate", &F::disableUpdate);
    table.Method(L"calculate", &F::calculate);
    table.Method(L"update", &F::update);
    table.Method(L"commit", &F::commit);
    table.Method(L"reset", &F::reset);
    table.Method(L"cancel", &F::cancel);
    table.Method(L"waitForAsyncUpdate", &F::waitForAsyncUpdate);
    table.Method(L"getInputObjects", &F::getInputObjects);
    table.Method(L"getCreatedObjects", &F::getCreatedObjects);
    table.Method(L"getRemovedObjects", &F::getRemovedObjects);
    table.Method(L"getUIObjects", &F::getUIObjects);
}

namespace
{
QorVariant ListOf(const GeometryFactoryBase::ObjectVector& objects)
{
    return static_cast<QorScriptable*>(CreateObjectList(objects));
}
} // namespace

bool GeometryFactoryBase::IndexArg(MethodArgs& args, size_t& index, QorVariant& error) const
{
    unsigned int value = 0;
    if (!args.GetArg(0, value))
    {
        error = ThrowRequiredArgMissing(0, value);
        return false;
    }
    index = value;
    return true;
}

QorVariant GeometryFactoryBase::get_name()
{
    return std::wstring(GetName());
}

QorVariant GeometryFactoryBase::get_numInputs()
{
    return static_cast<int32_t>(m_Inputs.size());
}

QorVariant GeometryFactoryBase::getInput(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!IndexArg(args, index, error))
        return error;
    GeometryFactoryInputBase* input = GetInput(index);
    if (!input)
        return ThrowInvalidArgument(0);
    return static_cast<QorScriptable*>(input);
}

QorVariant GeometryFactoryBase::setInput(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!IndexArg(args, index, error))
        return error;
    QorVariant value;
    if (!args.GetArg(1, value))
        return ThrowRequiredArgMissing(1, value);
    SetInput(index, value);
    return {};
}

QorVariant GeometryFactoryBase::addToListInput(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!IndexArg(args, index, error))
        return error;
    QorVariant value;
    if (!args.GetArg(1, value))
        return ThrowRequiredArgMissing(1, value);
    CRefPtr<QorList> list;
    if (GetListInput(index, list))
    {
        list->Items().push_back(value);
        return {};
    }
    CRefPtr<QorList> created(CreateList());
    created->Items().push_back(value);
    SetInput(index, QorVariant(static_cast<QorScriptable*>(created.Get())));
    return {};
}

QorVariant GeometryFactoryBase::clearInput(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!IndexArg(args, index, error))
        return error;
    if (!ClearInput(index))
        return ThrowInvalidArgument(0);
    return {};
}

QorVariant GeometryFactoryBase::createInput(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    if (!CreateInputType(InputTypeFromString(name)))
        return ThrowInvalidArgument(0);
    return {};
}

QorVariant GeometryFactoryBase::createInputType(MethodArgs& args)
{
    int type = 0;
    if (!args.GetArg(0, type))
        return ThrowRequiredArgMissing(0, type);
    if (!CreateInputType(static_cast<FactoryInput_Type>(type)))
        return ThrowInvalidArgument(0);
    return {};
}

QorVariant GeometryFactoryBase::removeInput(MethodArgs& args)
{
    size_t index = 0;
    QorVariant error;
    if (!IndexArg(args, index, error))
        return error;
    RemoveInput(index);
    return {};
}

QorVariant GeometryFactoryBase::removeLastInput(MethodArgs&)
{
    RemoveLastInput();
    return {};
}

QorVariant GeometryFactoryBase::disableUIGeometry(MethodArgs&)
{
    m_bUIGeometryDisabled = true;
    return {};
}

QorVariant GeometryFactoryBase::disableUpdate(MethodArgs& args)
{
    bool disable = false;
    if (!args.GetArg(0, disable))
        return ThrowRequiredArgMissing(0, disable);
    m_bUpdateDisabled = disable;
    return {};
}

QorVariant GeometryFactoryBase::calculate(MethodArgs&)
{
    const bool uiGeometryDisabled = m_bUIGeometryDisabled;
    const bool previewing = m_bPreviewing;
    m_bUIGeometryDisabled = true;
    m_bPreviewing = false;
    // The records describe the preview, whose history commit stores; those of a one-off result belong to
    // no preview and would keep every such result alive for the factory's life.
    std::vector<RelationshipRecord> previewRecords = std::move(m_Relationships);
    m_Relationships.clear();
    PrepareInputObjects();
    ObjectVector removed;
    ObjectVector created;
    m_bOneOffCalculation = true;
    Calculate(removed, created);
    m_bOneOffCalculation = false;
    m_Relationships = std::move(previewRecords);
    m_bUIGeometryDisabled = uiGeometryDisabled;
    m_bPreviewing = previewing;
    m_bInputObjectsPrepared = false;
    if (m_bOutOfMemory)
        return ThrowOutOfMemory();
    return ListOf(created);
}

QorVariant GeometryFactoryBase::update(MethodArgs&)
{
    Update();
    return {};
}

QorVariant GeometryFactoryBase::commit(MethodArgs&)
{
    Commit();
    return {};
}

QorVariant GeometryFactoryBase::reset(MethodArgs&)
{
    Reset();
    return {};
}

QorVariant GeometryFactoryBase::cancel(MethodArgs&)
{
    Cancel();
    return {};
}

QorVariant GeometryFactoryBase::waitForAsyncUpdate(MethodArgs&)
{
    WaitForAsyncUpdate();
    return {};
}

QorVariant GeometryFactoryBase::getInputObjects(MethodArgs&)
{
    ObjectVector objects;
    CollectObjectInputs(objects);
    return ListOf(objects);
}

QorVariant GeometryFactoryBase::getCreatedObjects(MethodArgs&)
{
    WaitForAsyncUpdate();
    return ListOf(m_CreatedObjects);
}

QorVariant GeometryFactoryBase::getRemovedObjects(MethodArgs&)
{
    WaitForAsyncUpdate();
    return ListOf(m_OriginalObjects);
}

QorVariant GeometryFactoryBase::getUIObjects(MethodArgs&)
{
    WaitForAsyncUpdate();
    return ListOf(m_UIObjects);
}
