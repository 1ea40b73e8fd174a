#include "collect/inline_images.h"

#include <algorithm>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "platform/fs/path.h"

namespace corvane {
namespace {

constexpr TextView kCatchImageKey = U"CATCHIMAGE(";

bool IsSeparator(char32_t c) { return c == U'/' || c == U'\\'; }

bool IsAbsoluteName(TextView file) {
  return (!file.empty() && IsSeparator(file[0])) || (file.size() >= 2 && file[1] == U':');
}

// Where the code of a CatchImage line reads: its first argument and the labels (?Label) of the
// line, upper case. False when the line holds no CatchImage call outside a comment. When the call
// stands in a statement of a block keyword (`If CatchImage(#Img, ?Pic)`), `alone` gets the call
// without it, as the block's end is not carried along; else it is emptied.
bool ReadCatch(const Text& line, Text& name, std::vector<Text>& labels, Text& alone) {
  const size_t at = FindNoCase(line, kCatchImageKey, 1);
  const size_t code_end = pb::CodeEnd(line);
  alone.clear();
  if (at == 0 || at - 1 >= code_end) return false;
  const size_t open = at - 1 + kCatchImageKey.size() - 1;
  const size_t close = pb::ClosingParen(line, open, code_end);
  alone = CallOfBlockStatement(line, at - 1);
  const std::vector<size_t> items = pb::ListItems(line, open + 1, close);
  const size_t first_end = items.size() > 1 ? items[1] - 1 : close;
  name = Trim(TextView(line).substr(open + 1, first_end - open - 1), U" \t");
  labels.clear();
  pb::ForEachWord(line, 0, code_end, [&](size_t b, size_t e) {
    if (b > 0 && line[b - 1] == U'?') labels.push_back(UpperCase(TextView(line).substr(b, e - b)));
  });
  return true;
}

// Whether the statement `span` of `line` is a label ("Name:"); its name in upper case.
bool IsLabel(TextView line, pb::Span span, Text& name) {
  if (span.end >= line.size() || line[span.end] != U':') return false;
  const size_t at = pb::SkipBlanks(line, span.begin, span.end);
  if (!pb::StartsIdentifier(line, at, span.end)) return false;
  const size_t end = pb::WordEnd(line, at, span.end);
  if (pb::SkipBlanks(line, end, span.end) != span.end) return false;
  name = UpperCase(line.substr(at, end - at));
  return true;
}

// The file name of an IncludeBinary statement that names one plain string: the 0-based indices
// of its first character and of its closing quote. False for any other statement.
bool IncludeBinaryName(TextView line, pb::Span span, bool& plain, size_t& begin, size_t& end) {
  size_t word_end = 0;
  if (pb::FirstWord(line, span, &word_end) != U"INCLUDEBINARY") return false;
  const size_t quote = pb::SkipBlanks(line, word_end, span.end);
  plain = false;
  if (quote >= span.end || line[quote] != U'"') return true;
  const size_t after = pb::SkipString(line, quote);
  if (after > span.end || pb::SkipBlanks(line, after, span.end) != span.end) return true;
  plain = true;
  begin = quote + 1;
  end = after - 1;
  return true;
}

// The image the form loads from disk under the constant `name`, or nullptr.
ImageRecord* LoadedBefore(SourceModel& model, const Text& name) {
  const Text upper = UpperCase(Trim(name));
  for (ImageRecord& image : model.ListImage) {
    if (UpperCase(Trim(image.Name)) == upper) return &image;
  }
  return nullptr;
}

// The image the form already catches under the constant `name`, or nullptr.
ImageRecord* CaughtBefore(SourceModel& model, const Text& name) {
  const Text upper = UpperCase(name);
  for (ImageRecord& image : model.ListImage) {
    if (!image.Line.empty() && UpperCase(image.Name) == upper) return &image;
  }
  return nullptr;
}

}  // namespace

Text CallOfBlockStatement(const Text& line, size_t at) {
  const size_t code_end = pb::CodeEnd(line);
  const size_t open = line.find(U'(', at);
  if (open == Text::npos || open >= code_end) return {};
  const size_t close = pb::ClosingParen(line, open, code_end);
  if (close >= code_end) return {};
  for (const pb::Span& span : pb::Statements(line)) {
    if (at < span.begin || at >= span.end) continue;
    if (pb::ReadStatement(line, span).keyword == nullptr) return {};
    return line.substr(at, close - at + 1);
  }
  return {};
}

Text CallAloneNote(const Text& written, const Text& path, const Text& call, TextView object,
                   TextView done) {
  return U" -> Note: " + Trim(written, U" \t") + U" of " + path +
         U" is carried into CommonFile.pb as " + call +
         U": the block it opens is not carried along, so the " + Text(object) + U" is " +
         Text(done) + U" whatever the call returns";
}

bool IsUnnamedObject(TextView name) {
  const TextView trimmed = TrimView(TrimView(name), U"\t");
  if (UpperCase(trimmed) == U"#PB_ANY") return true;
  if (trimmed.empty()) return false;
  for (char32_t c : trimmed) {
    if (c < U'0' || c > U'9') return false;
  }
  return true;
}

Text RelativeIncludeName(TextView file, const std::string& from_dir, const std::string& to_dir) {
  if (from_dir == to_dir || IsAbsoluteName(file)) return Text(file);
  const bool backslashes = file.find(U'\\') != TextView::npos && file.find(U'/') == TextView::npos;
  // A name written on Windows reads the same here: "\" separates.
  const auto slashed = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  std::string name =
      RelativePath(LexicalPath(slashed(from_dir + ToUtf8(file))), LexicalPath(slashed(to_dir)));
  if (backslashes) std::replace(name.begin(), name.end(), '/', '\\');
  return FromUtf8(name);
}

InlineImages::InlineImages(const Text& path, const std::string& project_dir)
    : path_(path), common_dir_(DirectoryPart(ToUtf8(path))), project_dir_(project_dir) {}

bool InlineImages::ReadOutside(const Text& line) {
  if (in_section_) {
    ReadSectionLine(line);
    return true;
  }
  const std::vector<pb::Span> statements = pb::Statements(line);
  if (pb::ReadStatement(line, statements.front()).Opens(pb::Block::kDataSection)) {
    in_section_ = true;
    sections_.emplace_back();
    Wrap(sections_.back().before, sections_.back().after);
    ReadSectionLine(line);
    return true;
  }
  Catch caught;
  Text alone;
  if (!ReadCatch(line, caught.name, caught.labels, alone)) {
    FollowCompilerBlocks(line);
    return false;
  }
  if (alone.empty()) {
    caught.line = line;
  } else {
    caught.line = std::move(alone);
    caught.written = line;
  }
  Wrap(caught.before, caught.after);
  outside_.push_back(std::move(caught));
  return true;
}

void InlineImages::FollowCompilerBlocks(const Text& line) {
  // Most lines hold no compiler block keyword; the search is cheaper than reading the line.
  if (FindNoCase(line, U"COMPILER", 1) == 0) return;
  for (const pb::Span& span : pb::Statements(line)) {
    const pb::Statement statement = pb::ReadStatement(line, span);
    if (statement.keyword == nullptr) continue;
    const pb::Block block = statement.keyword->block;
    if (block != pb::Block::kCompilerIf && block != pb::Block::kCompilerSelect) continue;
    switch (statement.keyword->role) {
      case pb::Role::kOpen:
        compiler_.push_back({Text(statement.code), Text(), block == pb::Block::kCompilerSelect});
        break;
      case pb::Role::kMiddle:
        if (!compiler_.empty()) compiler_.back().branch = Text(statement.code);
        break;
      case pb::Role::kClose:
        if (!compiler_.empty()) compiler_.pop_back();
        break;
      case pb::Role::kProcedureReturn:
        break;
    }
  }
}

void InlineImages::Wrap(TextList& before, TextList& after) const {
  for (const CompilerLevel& level : compiler_) {
    before.emplace_back(level.opener);
    if (!level.branch.empty()) before.emplace_back(level.branch);
  }
  for (size_t i = compiler_.size(); i > 0; --i) {
    after.emplace_back(compiler_[i - 1].select ? U"CompilerEndSelect" : U"CompilerEndIf");
  }
}

void InlineImages::ReadInside(const Text& line) {
  // Most lines catch nothing; the search is cheaper than reading the line.
  if (FindNoCase(line, kCatchImageKey, 1) == 0) return;
  Catch caught;
  Text alone;
  if (!ReadCatch(line, caught.name, caught.labels, alone)) return;
  caught.line = line;
  inside_.push_back(std::move(caught));
}

void InlineImages::ReadSectionLine(const Text& line) {
  Section& section = sections_.back();
  section.lines.push_back(line);
  for (const pb::Span& span : pb::Statements(line)) {
    Text label;
    bool plain = false;
    size_t begin = 0, end = 0;
    if (IsLabel(line, span, label)) {
      section.labels.push_back(std::move(label));
      section.files.emplace_back();
    } else if (IncludeBinaryName(line, span, plain, begin, end)) {
      if (!plain) continue;
      const Text file =
          RelativeIncludeName(TextView(line).substr(begin, end - begin), common_dir_, project_dir_);
      for (size_t i = section.files.size(); i > 0 && section.files[i - 1].empty(); --i) {
        section.files[i - 1] = file;
      }
    } else if (pb::ReadStatement(line, span).Closes(pb::Block::kDataSection)) {
      in_section_ = false;
    }
  }
}

bool InlineImages::FindLabel(const Text& label, size_t& section, size_t& index) const {
  for (section = 0; section < sections_.size(); ++section) {
    const std::vector<Text>& labels = sections_[section].labels;
    for (index = 0; index < labels.size(); ++index) {
      if (labels[index] == label) return true;
    }
  }
  return false;
}

void InlineImages::Note(RunLog& log, const Text& line, TextView why) const {
  log.WriteLog(U" -> Note: " + Trim(line, U" \t") + U" of " + path_ +
               U" is not carried into CommonFile.pb: " + Text(why) +
               U"; the image is not loaded by the generated program");
}

Text InlineImages::ResolvedIncludeLine(const Text& line, RunLog& log) const {
  Text out = line;
  const std::vector<pb::Span> statements = pb::Statements(line);
  // From the right, so the positions of the names to the left stay valid.
  for (size_t k = statements.size(); k > 0; --k) {
    bool plain = false;
    size_t begin = 0, end = 0;
    if (!IncludeBinaryName(line, statements[k - 1], plain, begin, end)) continue;
    if (!plain) {
      if (common_dir_ != project_dir_) {
        log.WriteLog(U" -> Note: " + Trim(line, U" \t") + U" of " + path_ +
                     U" names its file by an expression, carried as written: it may not resolve "
                     U"from the directory of CommonFile.pb");
      }
      continue;
    }
    const TextView name = TextView(line).substr(begin, end - begin);
    out.replace(begin, end - begin, RelativeIncludeName(name, common_dir_, project_dir_));
  }
  return out;
}

void InlineImages::Finish(SourceModel& model, RunLog& log) {
  std::vector<bool> needed(sections_.size(), false);
  // Whether every label of `caught` is found; marks their sections. `file` gets the file of the
  // first label.
  auto place = [&](const Catch& caught, Text& file, bool copied) {
    if (caught.labels.empty()) {
      Note(log, caught.line, U"its data is read from no label (?Label)");
      return false;
    }
    for (size_t i = 0; i < caught.labels.size(); ++i) {
      size_t section = 0, index = 0;
      if (FindLabel(caught.labels[i], section, index)) {
        needed[section] = true;
        if (i == 0) file = sections_[section].files[index];
        continue;
      }
      if (copied) {
        log.WriteLog(U" -> Note: " + Trim(caught.line, U" \t") + U" of " + path_ +
                     U" reads a label that no DataSection of that file defines, so CommonFile.pb "
                     U"does not define it either");
      } else {
        Note(log, caught.line, U"no DataSection of that file holds its data");
      }
      return false;
    }
    return true;
  };
  for (const Catch& caught : outside_) {
    Text file;
    if (!place(caught, file, false)) continue;
    if (!caught.written.empty()) {
      log.WriteLog(CallAloneNote(caught.written, path_, caught.line, U"image", U"caught"));
    }
    if (IsUnnamedObject(caught.name)) {
      model.ListUnnamedImage.push_back(
          {std::move(file), caught.line, Text(), caught.before, caught.after});
    } else if (ImageRecord* same = CaughtBefore(model, caught.name)) {
      // The same image caught in another branch (CompilerIf ... CompilerElse): its lines follow
      // the first catch's, and its constant is enumerated once.
      TextList& after = same->After;
      after.insert(after.end(), caught.before.begin(), caught.before.end());
      after.emplace_back(caught.line);
      after.insert(after.end(), caught.after.begin(), caught.after.end());
    } else if (ImageRecord* loaded = LoadedBefore(model, caught.name)) {
      // The form loads the constant from disk too: the catch follows that load, and the constant
      // is enumerated once.
      loaded->Reloads.push_back(
          {caught.name, std::move(file), caught.line, caught.before, caught.after});
    } else {
      model.ListImage.push_back(
          {caught.name, std::move(file), caught.line, caught.before, caught.after});
    }
  }
  for (const Catch& caught : inside_) {
    Text file;
    if (!caught.labels.empty()) place(caught, file, true);
  }
  for (size_t s = 0; s < sections_.size(); ++s) {
    if (!needed[s]) continue;
    const Section& section = sections_[s];
    model.LinesImageData.insert(model.LinesImageData.end(), section.before.begin(),
                                section.before.end());
    for (const Text& line : section.lines) {
      model.LinesImageData.emplace_back(ResolvedIncludeLine(line, log));
    }
    model.LinesImageData.insert(model.LinesImageData.end(), section.after.begin(),
                                section.after.end());
  }
}

void EmbedUnnamedImages(SourceModel& model, RunLog& log) {
  constexpr TextView kLoadImageKey = U"LOADIMAGE(";
  // An image with a constant whose loading line is kept as written (its file is no plain string,
  // or the load stands inside another call) is loaded the way the line says.
  const auto note_kept = [&](const ImageRecord& image) {
    const size_t at = FindNoCase(image.Line, kLoadImageKey, 1);
    if (at == 0 || at - 1 >= pb::CodeEnd(image.Line)) return;
    log.WriteLog(U" -> Note: " + Trim(image.Line, U" \t") +
                 U" stays a load from disk although Image_Include is on: the line is kept as "
                 U"written, so the program needs that file at run time");
  };
  for (const ImageRecord& image : model.ListImage) {
    note_kept(image);
    for (const ImageRecord& again : image.Reloads) note_kept(again);
  }
  int64_t counter = 0;
  for (UnnamedImage& image : model.ListUnnamedImage) {
    const Text& line = image.Line;
    const size_t at = FindNoCase(line, kLoadImageKey, 1);
    // The form's own CatchImage lines are caught already.
    if (at == 0 || at - 1 >= pb::CodeEnd(line)) continue;
    const size_t open = at - 1 + kLoadImageKey.size() - 1;
    const pb::CallArguments call = pb::ReadCallArguments(line, open);
    TextView file;
    size_t end = 0;
    bool plain = call.close != Text::npos && call.commas.size() == 1;
    if (plain) {
      const size_t quote = pb::SkipBlanks(line, call.commas[0] + 1, call.close);
      plain = pb::PlainString(line, quote, file, end) &&
              pb::SkipBlanks(line, end, call.close) == call.close;
    }
    if (!plain) {
      log.WriteLog(U" -> Note: " + Trim(line, U" \t") +
                   U" stays a load from disk although Image_Include is on: only a LoadImage call "
                   U"with its file name in quotes and no flags is embedded, so the program needs "
                   U"that file at run time");
      continue;
    }
    Text label = U"MyImageAny_" + Decimal(counter++);
    const Text first = Trim(TextView(line).substr(open + 1, call.commas[0] - open - 1), U" \t");
    image.File = Text(file);
    image.Line = line.substr(0, at - 1) + U"CatchImage(" + first + U", ?" + label + U")" +
                 line.substr(call.close + 1);
    image.Label = std::move(label);
  }
}

}  // namespace corvane
