// The shared corpus of real form files, for the tests that run it: where it is, its files, and
// what a test does without it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing {

inline std::filesystem::path CorpusRoot() {
  return std::filesystem::path(CORVANE_CORPUS) / "forms";
}

// In CI the corpus must be there: a missing corpus fails instead of skipping, unless the CI
// script found none beside the checkout and said so (CORVANE_CORPUS_OPTIONAL).
inline bool CorpusRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true" &&
         std::getenv("CORVANE_CORPUS_OPTIONAL") == nullptr;
}

// The corpus's PureBasic sources (".pb", ".pbi", ".pbf", ...), sorted; none without the corpus.
inline std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = CorpusRoot();
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && ext.size() >= 3 && ext.substr(0, 3) == ".pb") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace corvane::testing

// Ends the test when `files` is empty: a failure where the corpus is required, else a skip.
#define SKIP_OR_FAIL_WITHOUT_CORPUS(files)                                           \
  if ((files).empty()) {                                                             \
    if (::corvane::testing::CorpusRequired())                                        \
      FAIL() << "no corpus at " << ::corvane::testing::CorpusRoot() << " (CI=true)"; \
    GTEST_SKIP() << "no corpus at " << ::corvane::testing::CorpusRoot();             \
  }
