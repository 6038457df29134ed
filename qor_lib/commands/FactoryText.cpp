#include "commands/FactoryText.h"

#include "commands/FactoryRegistry.h"
#include "database/FileExchangeLinks.h"
#include "database/ObjectList.h"
#include "database/Serialize.h"
#include "objects/CurveOrientationScript.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/Log.h"
#include "runtime/StringUtils.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <bit>
#include <charconv>
#include <locale>
#include <optional>
#include <string_view>

namespace
{
template <class Stream> Stream& Classic(Stream& stream)
{
    stream.imbue(std::locale::classic());
    return stream;
}

// A command's history writes a text for each object it made, with a few pieces in each: the writers keep a
// string stream each on the thread, since making one costs more than writing a short line into it.  Taken
// with Take, the text leaves the stream empty, holding no large record between uses.
std::wostringstream ClassicStream()
{
    std::wostringstream stream;
    Classic(stream);
    return stream;
}

std::wostringstream& Emptied(std::wostringstream& stream)
{
    stream.str(std::wstring());
    stream.clear();
    return stream;
}

std::wstring Take(std::wostringstream& stream)
{
    return std::move(stream).str();
}

// The characters the stream still holds; every count read is bounded by it.
uint64_t Remaining(std::wistream& stream)
{
    std::wstreambuf* buffer = stream.rdbuf();
    const std::streamsize available = buffer && stream.good() ? buffer->in_avail() : 0;
    return available > 0 ? static_cast<uint64_t>(available) : 0;
}

template <class T> T ReadNumber(std::wistream& stream)
{
    T value{};
    if (!(stream >> value))
        throw serialize_error();
    return value;
}

// A count that cannot exceed the characters left.
uint64_t ReadCount(std::wistream& stream)
{
    const uint64_t count = ReadNumber<uint64_t>(stream);
    if (count > Remaining(stream))
        throw serialize_error();
    return count;
}

std::wstring ReadWord(std::wistream& stream)
{
    std::wstring word;
    if (!(stream >> word))
        throw serialize_error();
    return word;
}

bool ReadBool(std::wistream& stream)
{
    const int64_t value = ReadNumber<int64_t>(stream);
    if (value != 0 && value != 1)
        throw serialize_error();
    return value == 1;
}

// Reads the value of a point, frame, boolean, number or string record; the object kinds are read by the
// caller.  String values are skipped when only ids are wanted.
QorVariant ReadPlainValue(std::wistream& stream, FactoryInput_Type type, bool wantValue)
{
    switch (type)
    {
    case FactoryInput_Point:
        return static_cast<QorScriptable*>(CreatePoint(UnserializePoint(stream)));
    case FactoryInput_CoordinateFrame:
    {
        BaseParamPlane<double> frame;
        frame.origin = UnserializePoint(stream);
        frame.xaxis = UnserializePoint(stream);
        frame.yaxis = UnserializePoint(stream);
        frame.zaxis = frame.xaxis.Cross(frame.yaxis);
        return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
    }
    case FactoryInput_Bool:
        return ReadBool(stream);
    case FactoryInput_Double:
        return UnserializeDouble(stream);
    case FactoryInput_Int:
        return ReadNumber<int32_t>(stream);
    case FactoryInput_String:
        if (!wantValue)
        {
            UnserializeSkipString(stream);
            return {};
        }
        return UnserializeString(stream);
    default:
        throw serialize_error();
    }
}

QorVariant ReadList(std::wistream& stream)
{
    CRefPtr<QorList> list(CreateList());
    const uint64_t count = ReadCount(stream);
    if (count == 0)
        return static_cast<QorScriptable*>(list.Get());
    const std::wstring form = ReadWord(stream);
    for (uint64_t i = 0; i < count; ++i)
    {
        if (form == L"curveorientation")
        {
            CurveOrientationData data;
            data.flipped = ReadBool(stream);
            data.seam = UnserializeDouble(stream);
            list->Items().emplace_back(static_cast<QorScriptable*>(new CurveOrientation(data)));
        }
        else if (form == L"bool")
            list->Items().emplace_back(ReadBool(stream));
        else if (form == L"pt")
            list->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint(UnserializePoint(stream))));
        else
            throw serialize_error();
    }
    return static_cast<QorScriptable*>(list.Get());
}

// The list's item form from its first item: curveorientation, bool or pt; false when it has none.
bool WriteListItems(const QorList& list, std::wostream& out)
{
    const auto& items = list.Items();
    out << items.size();
    if (items.empty())
        return true;
    const auto orientation = [](const QorVariant& item) {
        return item.IsObject() ? dynamic_cast<CurveOrientation*>(item.ToObject()) : nullptr;
    };
    BasePoint3D<double> point;
    if (orientation(items.front()))
    {
        out << L" curveorientation";
        for (const QorVariant& item : items)
        {
            const CurveOrientation* each = orientation(item);
            if (!each)
                return false;
            out << (each->GetData().flipped ? L" 1 " : L" 0 ");
            SerializeDouble(each->GetData().seam, out);
        }
    }
    else if (items.front().GetKind() == QorVariant::KindBool)
    {
        out << L" bool";
        for (const QorVariant& item : items)
        {
            if (item.GetKind() != QorVariant::KindBool)
                return false;
            out << (item.ToBool() ? L" 1" : L" 0");
        }
    }
    else if (PointFromInterface(point, items.front()))
    {
        out << L" pt";
        for (const QorVariant& item : items)
        {
            if (!PointFromInterface(point, item))
                return false;
            out << L' ';
            SerializePoint(point, out);
        }
    }
    else
        return false;
    return true;
}

// Reads the record of the given length that starts at the stream's position (after its length and the
// space), from its own piece of text.  The stream moves past the record whatever the record holds.
std::wstring TakeRecord(std::wistream& stream, uint64_t length)
{
    if (length > Remaining(stream))
        throw serialize_error();
    std::wstring record(length, L'\0');
    if (length && !stream.read(record.data(), static_cast<std::streamsize>(length)))
        throw serialize_error();
    return record;
}

// The record's length and the space after it, then the record; false when the length cannot be read.
bool NextRecord(std::wistream& stream, std::wstring& record)
{
    try
    {
        const uint64_t length = ReadNumber<uint64_t>(stream);
        if (stream.get() == std::wistream::traits_type::eof())
            return false;
        record = TakeRecord(stream, length);
        return true;
    }
    catch (const serialize_error&)
    {
        return false;
    }
}

constexpr std::wstring_view c_KeptInputsKind = L"kept";

bool IsKeptInputsRecord(const std::wstring& record)
{
    return record.size() > c_KeptInputsKind.size() && record.starts_with(c_KeptInputsKind) &&
           record[c_KeptInputsKind.size()] == L' ';
}

// The id an object is written with: that of its kept copy, or of the copy's sub-object, when kept lists it.
QUuid WrittenId(const GeomObjectBase* object, const KeptInputMap* kept)
{
    if (kept)
    {
        const auto found = kept->find(GetTopLevelParent(object));
        if (found != kept->end())
        {
            if (found->first == object)
                return found->second.id;
            const auto sub = found->second.subObjectIds.find(object->GetId());
            if (sub != found->second.subObjectIds.end())
                return sub->second;
        }
    }
    return object->GetId();
}

void WriteObjectRef(const GeomObjectBase* object, const KeptInputMap* kept, std::wostream& stream)
{
    stream << WrittenId(object, kept).toString().toStdWString();
}

// The objects each object-list input names, by input index: null for every item of every list.
using ListedObjects = std::vector<std::vector<const GeomObjectBase*>>;

const ObjectList* ObjectListOf(GeometryFactoryInputBase* input)
{
    if (!input || input->GetType() != FactoryInput_ObjectList)
        return nullptr;
    const QorVariant value = input->GetValue();
    return value.IsObject() ? CastToObjectList(value.ToObject()) : nullptr;
}

// What an object-list input names: the listed objects, or every item of its list.
std::vector<const GeomObjectBase*> NamedByList(const ObjectList& list, const ListedObjects* listed, size_t index)
{
    if (listed)
        return (*listed)[index];
    std::vector<const GeomObjectBase*> named;
    for (const CRefPtr<GeomObjectBase>& object : list.GetItems())
        if (object)
            named.push_back(object.Get());
    return named;
}

// The objects the factory's object and object-list records name, in record order.
std::vector<const GeomObjectBase*> WrittenObjects(GeometryFactoryBase* factory, const ListedObjects* listed)
{
    std::vector<const GeomObjectBase*> objects;
    for (size_t i = 0; i < factory->GetNumInputs(); ++i)
    {
        GeometryFactoryInputBase* input = factory->GetInput(i);
        if (const ObjectList* list = ObjectListOf(input))
        {
            const std::vector<const GeomObjectBase*> named = NamedByList(*list, listed, i);
            objects.insert(objects.end(), named.begin(), named.end());
        }
        else if (input && input->GetType() == FactoryInput_Object)
        {
            const QorVariant value = input->GetValue();
            if (const GeomObjectBase* object = value.IsObject() ? CastToGeomObjectBase(value.ToObject()) : nullptr)
                objects.push_back(object);
        }
    }
    return objects;
}

// The kept-inputs record of the named objects that are, or are written as, kept copies; empty when none is.
std::wstring KeptInputsRecord(const std::vector<const GeomObjectBase*>& objects, const KeptInputMap* kept)
{
    std::vector<std::pair<QUuid, std::shared_ptr<const std::vector<uint8_t>>>> states;
    std::set<QUuid> seen;
    for (const GeomObjectBase* object : objects)
    {
        const GeomObjectBase* top = GetTopLevelParent(object);
        const auto listed = kept ? kept->find(top) : KeptInputMap::const_iterator();
        if (kept && listed != kept->end())
        {
            if (seen.insert(listed->second.id).second)
                states.emplace_back(listed->second.id, listed->second.state);
        }
        else if (auto state = FindKeptInput(top); state && seen.insert(top->GetId()).second)
            states.emplace_back(top->GetId(), std::move(state));
    }
    if (states.empty())
        return {};
    std::wostringstream out;
    Classic(out) << c_KeptInputsKind << L' ';
    SerializeString(std::wstring(), out);
    out << states.size();
    for (const auto& [id, state] : states)
    {
        out << L' ' << id.toString().toStdWString() << L' ';
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(state->data()),
                                                         static_cast<int>(state->size()));
        SerializeString(QString::fromLatin1(bytes.toBase64()).toStdWString(), out);
    }
    return out.str();
}

// Reads a kept-inputs record.  With map, makes its copies and maps their ids and their sub-objects' ids to
// them; an id the map has keeps its entry, so that the replacements of a history run come first, and a
// copy that cannot be made is left out (what names it is then looked up by id).  With ids, adds the
// copies' ids.
void ReadKeptInputs(std::wistream& stream, ReplaceObjectMap* map, std::set<QUuid>* ids)
{
    ReadWord(stream);
    UnserializeSkipString(stream);
    const uint64_t count = ReadCount(stream);
    for (uint64_t i = 0; i < count; ++i)
    {
        const QUuid id(QString::fromStdWString(ReadWord(stream)));
        if (!map)
        {
            UnserializeSkipString(stream);
            if (ids && !id.isNull())
                ids->insert(id);
            continue;
        }
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            QString::fromStdWString(UnserializeString(stream)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        const CRefPtr<GeomObjectBase> copy = MakeKeptInputObject(
            id, std::make_shared<const std::vector<uint8_t>>(decoded.decoded.begin(), decoded.decoded.end()));
        if (!copy)
            continue;
        map->emplace(id, ReplaceObjectEntry{id, copy});
        std::vector<GeomObjectBase*> subObjects;
        copy->CollectSubObjects(subObjects);
        for (GeomObjectBase* sub : subObjects)
            map->emplace(sub->GetId(), ReplaceObjectEntry{sub->GetId(), CRefPtr<GeomObjectBase>(sub)});
    }
}

void GetFactoryInputIdsService(std::wistringstream& text, std::set<QUuid>& ids)
{
    GetFactoryInputIds(text, ids);
}

const bool s_Installed = [] {
    GetObjectServices().getFactoryInputIds = &GetFactoryInputIdsService;
    return true;
}();
} // namespace

void SerializeDouble(double value, std::wostream& stream)
{
    // Formatted without a stream of its own: a history writes six numbers a point, and making a string stream
    // costs many times what formatting a number does.  The decimal form is what a stream in the classic
    // locale writes by default, printf's %g.
    char text[64];
    char* end = std::to_chars(text, text + sizeof(text), std::bit_cast<uint64_t>(value), 16).ptr;
    *end++ = ' ';
    *end++ = '(';
    end = std::to_chars(end, text + sizeof(text) - 1, value, std::chars_format::general, 6).ptr;
    *end++ = ')';
    wchar_t wide[sizeof(text)];
    std::copy(text, end, wide);
    stream.write(wide, end - text);
}

void SerializeString(const std::wstring& text, std::wostream& stream)
{
    stream << text.size() << L' ' << text;
}

void SerializePoint(const BasePoint3D<double>& point, std::wostream& stream)
{
    SerializeDouble(point.x, stream);
    stream << L' ';
    SerializeDouble(point.y, stream);
    stream << L' ';
    SerializeDouble(point.z, stream);
}

void SerializeObject(const GeomObjectBase* object, std::wostream& stream)
{
    stream << (object ? object->GetId() : QUuid()).toString().toStdWString();
}

namespace
{
// named: what an object-list input names; null for every item of its list.
bool WriteInput(GeometryFactoryInputBase* input, std::wostream& stream,
                const std::vector<const GeomObjectBase*>* named, const KeptInputMap* kept)
{
    if (!input)
        return false;
    const QorVariant value = input->GetValue();
    const wchar_t* kind = InputTypeToString(input->GetType());
    if (value.IsException() || !kind)
        return false;

    thread_local std::wostringstream scratch = ClassicStream();
    std::wostringstream& out = Emptied(scratch);
    out << kind << L' ';
    SerializeString(input->GetName(), out);
    switch (input->GetType())
    {
    case FactoryInput_Point:
    {
        BasePoint3D<double> point;
        if (!PointFromInterface(point, value))
            return false;
        SerializePoint(point, out);
        break;
    }
    case FactoryInput_CoordinateFrame:
    {
        BaseParamPlane<double> frame;
        if (!PlaneFromCoordinateFrame(frame, value))
            return false;
        SerializePoint(frame.origin, out);
        out << L' ';
        SerializePoint(frame.xaxis, out);
        out << L' ';
        SerializePoint(frame.yaxis, out);
        break;
    }
    case FactoryInput_Bool:
        out << (value.ToBool() ? L'1' : L'0');
        break;
    case FactoryInput_Double:
        SerializeDouble(value.ToDouble(), out);
        break;
    case FactoryInput_Int:
        out << value.ToInt32();
        break;
    case FactoryInput_String:
        SerializeString(value.ToString(), out);
        break;
    case FactoryInput_Object:
    {
        const GeomObjectBase* object = value.IsObject() ? CastToGeomObjectBase(value.ToObject()) : nullptr;
        if (!object)
            return false;
        WriteObjectRef(object, kept, out);
        break;
    }
    case FactoryInput_ObjectList:
    {
        const ObjectList* list = value.IsObject() ? CastToObjectList(value.ToObject()) : nullptr;
        if (!list)
            return false;
        const std::vector<const GeomObjectBase*> written = named ? *named : NamedByList(*list, nullptr, 0);
        out << written.size();
        for (const GeomObjectBase* object : written)
        {
            out << L' ';
            WriteObjectRef(object, kept, out);
        }
        break;
    }
    case FactoryInput_List:
    {
        const QorList* list = value.IsObject() ? dynamic_cast<QorList*>(value.ToObject()) : nullptr;
        if (!list || !WriteListItems(*list, out))
            return false;
        break;
    }
    default:
        return false;
    }
    stream << Take(out);
    return true;
}

void WriteFactory(GeometryFactoryBase* factory, std::wostream& stream, const ListedObjects* listed,
                  const KeptInputMap* kept)
{
    // The kept copies come first, so that the records after them find them.
    std::vector<std::wstring> records;
    if (std::wstring keptRecord = KeptInputsRecord(WrittenObjects(factory, listed), kept); !keptRecord.empty())
        records.push_back(std::move(keptRecord));
    thread_local std::wostringstream scratch = ClassicStream();
    for (size_t i = 0; i < factory->GetNumInputs(); ++i)
    {
        std::wostringstream& record = Emptied(scratch);
        GeometryFactoryInputBase* input = factory->GetInput(i);
        const bool listedHere = listed && ObjectListOf(input);
        if (WriteInput(input, record, listedHere ? &(*listed)[i] : nullptr, kept))
            records.push_back(Take(record));
    }

    SerializeString(factory->GetName() ? factory->GetName() : L"", stream);
    stream << L" V1\n" << records.size() << L'\n';
    for (const std::wstring& record : records)
    {
        SerializeString(record, stream);
        stream << L'\n';
    }
}
} // namespace

bool SerializeInput(GeometryFactoryInputBase* input, std::wostream& stream,
                    const std::set<const GeomObjectBase*>* objectSet, const KeptInputMap* kept)
{
    std::vector<const GeomObjectBase*> named;
    if (const ObjectList* list = objectSet ? ObjectListOf(input) : nullptr)
        for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
            if (object && objectSet->count(object.Get()))
                named.push_back(object.Get());
    return WriteInput(input, stream, objectSet ? &named : nullptr, kept);
}

FactoryTextWriter::FactoryTextWriter(GeometryFactoryBase* factory, const KeptInputMap* kept)
    : m_Factory(factory), m_Kept(kept)
{
    for (size_t i = 0; i < factory->GetNumInputs(); ++i)
        if (const ObjectList* list = ObjectListOf(factory->GetInput(i)))
        {
            ListIndex& index = m_Lists.emplace_back();
            index.input = i;
            const auto& items = list->GetItems();
            for (size_t position = 0; position < items.size(); ++position)
                if (items[position])
                    index.positions.emplace_back(items[position].Get(), position);
            std::sort(index.positions.begin(), index.positions.end());
        }
}

void FactoryTextWriter::Write(const GeometryFactoryBase::ObjectVector& objects, std::wostream& stream) const
{
    std::vector<const GeomObjectBase*> group;
    for (const CRefPtr<GeomObjectBase>& object : objects)
        group.push_back(object.Get());
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());

    ListedObjects listed(m_Factory->GetNumInputs());
    std::vector<std::pair<size_t, const GeomObjectBase*>> found;
    for (const ListIndex& index : m_Lists)
    {
        found.clear();
        for (const GeomObjectBase* object : group)
        {
            const auto first = std::lower_bound(index.positions.begin(), index.positions.end(),
                                                std::make_pair(object, size_t{0}));
            for (auto at = first; at != index.positions.end() && at->first == object; ++at)
                found.emplace_back(at->second, object);
        }
        // In the list's order, as a scan of the list finds them.
        std::sort(found.begin(), found.end());
        for (const auto& [position, object] : found)
            listed[index.input].push_back(object);
    }
    WriteFactory(m_Factory, stream, &listed, m_Kept);
}

std::wstring FactoryTextWriter::Write(const GeometryFactoryBase::ObjectVector& objects) const
{
    thread_local std::wostringstream scratch = ClassicStream();
    std::wostringstream& text = Emptied(scratch);
    Write(objects, text);
    return Take(text);
}

void SerializeFactory(GeometryFactoryBase* factory, std::wostream& stream,
                      const GeometryFactoryBase::ObjectVector* objects, const KeptInputMap* kept)
{
    if (objects)
        FactoryTextWriter(factory, kept).Write(*objects, stream);
    else
        WriteFactory(factory, stream, nullptr, kept);
}

std::wstring SerializeFactory(GeometryFactoryBase* factory, const GeometryFactoryBase::ObjectVector* objects,
                              const KeptInputMap* kept)
{
    thread_local std::wostringstream scratch = ClassicStream();
    std::wostringstream& text = Emptied(scratch);
    SerializeFactory(factory, text, objects, kept);
    return Take(text);
}

double UnserializeDouble(std::wistream& stream)
{
    uint64_t bits = 0;
    stream >> std::hex >> bits >> std::dec;
    if (!stream)
        throw serialize_error();
    ReadWord(stream); // the decimal form, for people only
    return std::bit_cast<double>(bits);
}

std::wstring UnserializeString(std::wistream& stream)
{
    const uint64_t length = ReadNumber<uint64_t>(stream);
    if (stream.get() == std::wistream::traits_type::eof())
        throw serialize_error();
    return TakeRecord(stream, length);
}

void UnserializeSkipString(std::wistream& stream)
{
    const uint64_t length = ReadNumber<uint64_t>(stream);
    if (stream.get() == std::wistream::traits_type::eof() || length > Remaining(stream))
        throw serialize_error();
    stream.ignore(static_cast<std::streamsize>(length));
    if (!stream)
        throw serialize_error();
}

BasePoint3D<double> UnserializePoint(std::wistream& stream)
{
    BasePoint3D<double> point;
    point.x = UnserializeDouble(stream);
    point.y = UnserializeDouble(stream);
    point.z = UnserializeDouble(stream);
    return point;
}

FactoryTextResult UnserializeObject(std::wistream& stream, const ReplaceObjectMap* replacements,
                                    CRefPtr<GeomObjectBase>* object, QUuid& id)
{
    id = QUuid(QString::fromStdWString(ReadWord(stream)));
    CRefPtr<GeomObjectBase> replacement;
    if (replacements)
    {
        const auto found = replacements->find(id);
        if (found != replacements->end())
        {
            id = found->second.id;
            replacement = found->second.object;
        }
    }
    if (!object)
        return FactoryText_Ok;
    if (!replacement && !id.isNull())
        replacement = GeomObjectFromId(id);
    if (!replacement)
        return FactoryText_MissingObject;
    *object = replacement;
    return FactoryText_Ok;
}

FactoryInput_Type UnserializePeekInputType(std::wistream& stream)
{
    const std::wistream::pos_type start = stream.tellg();
    const std::wstring word = ReadWord(stream);
    stream.clear();
    stream.seekg(start);
    return InputTypeFromString(word);
}

FactoryTextResult UnserializeInput(std::wistream& stream, const ReplaceObjectMap* replacements,
                                   CRefPtr<GeometryFactoryInputBase>* input, std::set<QUuid>* ids)
{
    const FactoryInput_Type type = InputTypeFromString(ReadWord(stream));
    if (type == FactoryInput_None)
        throw serialize_error();
    const std::wstring name = UnserializeString(stream);

    QorVariant value;
    const auto readObject = [&](CRefPtr<GeomObjectBase>& object) {
        QUuid id;
        const FactoryTextResult result = UnserializeObject(stream, replacements, input ? &object : nullptr, id);
        if (ids && !id.isNull())
            ids->insert(id);
        return result;
    };
    if (type == FactoryInput_Object)
    {
        CRefPtr<GeomObjectBase> object;
        if (readObject(object) != FactoryText_Ok)
            return FactoryText_MissingObject;
        value = static_cast<QorScriptable*>(object.Get());
    }
    else if (type == FactoryInput_ObjectList)
    {
        CRefPtr<ObjectList> list(CreateObjectList());
        const uint64_t count = ReadCount(stream);
        for (uint64_t i = 0; i < count; ++i)
        {
            CRefPtr<GeomObjectBase> object;
            if (readObject(object) != FactoryText_Ok)
                return FactoryText_MissingObject;
            if (object)
                list->Add(object);
        }
        value = static_cast<QorScriptable*>(list.Get());
    }
    else if (type == FactoryInput_List)
        value = ReadList(stream);
    else
        value = ReadPlainValue(stream, type, input != nullptr);

    if (input)
    {
        CRefPtr<GeometryFactoryInputBase> made(CreateInput(type));
        if (made->SetValue(value).IsException())
            throw serialize_error();
        made->SetName(name);
        *input = made;
    }
    return FactoryText_Ok;
}

bool UnserializeFactoryStart(std::wistream& stream, std::wstring& name, uint64_t& version, uint64_t& count)
{
    try
    {
        name = UnserializeString(stream);
        if (stream.get() == std::wistream::traits_type::eof() || stream.get() != L'V')
            return false;
        version = ReadNumber<uint64_t>(stream);
        count = ReadCount(stream);
        return true;
    }
    catch (const serialize_error&)
    {
        return false;
    }
}

FactoryTextResult UnserializeInputs(std::wistream& stream, uint64_t count, const ReplaceObjectMap* replacements,
                                    GeometryFactoryBase::InputList& inputs)
{
    // Kept copies join the history run's replacements for the records that follow.
    std::optional<ReplaceObjectMap> withKept;
    for (uint64_t i = 0; i < count; ++i)
    {
        std::wstring text;
        if (!NextRecord(stream, text))
            return FactoryText_Malformed;
        std::wistringstream record(text);
        Classic(record);
        try
        {
            if (IsKeptInputsRecord(text))
            {
                if (!withKept)
                    withKept = replacements ? *replacements : ReplaceObjectMap();
                ReadKeptInputs(record, &*withKept, nullptr);
                continue;
            }
            CRefPtr<GeometryFactoryInputBase> input;
            if (UnserializeInput(record, withKept ? &*withKept : replacements, &input, nullptr) ==
                FactoryText_MissingObject)
                return FactoryText_MissingObject;
            inputs.push_back(input);
        }
        catch (const serialize_error&)
        {
            // A malformed record is dropped alone.
        }
    }
    return FactoryText_Ok;
}

GeometryFactoryBase* UnserializeFactory(std::wistream& stream, const ReplaceObjectMap* replacements)
{
    std::wstring name;
    uint64_t version = 0;
    uint64_t count = 0;
    if (!UnserializeFactoryStart(stream, name, version, count))
    {
        WriteLog("Factory text: malformed header\n");
        return nullptr;
    }
    GeometryFactoryBase::InputList inputs;
    switch (UnserializeInputs(stream, count, replacements, inputs))
    {
    case FactoryText_Malformed:
        WriteLog("Factory text: malformed record length\n");
        return nullptr;
    case FactoryText_MissingObject:
        WriteLog("Factory text: an input object does not exist\n");
        return nullptr;
    default:
        break;
    }
    GeometryFactoryBase* factory = CreateFactory(name, &inputs);
    if (!factory)
        WriteLog(std::string("Factory text: no factory named ") + QorCW2A(name.c_str()).Get() + "\n");
    return factory;
}

GeometryFactoryBase* UnserializeFactory(const std::wstring& text, const ReplaceObjectMap* replacements)
{
    std::wistringstream stream(text);
    return UnserializeFactory(Classic(stream), replacements);
}

FactoryTextResult GetFactoryInputIds(std::wistream& stream, std::set<QUuid>& ids)
{
    std::wstring name;
    uint64_t version = 0;
    uint64_t count = 0;
    if (!UnserializeFactoryStart(stream, name, version, count))
        return FactoryText_Malformed;
    // Kept copies are no document objects: nothing to find or send for them.
    std::set<QUuid> kept, named;
    const auto addNamed = [&] {
        for (const QUuid& id : named)
            if (!kept.count(id))
                ids.insert(id);
    };
    for (uint64_t i = 0; i < count; ++i)
    {
        std::wstring text;
        if (!NextRecord(stream, text))
        {
            addNamed();
            return FactoryText_Malformed;
        }
        std::wistringstream record(text);
        Classic(record);
        try
        {
            if (IsKeptInputsRecord(text))
            {
                ReadKeptInputs(record, nullptr, &kept);
                continue;
            }
            const FactoryInput_Type type = UnserializePeekInputType(record);
            if (type == FactoryInput_Object || type == FactoryInput_ObjectList)
                UnserializeInput(record, nullptr, nullptr, &named);
        }
        catch (const serialize_error&)
        {
            // Passed over; ids found before the fault stay.
        }
    }
    addNamed();
    return FactoryText_Ok;
}

void WriteInputsToLog()
{
    for (const CRefPtr<GeometryFactoryBase>& factory : GetActiveFactories())
        if (factory)
            WriteLog(QorCW2A(SerializeFactory(factory).c_str(), QorCP_Environment).Get());
}

void WriteGeometryInputs(const std::wstring& path, unsigned long maxSize)
{
    const FileExchangeLinks& links = GetFileExchangeLinks();
    if (path.empty() || !links.dumpObjects)
        return;
    std::set<CRefPtr<GeomObjectBase>> objects;
    for (const CRefPtr<GeometryFactoryBase>& factory : GetActiveFactories())
        if (factory)
        {
            GeometryFactoryBase::ObjectVector inputs;
            factory->CollectObjectInputs(inputs);
            objects.insert(inputs.begin(), inputs.end());
        }
    if (!objects.empty())
        links.dumpObjects(path, objects, maxSize);
}
