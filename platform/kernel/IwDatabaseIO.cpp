#include "platform/kernel/IwDatabaseIO.h"

IwStatus IwDatabaseIO::WriteLongs(const std::uint32_t*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteDoubles(const double*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteFloats(const float*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteCharacters(const char*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteLong(std::int32_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteBoolean(int) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteDouble(double) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::WriteShort(std::int16_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadLongs(std::uint32_t*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadDoubles(double*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadFloats(float*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadCharacters(char*, std::size_t) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadLong(std::int32_t&) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadLong(std::uint32_t&) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadBoolean(int&) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadDouble(double&) { return IW_ERR_GENERAL; }
IwStatus IwDatabaseIO::ReadShort(std::int16_t&) { return IW_ERR_GENERAL; }
