// links: qor_platform_opennurbs
// Reading the largest corpus 3DM files, and those with the most B-reps,
// from memory, in MB/s, next to the independent reader (npm rhino3dm under
// node) opening the same bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs.h"

namespace {

const std::filesystem::path kSource = QOR_SOURCE_DIR;
const std::filesystem::path kCorpus = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "3dm";
const char* const kFiles[] = {"V5/v5_teacup.3dm",  "V5/v5_dril.3dm",   "V4/v4_TreeFrog.3dm",
                              "V2/v2_Soccer.3dm",  "V3/v3_Patch.3dm",  "V3/v3_Lightbulb.3dm",
                              "V5/v5_teapot.3dm",  "V4/v4_example_file.3dm", "V5/v5_example_file.3dm",
                              "V2/v2_Patch.3dm",   "V2/v2_Camera.3dm"};

std::vector<unsigned char> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string buildDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().parent_path().string();
}

// Seconds per read of each file by the independent reader, or empty when
// node or the package is not there (the tests install it into <build>/npm).
std::map<std::string, double> independentTimes() {
  std::map<std::string, double> times;
  const std::string module = buildDir() + "/npm/node_modules/rhino3dm";
  if (!std::filesystem::exists(module + "/package.json")) return times;
  std::string cmd = "node '" + (kSource / "bench/opennurbs_time_rhino3dm.js").string() + "' '" + module + "' 5";
  for (const char* f : kFiles) cmd += " '" + (kCorpus / f).string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>/dev/null").c_str(), "r"), pclose);
  if (!pipe) return times;
  std::array<char, 4096> line;
  while (fgets(line.data(), line.size(), pipe.get())) {
    std::istringstream in(line.data());
    std::string path;
    double seconds = 0;
    if (in >> path >> seconds) times[std::filesystem::path(path).lexically_relative(kCorpus).string()] = seconds;
  }
  return times;
}

void BM_ReadModel(benchmark::State& state, const char* file) {
  const auto bytes = load(kCorpus / file);
  if (bytes.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  size_t objects = 0, breps = 0;
  for (auto _ : state) {
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    ONX_Model model;
    if (!model.Read(in)) state.SkipWithError("read failed");
    objects = model.m_object_table.size();
    breps = 0;
    for (const auto& mo : model.m_object_table) breps += ON_Brep::Cast(mo.m_object.get()) ? 1 : 0;
    benchmark::DoNotOptimize(objects);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["breps"] = static_cast<double>(breps);
  state.counters["breps/s"] = benchmark::Counter(static_cast<double>(breps), benchmark::Counter::kIsIterationInvariantRate);
  static const std::map<std::string, double> independent = independentTimes();
  auto it = independent.find(file);
  if (it != independent.end() && it->second > 0) {
    state.counters["rhino3dm_MB/s"] = bytes.size() / it->second / 1e6;
    state.counters["rhino3dm_s"] = it->second;
  }
}

void BM_WriteModel(benchmark::State& state, const char* file) {
  const auto bytes = load(kCorpus / file);
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  ONX_Model model;
  if (bytes.empty() || !model.Read(in)) {
    state.SkipWithError("corpus file missing");
    return;
  }
  size_t written = 0;
  for (auto _ : state) {
    ON_WriteMemoryArchive out;
    model.Write(out, model.m_3dm_file_version);
    written = out.Bytes().size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadModel, teacup_v5, kFiles[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, dril_v5, kFiles[1])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, treefrog_v4, kFiles[2])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, soccer_v2, kFiles[3])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, patch_v3_breps, kFiles[4])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, lightbulb_v3_breps, kFiles[5])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, teapot_v5_breps, kFiles[6])->Unit(benchmark::kMillisecond);
// Files with every kind of annotation among their objects.
BENCHMARK_CAPTURE(BM_ReadModel, example_v4, kFiles[7])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, example_v5, kFiles[8])->Unit(benchmark::kMillisecond);
// Version 2 files of trimmed surfaces and B-reps in that version's layout.
BENCHMARK_CAPTURE(BM_ReadModel, patch_v2_breps, kFiles[9])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadModel, camera_v2_breps, kFiles[10])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteModel, teacup_v5, kFiles[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteModel, soccer_v2, kFiles[3])->Unit(benchmark::kMillisecond);
