#pragma once

// The text form of a factory: its registered name and the values of its inputs, as wide characters.  It
// is the construction history every created object keeps (and that 3DM files carry), and what goes to
// the command processor for a calculation.  Texts from files are outside input: every count is bounded by
// what the text still holds, and every record is read from its own length-delimited piece, so a damaged
// record is dropped alone.
//
//   <name string> V1\n<record count>\n then per record: <record as a string>\n
//   record: <kind name> <name string><value>
//   string: <length> <characters>; double: <hex of the 64 bits> (<%g value>); point: x y z;
//   object: the id as {8-4-4-4-12}.
//   kept inputs, a record of its own before the others: kept 0 <count> then per copy: <id> <string of the
//   base64 of its object stream>.  Objects named by the records after it with a copy's id or the id of
//   one of its sub-objects are read as that copy (see commands/FactoryHistoryKeptInputs.h).

#include "commands/FactoryHistoryKeptInputs.h"
#include "commands/GeometryFactory.h"
#include "commands/ReplaceObjectEntry.h"

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Results of the readers.
enum FactoryTextResult : int
{
    FactoryText_Ok = 0,
    FactoryText_Malformed = 1,
    FactoryText_MissingObject = 2,
};

// Writers.  With objects given, object-list values name only those objects.  A record whose value cannot
// be written is left out whole (SerializeInput answers false and writes nothing usable).  Objects made
// from kept inputs are written with their streams again; with kept given, the objects it lists (and their
// sub-objects) are written as their kept copies.
void SerializeFactory(GeometryFactoryBase* factory, std::wostream& stream,
                      const GeometryFactoryBase::ObjectVector* objects = nullptr,
                      const KeptInputMap* kept = nullptr);
std::wstring SerializeFactory(GeometryFactoryBase* factory, const GeometryFactoryBase::ObjectVector* objects = nullptr,
                              const KeptInputMap* kept = nullptr);
// The factory's texts for one group of its objects after another, each as SerializeFactory writes it with
// that group given (a command's history: one text for each original and what it made).  The object lists
// are indexed once, so that a text costs what its group does, not what the lists do; the factory's inputs
// must not change while the writer is used.
class FactoryTextWriter
{
public:
    FactoryTextWriter(GeometryFactoryBase* factory, const KeptInputMap* kept);
    void Write(const GeometryFactoryBase::ObjectVector& objects, std::wostream& stream) const;
    std::wstring Write(const GeometryFactoryBase::ObjectVector& objects) const;

private:
    struct ListIndex
    {
        size_t input = 0;
        // Each item with its position in the list, by item.
        std::vector<std::pair<const GeomObjectBase*, size_t>> positions;
    };
    GeometryFactoryBase* m_Factory;
    const KeptInputMap* m_Kept;
    std::vector<ListIndex> m_Lists;
};
bool SerializeInput(GeometryFactoryInputBase* input, std::wostream& stream,
                    const std::set<const GeomObjectBase*>* objectSet = nullptr, const KeptInputMap* kept = nullptr);
void SerializeDouble(double value, std::wostream& stream);
void SerializeString(const std::wstring& text, std::wostream& stream);
void SerializePoint(const BasePoint3D<double>& point, std::wostream& stream);
void SerializeObject(const GeomObjectBase* object, std::wostream& stream);

// Readers.  UnserializeFactory gives a new factory (count 0) or null, and logs why it gave none.
GeometryFactoryBase* UnserializeFactory(std::wistream& stream, const ReplaceObjectMap* replacements);
GeometryFactoryBase* UnserializeFactory(const std::wstring& text, const ReplaceObjectMap* replacements);
bool UnserializeFactoryStart(std::wistream& stream, std::wstring& name, uint64_t& version, uint64_t& count);
// Ok, Malformed when a record length cannot be read, MissingObject when an object does not exist; inputs
// made before a failure stay in the list.
FactoryTextResult UnserializeInputs(std::wistream& stream, uint64_t count, const ReplaceObjectMap* replacements,
                                    GeometryFactoryBase::InputList& inputs);
// Adds the id of every object named by object and object-list records but kept inputs' copies; Malformed
// when the header or a record length cannot be read (ids found before stay).
FactoryTextResult GetFactoryInputIds(std::wistream& stream, std::set<QUuid>& ids);
// One record.  Makes the input when asked for, adds named ids when asked for; Ok or MissingObject, and
// throws serialize_error on a malformed record.
FactoryTextResult UnserializeInput(std::wistream& stream, const ReplaceObjectMap* replacements,
                                   CRefPtr<GeometryFactoryInputBase>* input, std::set<QUuid>* ids);
// The kind named by the next word (FactoryInput_None for an unknown word) without moving on; throws
// serialize_error when there is no word.
FactoryInput_Type UnserializePeekInputType(std::wistream& stream);
double UnserializeDouble(std::wistream& stream);
std::wstring UnserializeString(std::wistream& stream);
void UnserializeSkipString(std::wistream& stream);
BasePoint3D<double> UnserializePoint(std::wistream& stream);
// The (possibly replaced) id goes to id; object is looked up when asked for.
FactoryTextResult UnserializeObject(std::wistream& stream, const ReplaceObjectMap* replacements,
                                    CRefPtr<GeomObjectBase>* object, QUuid& id);

// Diagnostics, called by hand: the text of every active factory into the log.
void WriteInputsToLog();
// The objects every active factory takes as inputs into a 3DM file at path (nothing for an empty path or
// when there are none); maxSize, when not 0, stops adding objects once the file has grown past it.
void WriteGeometryInputs(const std::wstring& path, unsigned long maxSize);
