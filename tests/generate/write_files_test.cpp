/*
 * Tests WriteGeneratedFiles, which writes the model's line lists into a directory as .pb files
 * and, when the multilang switch is set, also LoadLanguage.pb and a Catalog of translations. The
 * fixture gives each list a short marker and picks UTF-8 with BOM. Write runs the writer into a
 * temporary directory, and the recording log's lines are compared with the per-file entries that
 * WriteLine builds. The tests cover the file order, the byte mark, the fallback from single-byte
 * text, empty lists, and a read-only target that is reported while the other files are still
 * written.
 */
#include "generate/write_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "analysis/error_text.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The UTF-8 byte order mark, expected at the start of every file written as UTF-8 with BOM.
constexpr char kBom[] = "\xEF\xBB\xBF";

class WriteGeneratedFilesTest : public ::testing::Test {
 protected:
  WriteGeneratedFilesTest() {
    // The trailing empty entry shows that every line, an empty one too, ends with "\n", so Main.pb
    // becomes "; Main\n\n".
    model_.LinesMain = {U"; Main", U""};
    model_.LinesCommonFile = {U"; Common"};
    model_.LinesEventMain = {U"; EventMain"};
    model_.LinesEventMenu = {U"; Menu"};
    model_.LinesEventGadget = {U"; Gadget"};
    model_.LinesEventWindow = {U"; Window"};
    model_.LinesLoadLanguage = {U"; Language"};
    model_.WriteFormat = WriteEncoding::kUtf8Bom;
  }
  void Write(bool multilang) {
    Switches switches;
    switches.SwitchMultilang = multilang ? 1 : 0;
    WriteGeneratedFiles(model_, switches, dir_.path(), log_);
  }
  // The log line the writer emits for each file, holding the full path joined by the temporary
  // directory's operator/.
  Text WriteLine(const std::string& name) { return U" -> Write File " + FromUtf8(dir_ / name); }

  TempDir dir_;
  SourceModel model_;
  RecordingLog log_;
};

TEST_F(WriteGeneratedFilesTest, WritesSixFilesInOrderWithoutMultilang) {
  // A Catalog left from before shows that, without multilang, the writer neither overwrites nor
  // removes it.
  WriteBytes(dir_ / "Catalog", "old catalog");
  Write(false);
  EXPECT_EQ(log_.lines,
            (std::vector<Text>{WriteLine("Main.pb"), WriteLine("CommonFile.pb"),
                               WriteLine("EventMain.pb"), WriteLine("EventMenu.pb"),
                               WriteLine("EventGadget.pb"), WriteLine("EventWindow.pb")}));
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), std::string(kBom) + "; Main\n\n");
  EXPECT_EQ(ReadBytes(dir_ / "EventWindow.pb"), std::string(kBom) + "; Window\n");
  EXPECT_FALSE(Exists(dir_ / "LoadLanguage.pb"));
  EXPECT_EQ(ReadBytes(dir_ / "Catalog"), "old catalog");  // neither written nor deleted
}

TEST_F(WriteGeneratedFilesTest, WritesLanguageFilesAndCatalogWithMultilang) {
  model_.MapLanguage.Set(U"Open", U"Open");
  model_.MapLanguage.Set(U"Close", U"Schließen");
  // A translation equal to its key is written with an empty second field ("Open";""). "save"
  // differs from "Save" only in case, so it is kept as written.
  model_.MapLanguage.Set(U"Save", U"save");  // differs in case: a translation
  Write(true);
  ASSERT_EQ(log_.lines.size(), 8u);
  EXPECT_EQ(log_.lines[6], WriteLine("LoadLanguage.pb"));
  EXPECT_EQ(log_.lines[7], WriteLine("Catalog"));
  EXPECT_EQ(ReadBytes(dir_ / "LoadLanguage.pb"), std::string(kBom) + "; Language\n");
  EXPECT_EQ(ReadBytes(dir_ / "Catalog"), std::string(kBom) +
                                             "Default;Language\n"
                                             "\"Open\";\"\"\n"
                                             "\"Close\";\"Schlie\xC3\x9F"
                                             "en\"\n"
                                             "\"Save\";\"save\"\n");
}

// The Catalog reader's rules: skip the header, split at ";", strip quotes from both ends of the
// first two fields, skip an empty key, an empty translation means the key itself.
TextMap ReadCatalog(const std::string& bytes) {
  TextMap map;
  const LineList lines = DecodeLines(bytes, Unmarked::kLatin1);
  // Starts at 1 to skip the "Default;Language" header.
  for (size_t i = 1; i < lines.size(); ++i) {
    const Text line = lines[i].text();
    const size_t semicolon = line.find(U';');
    const Text key = Trim(line.substr(0, semicolon), U"\"");
    Text value = semicolon == Text::npos ? Text() : line.substr(semicolon + 1);
    // Only the text up to a further semicolon counts. For example, "Open";"" gives the key Open
    // and an empty value, so Open maps to itself; this mirrors the writer's empty field for
    // identical pairs.
    value = Trim(value.substr(0, value.find(U';')), U"\"");
    if (!key.empty()) map.Set(key, value.empty() ? key : value);
  }
  return map;
}

TEST_F(WriteGeneratedFilesTest, CatalogReadsBackIntoTheSameMap) {
  model_.WriteFormat = WriteEncoding::kLatin1;
  model_.MapLanguage.Set(U"Open", U"Open");
  model_.MapLanguage.Set(U"Über", U"Over");
  model_.MapLanguage.Set(U"Quit", U"Beenden");
  Write(true);
  const std::string bytes = ReadBytes(dir_ / "Catalog");
  // 17 is the length of "Default;Language\n". With Latin-1 and only characters below 256 ("Über"),
  // no mark comes before the header.
  EXPECT_EQ(bytes.substr(0, 17), "Default;Language\n");  // single-byte text: no mark
  EXPECT_EQ(ReadCatalog(bytes).Entries(), model_.MapLanguage.Entries());
}

TEST_F(WriteGeneratedFilesTest, EmptyListsGiveOnlyTheMarkOrNothing) {
  model_.LinesMain.clear();
  model_.LinesCommonFile.clear();
  Write(true);
  // With UTF-8 BOM an empty list still gives a file holding only the mark. With Latin-1, as the
  // second half checks, it gives a file that exists but is empty.
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), kBom);
  EXPECT_EQ(ReadBytes(dir_ / "Catalog"), std::string(kBom) + "Default;Language\n");

  model_.WriteFormat = WriteEncoding::kLatin1;
  Write(true);
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), "");
  EXPECT_TRUE(Exists(dir_ / "CommonFile.pb"));
  EXPECT_EQ(ReadBytes(dir_ / "CommonFile.pb"), "");
  EXPECT_EQ(ReadBytes(dir_ / "Catalog"), "Default;Language\n");
}

// Single-byte text keeps characters below 256 as one byte each; a file holding a character above
// is written as UTF-8 with its mark instead of losing it, and the log says so.
TEST_F(WriteGeneratedFilesTest, SingleByteTextFallsBackToUtf8WhenACharacterDoesNotFit) {
  model_.WriteFormat = WriteEncoding::kLatin1;
  model_.LinesEventMenu = {U"; Menü"};
  // "€" is above 255, so this file falls back to UTF-8 with BOM and a note follows its Write line.
  // The menu file's "ü" fits in one byte, 0xFC.
  model_.LinesEventGadget = {U"Price$ = \"10 €\""};
  model_.MapLanguage.Set(U"Ω", U"Ω");
  Write(true);
  EXPECT_EQ(ReadBytes(dir_ / "EventMenu.pb"), "; Men\xFC\n");
  EXPECT_EQ(ReadBytes(dir_ / "EventGadget.pb"),
            std::string(kBom) + "Price$ = \"10 \xE2\x82\xAC\"\n");
  EXPECT_EQ(ReadBytes(dir_ / "Catalog"),
            std::string(kBom) + "Default;Language\n\"\xCE\xA9\";\"\"\n");
  const Text note = U" -> Note: characters beyond single-byte text, written as UTF-8 with BOM";
  EXPECT_EQ(log_.lines,
            (std::vector<Text>{WriteLine("Main.pb"), WriteLine("CommonFile.pb"),
                               WriteLine("EventMain.pb"), WriteLine("EventMenu.pb"),
                               WriteLine("EventGadget.pb"), note, WriteLine("EventWindow.pb"),
                               WriteLine("LoadLanguage.pb"), WriteLine("Catalog"), note}));
}

TEST_F(WriteGeneratedFilesTest, ReadOnlyFileIsReportedAndTheOthersAreStillWritten) {
  const std::string locked = dir_ / "EventMain.pb";
  WriteBytes(locked, "keep");
  // Mode 0444 makes the file read-only, so writing it fails. The third log line then holds "Error
  // File" with the system's error text, and the writer goes on with EventMenu.pb.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  Write(false);
  EXPECT_EQ(ReadBytes(locked), "keep");
  ASSERT_EQ(log_.lines.size(), 6u);
  EXPECT_EQ(log_.lines[2],
            U" -> Error File " + FromUtf8(locked) + U" / " + ErrorText(LastErrorCode()));
  EXPECT_EQ(log_.lines[3], WriteLine("EventMenu.pb"));
  EXPECT_EQ(ReadBytes(dir_ / "EventWindow.pb"), std::string(kBom) + "; Window\n");
}

}  // namespace
}  // namespace corvane
