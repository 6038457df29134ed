/*
 * Completes the frame lines of a crash report with module, file offset and function name. The
 * report's text is split into lines and read twice: the first pass collects the memory mappings,
 * which stand below the backtrace, and the second finds the mapping around each frame address and
 * appends to the line. A mapping turns a run-time address into a file offset, the module's
 * loadable segments turn that into the module's own address, and its sorted function table turns
 * that into a name. The file-level function wraps this with reading, replacing the report and
 * restoring its time.
 */
#include "runtime/CrashReport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The function symbols of one ELF file and the map from file offsets to addresses, read from the file as
// it is now. Every offset read from the file is checked against its size.
class ElfModule
{
public:
    // Each failure on the way, from a missing file to a foreign format, leaves the object without
    // segments and so invalid; the caller needs no error handling beyond IsValid. An empty file
    // cannot be mapped and ends here too.
    explicit ElfModule(const QString& path) : m_File(path)
    {
        if (!m_File.open(QIODevice::ReadOnly))
            return;
        m_Size = quint64(m_File.size());
        m_Data = m_File.map(0, qint64(m_Size));
        if (m_Data && m_Size >= sizeof(Elf64_Ehdr) && std::memcmp(m_Data, ELFMAG, SELFMAG) == 0 &&
            m_Data[EI_CLASS] == ELFCLASS64 && m_Data[EI_DATA] == ELFDATA2LSB)
            Read();
    }

    bool IsValid() const { return m_Valid; }

    // The address in the module's own numbering of a byte at `offset` in the file.
    bool AddressOfOffset(quint64 offset, quint64& address) const
    {
        for (const Elf64_Phdr& segment : m_Segments)
        {
            // Subtracting after the first comparison avoids a sum that a damaged header could make
            // overflow. A segment at file offset 0x2000 with address 0x3000 takes offset 0x2234 to
            // 0x3234.
            if (offset >= segment.p_offset && offset - segment.p_offset < segment.p_filesz)
            {
                address = segment.p_vaddr + (offset - segment.p_offset);
                return true;
            }
        }
        return false;
    }

    // The function holding `address`, and how far into it the address lies.
    bool FindFunction(quint64 address, std::string& name, quint64& offset) const
    {
        // This finds the first function that starts beyond the address, so the one before it is
        // the candidate. With starts 0x100 and 0x200, address 0x180 stops at 0x200 and yields the
        // function at 0x100, offset 0x80. It relies on the sort at the end of Read.
        auto after =
            std::upper_bound(m_Functions.begin(), m_Functions.end(), address,
                             [](quint64 value, const Function& function) { return value < function.start; });
        if (after == m_Functions.begin())
            return false;
        const Function& function = *(after - 1);
        // An address in the gap behind a function belongs to none. A symbol of size 0 does not say
        // where it ends, so it is accepted up to the next start.
        if (function.size != 0 && address - function.start >= function.size)
            return false;
        name = function.name;
        offset = address - function.start;
        return true;
    }

private:
    struct Function
    {
        quint64 start;
        quint64 size;
        // Points into the mapped file, so it is valid only while m_File lives; FindFunction hands
        // out a copy.
        const char* name;
    };

    // Whether `count` records of T fit at `offset` in the file.
    template <typename T> bool Fits(quint64 offset, quint64 count = 1) const
    {
        // Dividing the remaining room avoids multiplying a count from the file, which could
        // overflow. With 100 bytes left, four 24-byte symbols fit and five do not.
        return offset <= m_Size && count <= (m_Size - offset) / sizeof(T);
    }

    // Record `index` of an array of T at `offset`, copied: a file may place its tables at any alignment.
    template <typename T> T Record(quint64 offset, quint64 index = 0) const
    {
        // Does no check of its own: call Fits for the whole array first.
        T record;
        std::memcpy(&record, m_Data + offset + index * sizeof(T), sizeof(T));
        return record;
    }

    // Fills the segments first and the functions second. Any return in the second half leaves a
    // valid module with no functions, whose frames still get their module and file offset.
    void Read()
    {
        if (!Fits<Elf64_Ehdr>(0))
            return;
        const auto header = Record<Elf64_Ehdr>(0);
        // The records are read with the sizes of the structures here, so a file that declares
        // other sizes is refused. A file without section headers passes, since the segments do not
        // need them.
        if (header.e_phentsize != sizeof(Elf64_Phdr) ||
            (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr)))
            return;
        if (Fits<Elf64_Phdr>(header.e_phoff, header.e_phnum))
            for (quint64 i = 0; i < header.e_phnum; ++i)
                if (const auto segment = Record<Elf64_Phdr>(header.e_phoff, i); segment.p_type == PT_LOAD)
                    m_Segments.push_back(segment);
        m_Valid = !m_Segments.empty();

        if (!Fits<Elf64_Shdr>(header.e_shoff, header.e_shnum))
            return;
        std::vector<Elf64_Shdr> sections;
        for (quint64 i = 0; i < header.e_shnum; ++i)
            sections.push_back(Record<Elf64_Shdr>(header.e_shoff, i));
        // The full symbol table when the file was not stripped, else the exported ones.
        const Elf64_Shdr* table = nullptr;
        for (const Elf64_Shdr& section : sections)
            if (!table && section.sh_type == SHT_SYMTAB)
                table = &section;
        for (const Elf64_Shdr& section : sections)
            if (!table && section.sh_type == SHT_DYNSYM)
                table = &section;
        // The link index comes from the file and must be checked before it selects the string
        // table.
        if (!table || table->sh_link >= sections.size() || table->sh_entsize != sizeof(Elf64_Sym))
            return;
        const Elf64_Shdr& strings = sections[table->sh_link];
        const quint64 count = table->sh_size / sizeof(Elf64_Sym);
        if (!Fits<Elf64_Sym>(table->sh_offset, count) || !Fits<char>(strings.sh_offset, strings.sh_size) ||
            strings.sh_size == 0)
            return;
        const char* names = reinterpret_cast<const char*>(m_Data + strings.sh_offset);
        // With a zero as the last byte, each name that starts inside the string table also ends
        // inside it, so the names can be used as C strings without copying.
        if (names[strings.sh_size - 1] != 0)
            return;
        for (quint64 i = 0; i < count; ++i)
        {
            const auto symbol = Record<Elf64_Sym>(table->sh_offset, i);
            const int type = ELF64_ST_TYPE(symbol.st_info);
            // Imported functions are undefined here and have no code in this file; letting them in
            // would put false starts into the table.
            if ((type == STT_FUNC || type == STT_GNU_IFUNC) && symbol.st_value != 0 &&
                symbol.st_shndx != SHN_UNDEF && symbol.st_name < strings.sh_size)
                m_Functions.push_back({symbol.st_value, symbol.st_size, names + symbol.st_name});
        }
        std::sort(m_Functions.begin(), m_Functions.end(),
                  [](const Function& a, const Function& b) { return a.start < b.start; });
    }

    QFile m_File;
    const uchar* m_Data = nullptr;
    quint64 m_Size = 0;
    bool m_Valid = false;
    std::vector<Elf64_Phdr> m_Segments;
    std::vector<Function> m_Functions;
};

// One line of the memory map: addresses from start up to but not including end, where start
// corresponds to byte `offset` of the file.
struct Mapping
{
    quint64 start;
    quint64 end;
    quint64 offset;
    QString path;
};

std::string Demangle(const std::string& name)
{
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. A name it cannot
    // demangle is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : name;
}

QString Hex(quint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}
} // namespace

QString ResolveCrashReportFrames(const QString& report, const QDateTime& crashTime)
{
    // The closing anchor makes repeated runs harmless: a completed line has text after its
    // address, no longer matches and is not extended twice.
    static const QRegularExpression frameLine(QStringLiteral("^#(\\d+) 0x([0-9a-f]+)$"));
    // Captures start, end, file offset and path. The path takes the rest of the line, so spaces in
    // it survive, and it is empty for memory without a file.
    static const QRegularExpression mapLine(
        QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ ([0-9a-f]+) \\S+ \\d+\\s*(.*)$"));

    QStringList lines = report.split(QLatin1Char('\n'));
    std::vector<Mapping> mappings;
    bool inMappings = false;
    for (const QString& line : lines)
    {
        // Stopping at the log keeps logged lines that happen to look like mappings out of the
        // table.
        if (line == QLatin1String("Mappings:"))
            inMappings = true;
        else if (line == QLatin1String("Log:"))
            break;
        else if (inMappings)
        {
            const QRegularExpressionMatch match = mapLine.match(line);
            if (match.hasMatch())
                mappings.push_back({match.captured(1).toULongLong(nullptr, 16),
                                    match.captured(2).toULongLong(nullptr, 16),
                                    match.captured(3).toULongLong(nullptr, 16), match.captured(4).trimmed()});
        }
    }

    // Frames often share a module, so each file is opened and its symbols sorted once per call. A
    // file that could not be read is kept as an invalid module and not tried again.
    std::map<QString, std::unique_ptr<ElfModule>> modules;
    // The function holding `address` in a mapping, and the offset into it.
    auto findFunction = [&](const Mapping& mapping, quint64 address, std::string& name, quint64& into)
    {
        std::unique_ptr<ElfModule>& module = modules[mapping.path];
        if (!module)
            module = std::make_unique<ElfModule>(mapping.path);
        quint64 moduleAddress = 0;
        return module->IsValid() &&
               module->AddressOfOffset(address - mapping.start + mapping.offset, moduleAddress) &&
               module->FindFunction(moduleAddress, name, into);
    };

    bool inBacktrace = false;
    for (QString& line : lines)
    {
        if (line == QLatin1String("Backtrace:"))
            inBacktrace = true;
        else if (line == QLatin1String("Mappings:") || line == QLatin1String("Log:"))
            inBacktrace = false;
        const QRegularExpressionMatch match = inBacktrace ? frameLine.match(line) : QRegularExpressionMatch();
        if (!match.hasMatch())
            continue;
        const quint64 address = match.captured(2).toULongLong(nullptr, 16);
        const auto mapping =
            std::find_if(mappings.begin(), mappings.end(),
                         [address](const Mapping& m) { return address >= m.start && address < m.end; });
        // An address outside the copied mappings, or in memory without a name, has no module to
        // look in.
        if (mapping == mappings.end() || mapping->path.isEmpty())
        {
            line += QStringLiteral(" (no module)");
            continue;
        }
        // Names such as [vdso] are labels of the kernel and not files that could be opened.
        if (!mapping->path.startsWith(QLatin1Char('/')))
        {
            line += QStringLiteral(" in ") + mapping->path;
            continue;
        }
        // Written before the name is looked up, so the line stays useful without symbols. A
        // mapping from 0x7f0000001000 with offset 0x2000 turns address 0x7f0000001234 into file
        // offset 0x2234.
        line += QStringLiteral(" in ") + mapping->path + QLatin1Char('+') +
                Hex(address - mapping->start + mapping->offset);

        // A return address points after its call, which lies in the function before it; the frame the
        // signal interrupted holds the exact address, which may be the first byte of its function.
        std::string name;
        quint64 into = 0;
        // At the mapping's first byte, address - 1 would fall outside the mapping, so only the
        // exact address is tried there.
        bool found = address > mapping->start && findFunction(*mapping, address - 1, name, into);
        if (found)
            ++into;
        else
            found = findFunction(*mapping, address, name, into);
        if (found)
            line +=
                QStringLiteral(": ") + QString::fromStdString(Demangle(name)) + QLatin1Char('+') + Hex(into);
        if (crashTime.isValid() && QFileInfo(mapping->path).lastModified() > crashTime)
            line += QStringLiteral(" (the file changed since the crash: the name may be wrong)");
    }
    return lines.join(QLatin1Char('\n'));
}

bool ResolveCrashReportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString report = QString::fromUtf8(file.readAll());
    // Must be read before the file is replaced, which gives it a new time.
    const QDateTime crashTime = QFileInfo(file).lastModified();
    file.close();

    const QString resolved = ResolveCrashReportFrames(report, crashTime);
    if (resolved == report)
        return false;
    // The new text goes to a temporary file that takes the report's name only on commit, so a
    // failed write leaves the old report as it was.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(resolved.toUtf8()) < 0 || !save.commit())
        return false;
    QFile written(path);
    // ReadWrite opens the report without emptying it, which WriteOnly alone would do. When the
    // time cannot be restored, the result is still true, because the names are in the file.
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(crashTime, QFileDevice::FileModificationTime);
    return true;
}
