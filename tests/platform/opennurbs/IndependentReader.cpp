/*
 * Runs a node script over 3DM files and sorts the text it prints into one record per path. On
 * first use a static object looks for the rhino3dm package, installs it with npm if needed, and
 * keeps either its folder or the reason for the failure. Reading builds one shell command from
 * that folder and the paths, then assigns the output lines to the path named by the latest FILE
 * line.
 */
#include "IndependentReader.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

std::string buildDir() {
  // The tests run from <build>/tests/.
  std::error_code ec;
  // The link points to the running test program, so <build>/tests/x gives <build> after two steps
  // up. On an error the result is empty.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().parent_path().string();
}

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

struct Setup {
  std::string module, why;
  Setup() {
    const std::string prefix = buildDir() + "/npm";
    const std::string dir = prefix + "/node_modules/rhino3dm";
    if (!std::filesystem::exists(dir + "/package.json")) {
      if (std::system("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1") != 0) {
        why = "node and npm are not installed";
        return;
      }
      // One install at a time when several test processes start together.
      std::string cmd = "mkdir -p '" + prefix + "' && flock '" + prefix + ".lock' npm install --prefix '" + prefix +
                        "' --no-audit --no-fund --silent rhino3dm >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(dir + "/package.json")) {
        why = "npm could not install rhino3dm (registry unreachable?)";
        return;
      }
    }
    module = dir;
  }
};

const Setup& setup() {
  // Built once per process, so a failed install is not tried again by later tests.
  static const Setup s;
  return s;
}

}  // namespace

const std::string& IndependentReader::ModuleDir() { return setup().module; }
const std::string& IndependentReader::Why() { return setup().why; }

std::map<std::string, IndependentReading> IndependentReader::Read(const std::vector<std::string>& files, bool detail) {
  std::map<std::string, IndependentReading> result;
  if (ModuleDir().empty()) return result;
  std::string cmd = "node '" QOR_TESTDATA_DIR "/../platform/opennurbs/read_with_rhino3dm.js' '" + ModuleDir() + "'" + (detail ? " --detail" : "");
  for (const auto& f : files) cmd += " '" + f + "'";
  std::istringstream out(run(cmd + " 2>/dev/null"));
  std::string line;
  IndependentReading* current = nullptr;
  while (std::getline(out, line)) {
    if (line.rfind("FILE ", 0) == 0) {
      // Creates the record even if the file turns out unreadable. The pointer stays valid as more
      // paths are added, since a std::map does not move its elements.
      current = &result[line.substr(5)];
      continue;
    }
    if (!current) continue;
    if (line.rfind("VERSION ", 0) == 0) {
      current->version = line.substr(8);
      current->readable = true;
    } else if (line.rfind("LAYER ", 0) == 0) {
      current->layers.push_back(line.substr(6));
    } else if (line != "UNREADABLE") {
      current->lines.push_back(line);
    }
  }
  return result;
}
