#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The shared 3DM test files: their folder, and the files of versions 2 to 5 (or of the folders given) in
// name order (none when the folder is missing, so that tests can skip).
inline const std::string kCorpus = std::string(QOR_SHARED_TESTDATA_DIR) + "/3dm";

inline std::vector<std::string> corpusFiles(std::vector<const char*> dirs = {"V2", "V3", "V4", "V5"}) {
  std::vector<std::string> files;
  for (const char* dir : dirs) {
    const std::filesystem::path p = std::filesystem::path(kCorpus) / dir;
    if (!std::filesystem::exists(p)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(p))
      if (entry.path().extension() == ".3dm") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}
