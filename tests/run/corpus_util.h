// The real form files the corpus tests run: a few kept with the tests (tests/fixtures/real_forms,
// each beside its licence and a SOURCES.tsv saying where it was published), and the shared corpus
// beside the checkout when it is there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_util.h"

namespace corvane::testing {

inline std::filesystem::path CorpusRoot() {
  return std::filesystem::path(CORVANE_CORPUS) / "forms";
}

// One folder per published project: its files as published, its licence, and SOURCES.tsv.
inline std::filesystem::path BundledFormsRoot() {
  return std::filesystem::path(CORVANE_FIXTURES) / "real_forms";
}

inline bool SharedCorpusPresent() { return std::filesystem::exists(CorpusRoot()); }

// A bundled form lies in a project's folder of BundledFormsRoot().
inline bool IsBundledForm(const std::filesystem::path& file) {
  return file.parent_path().parent_path().lexically_normal() ==
         BundledFormsRoot().lexically_normal();
}

// In CI the shared corpus must be there: the corpus tests fail without it, unless the CI script
// found none beside the checkout and said so (CORVANE_CORPUS_OPTIONAL).
inline bool CorpusRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true" &&
         std::getenv("CORVANE_CORPUS_OPTIONAL") == nullptr;
}

// The PureBasic sources (".pb", ".pbi", ".pbf", ...) directly in `dir`, sorted.
inline std::vector<std::filesystem::path> PureBasicFilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && ext.size() >= 3 && ext.substr(0, 3) == ".pb") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The bundled forms, then the shared corpus's; a shared file with the same bytes as a bundled one
// runs once, as the bundled one.
inline std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  std::set<std::string> bundled;
  if (std::filesystem::exists(BundledFormsRoot())) {
    std::vector<std::filesystem::path> projects;
    for (const auto& entry : std::filesystem::directory_iterator(BundledFormsRoot())) {
      if (entry.is_directory()) projects.push_back(entry.path());
    }
    std::sort(projects.begin(), projects.end());
    for (const auto& project : projects) {
      for (const auto& file : PureBasicFilesIn(project)) {
        files.push_back(file);
        bundled.insert(ReadBytes(file.string()));
      }
    }
  }
  for (const auto& file : PureBasicFilesIn(CorpusRoot())) {
    if (bundled.count(ReadBytes(file.string())) == 0) files.push_back(file);
  }
  return files;
}

}  // namespace corvane::testing

// Fails the test where the shared corpus is required but missing, or where `files` holds none of
// the bundled forms: they are always there, so a test that finds none has nothing to run in a
// fresh clone.
#define FAIL_WITHOUT_CORPUS(files)                                                          \
  do {                                                                                      \
    if (::corvane::testing::CorpusRequired() && !::corvane::testing::SharedCorpusPresent()) \
      FAIL() << "no corpus at " << ::corvane::testing::CorpusRoot() << " (CI=true)";        \
    if (std::none_of((files).begin(), (files).end(), ::corvane::testing::IsBundledForm))    \
      FAIL() << "no bundled real form for this test in "                                    \
             << ::corvane::testing::BundledFormsRoot();                                     \
  } while (false)
