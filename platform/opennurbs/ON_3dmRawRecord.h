#pragma once
#include <vector>

// One chunk of a section or table kept unparsed: its type code and body
// (with the body's CRC, so that writing it back reproduces the chunk).
struct ON_3dmRawRecord {
  unsigned typecode = 0;
  std::vector<unsigned char> body;
};
