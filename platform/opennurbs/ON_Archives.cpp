/*
 * Supplies the byte devices behind the archive base class: a stdio file, a read-only memory block,
 * and a memory writer that either appends to its own vector or fills a fixed block. Each keeps a
 * position and answers raw reads or writes with the number of bytes moved, which may be fewer than
 * asked. The file device can hold written bytes back in a buffer, so its position and size count
 * them and its seeks flush them first.
 */
#include "platform/opennurbs/ON_Archives.h"

#include <algorithm>
#include <cstring>

ON_BinaryFile::ON_BinaryFile(ON::archive_mode mode, FILE* fp) : ON_BinaryArchive(mode), m_fp(fp) {}

// Only flushes: the FILE stays open for its owner to close, and must not be closed before this
// runs.
ON_BinaryFile::~ON_BinaryFile() { Flush(); }

bool ON_BinaryFile::EnableMemoryBuffer(int buffer_size) {
  if (buffer_size <= 0 || ReadMode()) return false;
  m_write_buffer_capacity = static_cast<size_t>(buffer_size);
  m_write_buffer.reserve(m_write_buffer_capacity);
  return true;
}

uint64_t ON_BinaryFile::CurrentPosition() const {
  if (!m_fp) return 0;
  long p = std::ftell(m_fp);
  // Buffered bytes count as written: 100 in the file and 20 waiting give 120.
  return p < 0 ? 0 : static_cast<uint64_t>(p) + m_write_buffer.size();
}

bool ON_BinaryFile::SeekFromCurrentPosition(int64_t offset) {
  if (!m_fp || !Flush()) return false;
  int64_t target = static_cast<int64_t>(CurrentPosition()) + offset;
  if (target < 0) return false;
  return SeekFromStart(static_cast<uint64_t>(target));
}

bool ON_BinaryFile::SeekFromStart(uint64_t offset) {
  if (!m_fp || !Flush()) return false;
  // fseeko would accept an offset past the end, so reading needs its own limit; the end itself is
  // allowed.
  if (ReadMode() && offset > DeviceSize()) return false;
  return fseeko(m_fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Compares positions because stdio reports the end only after a read has run into it.
bool ON_BinaryFile::AtEnd() const { return !m_fp || CurrentPosition() >= DeviceSize(); }

size_t ON_BinaryFile::Read(size_t count, void* buffer) {
  if (!m_fp || !ReadMode()) return 0;
  return std::fread(buffer, 1, count, m_fp);
}

size_t ON_BinaryFile::Write(size_t count, const void* buffer) {
  if (!m_fp || ReadMode()) return 0;
  if (m_write_buffer_capacity == 0) return std::fwrite(buffer, 1, count, m_fp);
  // Held bytes go out first to keep the order. With capacity 10 and 8 held, a write of 5 flushes
  // and is then buffered; a write of 12 flushes and goes straight to the file.
  if (m_write_buffer.size() + count > m_write_buffer_capacity && !Flush()) return 0;
  if (count >= m_write_buffer_capacity) return std::fwrite(buffer, 1, count, m_fp);
  const auto* b = static_cast<const unsigned char*>(buffer);
  m_write_buffer.insert(m_write_buffer.end(), b, b + count);
  return count;
}

bool ON_BinaryFile::Flush() {
  if (!m_fp) return false;
  if (!m_write_buffer.empty()) {
    size_t n = std::fwrite(m_write_buffer.data(), 1, m_write_buffer.size(), m_fp);
    bool ok = n == m_write_buffer.size();
    // Cleared whether or not the write succeeded, so a later flush does not send the same bytes
    // twice.
    m_write_buffer.clear();
    if (!ok) return false;
  }
  // fflush is not defined for an input stream, so read mode skips it.
  return ReadMode() || std::fflush(m_fp) == 0;
}

uint64_t ON_BinaryFile::DeviceSize() const {
  if (!m_fp) return 0;
  // The size is measured once when reading; UINT64_MAX means not yet measured. When writing it is
  // measured on each call, as the file grows.
  if (ReadMode() && m_read_size != UINT64_MAX) return m_read_size;
  off_t here = ftello(m_fp);
  if (here < 0 || fseeko(m_fp, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(m_fp);
  // Without going back, the next read or write would continue at the end of the file.
  fseeko(m_fp, here, SEEK_SET);
  const uint64_t size = end < 0 ? 0 : static_cast<uint64_t>(end) + m_write_buffer.size();
  if (ReadMode()) m_read_size = size;
  return size;
}

// The block is not copied and must outlive the archive. A null block counts as empty whatever size
// is given.
ON_ReadOnlyMemoryFile::ON_ReadOnlyMemoryFile(const unsigned char* data, uint64_t size)
    : ON_BinaryArchive(ON::read3dm), m_data(data), m_size(data ? size : 0) {}

bool ON_ReadOnlyMemoryFile::SeekFromCurrentPosition(int64_t offset) {
  if (offset < 0) {
    // -(offset + 1) + 1 is the distance back without overflowing INT64_MIN.
    const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
    if (back > m_position) return false;
    m_position -= back;
  } else {
    // The position never passes the size, so this difference cannot wrap, whereas adding the
    // offset first could overflow.
    if (static_cast<uint64_t>(offset) > m_size - m_position) return false;
    m_position += static_cast<uint64_t>(offset);
  }
  return true;
}

bool ON_ReadOnlyMemoryFile::SeekFromStart(uint64_t offset) {
  if (offset > m_size) return false;
  m_position = offset;
  return true;
}

size_t ON_ReadOnlyMemoryFile::Read(size_t count, void* buffer) {
  if (count == 0 || m_position >= m_size) return 0;
  // Gives what is left: 16 bytes asked with 10 remaining returns 10.
  size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_size - m_position));
  std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return n;
}

ON_WriteMemoryArchive::ON_WriteMemoryArchive() : ON_BinaryArchive(ON::write3dm) {}

ON_WriteMemoryArchive::ON_WriteMemoryArchive(unsigned char* block, uint64_t size)
    : ON_BinaryArchive(ON::write3dm), m_block(block), m_block_size(block ? size : 0) {}

size_t ON_WriteMemoryArchive::Write(size_t count, const void* buffer) {
  const auto* b = static_cast<const unsigned char*>(buffer);
  if (!m_block) {
    m_bytes.insert(m_bytes.end(), b, b + count);
    return count;
  }
  if (count == 0 || m_position >= m_block_size) return 0;
  // A fixed block never grows. With 8 bytes and the position at 6, a write of 4 stores 2 and
  // returns 2, which tells the caller that it is full.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_block_size - m_position));
  std::memcpy(m_block + m_position, b, n);
  m_position += n;
  return n;
}

bool ON_WriteMemoryArchive::SeekFromCurrentPosition(int64_t offset) {
  // The growing vector is append-only and has no position to move.
  if (!m_block) return false;
  if (offset < 0 ? static_cast<uint64_t>(-offset) > m_position : static_cast<uint64_t>(offset) > m_block_size - m_position)
    return false;
  m_position = static_cast<uint64_t>(static_cast<int64_t>(m_position) + offset);
  return true;
}

bool ON_WriteMemoryArchive::SeekFromStart(uint64_t offset) {
  // The end of the block is a valid position, though a write there returns 0.
  if (!m_block || offset > m_block_size) return false;
  m_position = offset;
  return true;
}

ON_SizeCalculatorArchive::ON_SizeCalculatorArchive() : ON_BinaryArchive(ON::write3dm) {}
