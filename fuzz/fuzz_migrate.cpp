// Migrates arbitrary form code: the input's first part as a common file, the second as a user
// file. A migration that succeeds leaves nothing to migrate for a second one.
#include "fuzz/fuzz_util.h"
#include "migrate/migrate_pbany.h"
#include "platform/text/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const std::vector<std::string_view> parts = fuzz::SplitParts(fuzz::AsBytes(data, size), 2);
  std::vector<MigrationSource> files = {
      {U"Form.pbf", ToTexts(DecodeLines(parts[0], Unmarked::kLatin1)), true},
      {U"Main.pb", ToTexts(DecodeLines(parts[1], Unmarked::kLatin1)), false},
  };
  const Migration first = MigratePbAny(files);
  FUZZ_CHECK(first.lines.size() == files.size() && first.changed.size() == files.size());
  if (!first.error.empty() || first.objects.empty()) return 0;
  for (size_t i = 0; i < files.size(); ++i) files[i].lines = first.lines[i];
  const Migration second = MigratePbAny(files);
  FUZZ_CHECK(second.error.empty() && second.objects.empty());
  return 0;
}
