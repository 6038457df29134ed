#include "platform/translator/HwTranslator.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/translator/HwAttributes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The objects' records: units, then per object its kind, the kit's attributes and its kernel data.
class Writer
{
public:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* b = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), b, b + size);
    }
    template <class T> void Value(T value) { Bytes(&value, sizeof value); }
    void Block(const std::vector<std::uint8_t>& block)
    {
        Value<std::uint64_t>(block.size());
        Bytes(block.data(), block.size());
    }
    void Attributes(const IwAObject* object)
    {
        std::string name;
        const bool named = GetHWName(object, name);
        unsigned color = 0;
        const bool colored = GetColor(object, color);
        long level = 0;
        const bool leveled = GetLevel(object, level);
        Value<std::uint8_t>(static_cast<std::uint8_t>(named | colored << 1 | leveled << 2 | IsBlanked(object) << 3));
        Block(std::vector<std::uint8_t>(name.begin(), name.end()));
        Value<std::uint32_t>(color);
        Value<std::int64_t>(level);
    }
    const std::vector<std::uint8_t>& Out() const { return m_out; }

private:
    std::vector<std::uint8_t> m_out;
};

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Bytes(void* out, std::size_t size)
    {
        if (size > m_size - m_at)
            return false;
        std::memcpy(out, m_data + m_at, size);
        m_at += size;
        return true;
    }
    template <class T> bool Value(T& value) { return Bytes(&value, sizeof value); }
    bool Block(const std::uint8_t*& data, std::size_t& size)
    {
        std::uint64_t n = 0;
        if (!Value(n) || n > m_size - m_at)
            return false;
        data = m_data + m_at;
        size = static_cast<std::size_t>(n);
        m_at += size;
        return true;
    }
    bool Attributes(IwAObject* object)
    {
        std::uint8_t flags = 0;
        const std::uint8_t* name = nullptr;
        std::size_t length = 0;
        std::uint32_t color = 0;
        std::int64_t level = 0;
        if (!Value(flags) || !Block(name, length) || !Value(color) || !Value(level))
            return false;
        if (flags & 1)
            SetHWName(object, std::string(reinterpret_cast<const char*>(name), length));
        if (flags & 2)
            SetColor(object, color);
        if (flags & 4)
            SetLevel(object, static_cast<long>(level));
        if (flags & 8)
            SetBlanked(object);
        return true;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The faces' colours, in the order the B-rep lists its faces (the stored form keeps it).
void WriteFaceColors(Writer& w, const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    w.Value<std::uint64_t>(faces.GetSize());
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
    {
        unsigned color = 0;
        const bool colored = GetColor(faces[i], color);
        w.Value<std::uint8_t>(colored);
        if (colored)
            w.Value<std::uint32_t>(color);
    }
}

bool ReadFaceColors(Reader& r, IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    std::uint64_t count = 0;
    if (!r.Value(count) || count != faces.GetSize())
        return false;
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
    {
        std::uint8_t colored = 0;
        std::uint32_t color = 0;
        if (!r.Value(colored) || (colored && !r.Value(color)))
            return false;
        if (colored)
            SetColor(faces[i], color);
    }
    return true;
}

void Free(HwReadResult& read)
{
    for (HwReadObject& o : read.objects)
    {
        delete o.point;
        delete o.brep;
        for (IwBSplineCurve* c : o.curves)
            delete c;
    }
    read.objects.clear();
}

// The objects' records, each framed on its own so that the receiver can split them without reading their
// kernel data, and read each where it wants the objects made.
std::vector<std::uint8_t> Serialize(long result, const HwReadResult& read)
{
    Writer w;
    w.Value<std::int64_t>(result);
    w.Value<std::int32_t>(read.fileUnits);
    w.Value<std::int32_t>(read.objectUnits);
    w.Value<std::uint64_t>(read.objects.size());
    for (const HwReadObject& o : read.objects)
    {
        Writer record;
        record.Value<std::int32_t>(o.kind);
        switch (o.kind)
        {
        case HwReadObject::Point:
            record.Attributes(o.point);
            record.Value(o.point->m_point.x);
            record.Value(o.point->m_point.y);
            record.Value(o.point->m_point.z);
            break;
        case HwReadObject::Curves:
            record.Value<std::uint64_t>(o.curves.size());
            for (const IwBSplineCurve* c : o.curves)
            {
                record.Attributes(c);
                record.Block(IwWriteCurve(*c));
            }
            break;
        case HwReadObject::Brep:
            record.Attributes(o.brep);
            record.Block(IwWriteBrep(*o.brep));
            WriteFaceColors(record, *o.brep);
            break;
        }
        w.Block(record.Out());
    }
    return w.Out();
}

// False (no records kept) when the data does not split into whole records.
bool Split(const std::vector<std::uint8_t>& data, long& result, HwStoredReadResult& out)
{
    Reader r(data.data(), data.size());
    std::int64_t code = 0;
    std::int32_t fileUnits = 0, objectUnits = 0;
    std::uint64_t count = 0;
    if (!r.Value(code) || !r.Value(fileUnits) || !r.Value(objectUnits) || !r.Value(count) ||
        fileUnits < HwUnits_Inches || fileUnits > HwUnits_NotSpecified || objectUnits < HwUnits_Inches ||
        objectUnits > HwUnits_NotSpecified)
        return false;
    result = static_cast<long>(code);
    out.fileUnits = static_cast<HwUnits>(fileUnits);
    out.objectUnits = static_cast<HwUnits>(objectUnits);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::uint8_t* block = nullptr;
        std::size_t size = 0;
        if (!r.Block(block, size))
        {
            out.objects.clear();
            return false;
        }
        out.objects.push_back({std::vector<std::uint8_t>(block, block + size)});
    }
    if (!r.AtEnd())
        out.objects.clear();
    return r.AtEnd();
}

// One record's objects made in the context; false (nothing kept) when it does not read whole.
bool Decode(const HwStoredObject& stored, IwContext& context, HwReadObject& o)
{
    Reader r(stored.record.data(), stored.record.size());
    o = HwReadObject();
    const auto fail = [&] {
        delete o.point;
        delete o.brep;
        for (IwBSplineCurve* c : o.curves)
            delete c;
        o = HwReadObject();
        return false;
    };
    std::int32_t kind = 0;
    if (!r.Value(kind))
        return false;
    o.kind = static_cast<HwReadObject::Kind>(kind);
    const std::uint8_t* block = nullptr;
    std::size_t size = 0;
    if (kind == HwReadObject::Point)
    {
        o.point = new HwPoint(context, {0, 0, 0});
        if (!r.Attributes(o.point) || !r.Value(o.point->m_point.x) || !r.Value(o.point->m_point.y) ||
            !r.Value(o.point->m_point.z))
            return fail();
    }
    else if (kind == HwReadObject::Curves)
    {
        std::uint64_t n = 0;
        if (!r.Value(n))
            return fail();
        for (std::uint64_t k = 0; k < n; ++k)
        {
            // The attributes come first: a holder takes them until the curve is read.
            HwPoint holder(context, {0, 0, 0});
            if (!r.Attributes(&holder) || !r.Block(block, size))
                return fail();
            IwCurve* curve = IwReadCurve(context, block, size);
            if (!curve || !curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            {
                delete curve;
                return fail();
            }
            holder.CarryAttributesTo(*curve);
            o.curves.push_back(static_cast<IwBSplineCurve*>(curve));
        }
    }
    else if (kind == HwReadObject::Brep)
    {
        HwPoint holder(context, {0, 0, 0});
        if (!r.Attributes(&holder) || !r.Block(block, size))
            return fail();
        o.brep = IwReadBrep(context, block, size);
        if (!o.brep)
            return fail();
        holder.CarryAttributesTo(*o.brep);
        if (!ReadFaceColors(r, *o.brep))
            return fail();
    }
    else
    {
        return false;
    }
    return r.AtEnd() || fail();
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& data)
{
    std::size_t done = 0;
    while (done < data.size())
    {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

long HwTSLibReadIsolatedStored(HwFileFormat format, const std::string& path, const HwImportOptions& options,
                               HwProgressTrackerInterface* tracker, const HwUnitsChoice& units,
                               HwStoredReadResult& out)
{
    // The caller's unit choice is made here, for every unit the file may name, so that the child needs
    // nothing of the caller's.
    HwUnits chosen[HwUnits_NotSpecified + 1];
    for (int u = 0; u <= HwUnits_NotSpecified; ++u)
        chosen[u] = units ? units(static_cast<HwUnits>(u)) : HwUnits_NotSpecified;
    int fds[2];
    if (::pipe(fds) != 0)
        return HW_FAILURE;
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(fds[0]);
        ::close(fds[1]);
        return HW_FAILURE;
    }
    if (child == 0)
    {
        ::close(fds[0]);
        // A crash here ends this child only: the parent's crash handling (its crash report) is not this
        // child's to run.
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            ::signal(signal, SIG_DFL);
        IwContext own(nullptr, 1000, 200, 200, 200);
        HwReadResult read;
        const HwUnitsChoice answer = [&](HwUnits file) { return chosen[file]; };
        const auto reader = format == HwFileFormat::Iges   ? HwTSLibIgesRead
                            : format == HwFileFormat::Step ? HwTSLibStepRead
                                                           : HwTSLibSatRead;
        const long result = reader(path, options, nullptr, own, answer, read);
        const bool sent = WriteAll(fds[1], Serialize(result, read));
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::vector<std::uint8_t> data;
    bool stopped = false;
    for (;;)
    {
        if (tracker && tracker->Heartbeat() == HW_STOP)
        {
            stopped = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        std::uint8_t buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (stopped)
        return HW_STOP;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return HW_FAILURE;
    long result = HW_FAILURE;
    if (!Split(data, result, out))
        return HW_FAILURE;
    if (result != HW_SUCCESS)
        out.objects.clear();
    return result;
}

bool HwDecodeStoredObject(const HwStoredObject& stored, IwContext& context, HwReadObject& out)
{
    return Decode(stored, context, out);
}

long HwTSLibReadIsolated(HwFileFormat format, const std::string& path, const HwImportOptions& options,
                         HwProgressTrackerInterface* tracker, IwContext& context, const HwUnitsChoice& units,
                         HwReadResult& out)
{
    HwStoredReadResult stored;
    const long result = HwTSLibReadIsolatedStored(format, path, options, tracker, units, stored);
    if (result != HW_SUCCESS)
        return result;
    out.fileUnits = stored.fileUnits;
    out.objectUnits = stored.objectUnits;
    for (const HwStoredObject& record : stored.objects)
    {
        HwReadObject o;
        if (!Decode(record, context, o))
        {
            Free(out);
            return HW_FAILURE;
        }
        out.objects.push_back(o);
    }
    return HW_SUCCESS;
}

