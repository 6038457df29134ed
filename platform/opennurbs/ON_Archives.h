#pragma once
// Archive devices: stdio files, caller-owned memory, growing memory and a
// size calculator.
#include <cstdio>
#include <vector>

#include "platform/opennurbs/ON_BinaryArchive.h"

// An archive over an open stdio stream; the caller opens and closes it.
class ON_BinaryFile : public ON_BinaryArchive {
public:
  ON_BinaryFile(ON::archive_mode mode, FILE* fp);
  ~ON_BinaryFile() override;
  // Buffers writes in memory blocks of the given size.
  bool EnableMemoryBuffer(int buffer_size = 16384);

  uint64_t CurrentPosition() const override;
  bool SeekFromCurrentPosition(int64_t offset) override;
  bool SeekFromStart(uint64_t offset) override;
  bool AtEnd() const override;
  size_t Read(size_t count, void* buffer) override;
  size_t Write(size_t count, const void* buffer) override;
  bool Flush() override;
  uint64_t DeviceSize() const override;

private:
  FILE* m_fp;
  mutable uint64_t m_read_size = UINT64_MAX;  // size of a file opened for reading, once known
  std::vector<unsigned char> m_write_buffer;
  size_t m_write_buffer_capacity = 0;
};

// Reads 3DM bytes from a block the caller owns and keeps alive.
class ON_ReadOnlyMemoryFile : public ON_BinaryArchive {
public:
  ON_ReadOnlyMemoryFile(const unsigned char* data, uint64_t size);
  uint64_t CurrentPosition() const override { return m_position; }
  // Fails, leaving the position, when the result lies before the start or
  // after the end.
  bool SeekFromCurrentPosition(int64_t offset) override;
  bool SeekFromStart(uint64_t offset) override;
  bool AtEnd() const override { return m_position >= m_size; }
  size_t Read(size_t count, void* buffer) override;
  size_t Write(size_t, const void*) override { return 0; }
  bool Flush() override { return true; }
  uint64_t DeviceSize() const override { return m_size; }

private:
  const unsigned char* m_data;
  uint64_t m_size;
  uint64_t m_position = 0;
};

// Writes into a growing byte vector, or into a block of fixed size that the
// caller owns: a write beyond the block's end writes what fits and reports
// the shorter count, which fails the archive call.
class ON_WriteMemoryArchive : public ON_BinaryArchive {
public:
  ON_WriteMemoryArchive();
  ON_WriteMemoryArchive(unsigned char* block, uint64_t size);
  uint64_t CurrentPosition() const override { return m_block ? m_position : m_bytes.size(); }
  // Only within a fixed block.
  bool SeekFromCurrentPosition(int64_t offset) override;
  bool SeekFromStart(uint64_t offset) override;
  bool AtEnd() const override { return !m_block || m_position == m_block_size; }
  size_t Read(size_t, void*) override { return 0; }
  size_t Write(size_t count, const void* buffer) override;
  bool Flush() override { return true; }
  uint64_t DeviceSize() const override { return m_block ? m_block_size : m_bytes.size(); }
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }
  std::vector<unsigned char> TakeBytes() { return std::move(m_bytes); }

private:
  std::vector<unsigned char> m_bytes;
  unsigned char* m_block = nullptr;
  uint64_t m_block_size = 0;
  uint64_t m_position = 0;
};

// Counts the bytes a write would produce without keeping them.
class ON_SizeCalculatorArchive : public ON_BinaryArchive {
public:
  ON_SizeCalculatorArchive();
  uint64_t CurrentPosition() const override { return m_size; }
  bool SeekFromCurrentPosition(int64_t) override { return false; }
  bool SeekFromStart(uint64_t) override { return false; }
  bool AtEnd() const override { return true; }
  size_t Read(size_t, void*) override { return 0; }
  size_t Write(size_t count, const void*) override {
    m_size += count;
    return count;
  }
  bool Flush() override { return true; }
  uint64_t DeviceSize() const override { return m_size; }
  uint64_t Size() const { return m_size; }

private:
  uint64_t m_size = 0;
};
