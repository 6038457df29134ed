#pragma once
// Runs the independent 3DM reader (npm rhino3dm under node) on files and
// returns what it printed, parsed per file.  The package is installed with
// npm into the build folder on first use.
#include <map>
#include <string>
#include <vector>

struct IndependentReading {
  std::string version;
  std::vector<std::string> layers;   // "name r g b id"
  std::vector<std::string> lines;    // every line after VERSION, in order
  bool readable = false;
};

class IndependentReader {
public:
  // Empty when node, npm or the package registry is not available; the
  // reason is then in Why().
  static const std::string& ModuleDir();
  static const std::string& Why();
  // detail: also the per-object facts the script prints with --detail
  // (NURBS forms, B-rep vertices and edge points, boxes, units).
  static std::map<std::string, IndependentReading> Read(const std::vector<std::string>& files, bool detail = false);
};
