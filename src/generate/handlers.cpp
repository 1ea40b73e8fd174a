#include "generate/handlers.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "analysis/flat_index.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"

namespace corvane {
namespace {

constexpr TextView kProcedureKeyword = U"Procedure ";
constexpr TextView kProcedureWord = U"Procedure";
constexpr TextView kEndProcedure = U"EndProcedure";
constexpr TextView kEmptyBodyLine = U"  ";
constexpr TextView kExitApplicationLine = U"  ExitApplication = 1";
constexpr TextView kTextGadgetFunction = U"TEXTGADGET";
// A frame is "Frame3DGadget" in older language versions and "FrameGadget" today.
constexpr TextView kFrame3DGadgetFunction = U"FRAME3DGADGET";
constexpr TextView kFrameGadgetFunction = U"FRAMEGADGET";
constexpr TextView kEventMenuTitle = U"; Corvane Event Menu";
constexpr TextView kEventWindowTitle = U"; Corvane Event Window";
constexpr TextView kNoParameters = U"()";

// A set of head lines, held as lines (one byte per character) in the order they were found and
// indexed by their hashes: a project with a million handlers has a million heads.
class HeadSet {
 public:
  bool Contains(TextView head) const { return Find(FlatIndex::HashOf(head), head); }

  // Adds `head` unless it is there.
  void Insert(TextView head) {
    const uint32_t hash = FlatIndex::HashOf(head);
    if (Find(hash, head)) return;
    index_.Add(hash, heads_.size());
    heads_.emplace_back(head);
  }

 private:
  bool Find(uint32_t hash, TextView head) const {
    return index_.Find(hash, [&](size_t at) { return heads_[at] == head; }) != FlatIndex::kNone;
  }

  LineList heads_;
  FlatIndex index_;
};

// A handler line list together with the head lines its lines contain. Every head line begins with
// "Procedure " and, for names without ")", ends at its first ")"; a line contains such a head
// line exactly when one of the line's occurrences of "Procedure " starts it, i.e. when the text
// from that occurrence up to and including the next ")" equals it. Those texts are indexed. A head
// with a return type or calling convention ("Procedure.i ", "ProcedureC ") defines the procedure
// just as well, so it is indexed as the plain head it stands for.
class HandlerList {
 public:
  explicit HandlerList(TextList& lines) : lines_(lines) {}

  TextList& lines() { return lines_; }

  // True when some line contains `head` as an exact substring.
  bool ContainsHead(const Text& head) {
    if (head.find(U')') + 1 != head.size()) return ScanForHead(head);
    IndexNewLines();
    return heads_.Contains(head);
  }

  // The file header, written only into an empty list.
  void AddHeaderIfEmpty(TextView title) {
    if (!lines_.empty()) return;
    lines_.emplace_back(U";-TOP");
    lines_.emplace_back();
    lines_.emplace_back(title);
    AddSeparatorBlock(lines_);
  }

 private:
  // Indexes the lines appended since the last call, so the index follows the list as it grows.
  void IndexNewLines() {
    for (; indexed_ < lines_.size(); ++indexed_) {
      const Line& line = lines_[indexed_];
      // Most lines hold no head line, which the stored line tells without a copy; a line holding
      // one holds "Procedure" in any letter case.
      if (!LineHasNoCase(line, kProcedureWord)) continue;
      line.CopyTo(buffer_);
      IndexLine(buffer_);
    }
  }

  void IndexLine(const Text& line) {
    for (size_t at = line.find(kProcedureWord); at != Text::npos;
         at = line.find(kProcedureWord, at + 1)) {
      const size_t name = HeadNameAt(line, at);
      if (name == Text::npos) continue;
      const size_t close = line.find(U')', name);
      if (close == Text::npos) return;  // no head line can start here or further on
      if (name == at + kProcedureKeyword.size()) {
        heads_.Insert(TextView(line).substr(at, close - at + 1));
      } else {
        heads_.Insert(Text(kProcedureKeyword) + line.substr(name, close - name + 1));
      }
    }
  }

  // Where the name of a head starting at `at` begins: after "Procedure " exactly as the generated
  // heads write it, or after a head the reader takes for a procedure's with a return type or a
  // calling convention ("Procedure.i ", "ProcedureC "). npos for anything else (ProcedureReturn,
  // EndProcedure).
  static size_t HeadNameAt(const Text& line, size_t at) {
    if (line.compare(at, kProcedureKeyword.size(), kProcedureKeyword) == 0) {
      return at + kProcedureKeyword.size();
    }
    if (at > 0 && IsWordChar(line[at - 1])) return Text::npos;
    const size_t word_end = pb::WordEnd(line, at, line.size());
    if (pb::HeadKindOf(TextView(line).substr(at, word_end - at)) != pb::HeadKind::kProcedure) {
      return Text::npos;
    }
    const pb::Span name = pb::HeadNameAt(line, word_end, line.size());
    return name.end > name.begin ? name.begin : Text::npos;
  }

  // A name holding ")" cannot be looked up by its first ")"; such heads are searched plainly.
  bool ScanForHead(const Text& head) const {
    Text line;
    for (const Line& stored : lines_) {
      stored.CopyTo(line);
      if (line.find(head) != Text::npos) return true;
    }
    return false;
  }

  TextList& lines_;
  HeadSet heads_;
  size_t indexed_ = 0;
  Text buffer_;  // the line being indexed, its buffer kept from line to line
};

Text HeadLine(TextView prefix, TextView name, TextView parameters) {
  Text head(kProcedureKeyword);
  head += prefix;
  head += name;
  head += parameters;
  return head;
}

// Appends head, the given body line, "EndProcedure" and a separator block unless head is present.
void AddSimpleHandler(HandlerList& list, const Text& head, TextView body_line) {
  if (list.ContainsHead(head)) return;
  TextList& lines = list.lines();
  lines.emplace_back(head);
  lines.emplace_back(body_line);
  lines.emplace_back(kEndProcedure);
  AddSeparatorBlock(lines);
}

}  // namespace

bool HasGadgetHandler(const GadgetRecord& gadget) {
  return gadget.Function != kTextGadgetFunction && gadget.Function != kFrame3DGadgetFunction &&
         gadget.Function != kFrameGadgetFunction;
}

void AddMacMenuHandlers(SourceModel& model) {
  HandlerList list(model.LinesEventMenu);
  list.AddHeaderIfEmpty(kEventMenuTitle);
  AddSimpleHandler(list, HeadLine(kEventMenuPrefix, U"MacAbout", kNoParameters), kEmptyBodyLine);
  AddSimpleHandler(list, HeadLine(kEventMenuPrefix, U"MacPreferences", kNoParameters),
                   kEmptyBodyLine);
  AddSimpleHandler(list, HeadLine(kEventMenuPrefix, U"MacQuit", kNoParameters),
                   kExitApplicationLine);
}

void AddMenuHandlers(SourceModel& model) {
  HandlerList list(model.LinesEventMenu);
  list.AddHeaderIfEmpty(kEventMenuTitle);
  for (const Text& name : model.ListMenuItemID) {
    AddSimpleHandler(list, HeadLine(kEventMenuPrefix, name, kNoParameters), kEmptyBodyLine);
  }
}

void AddSizeHandlers(SourceModel& model) {
  HandlerList list(model.LinesEventWindow);
  list.AddHeaderIfEmpty(kEventWindowTitle);
  for (const Text& name : model.ListWindowID) {
    AddSimpleHandler(list, HeadLine(kEventSizePrefix, name, kNoParameters), kEmptyBodyLine);
  }
}

void AddExitHandlers(SourceModel& model) {
  HandlerList list(model.LinesEventWindow);
  list.AddHeaderIfEmpty(kEventWindowTitle);
  const NameList& windows = model.ListWindowID;
  for (size_t i = 0; i < windows.size(); ++i) {
    // The first window is the main window even when its procedure already exists.
    Text body = i == 0 ? Text(kExitApplicationLine) : U"  CloseWindow(#" + windows[i] + U")";
    AddSimpleHandler(list, HeadLine(kEventExitPrefix, windows[i], kNoParameters), body);
  }
}

void AddGadgetHandlers(SourceModel& model) {
  HandlerList list(model.LinesEventGadget);
  list.AddHeaderIfEmpty(U"; Corvane Event Gadget");
  for (const GadgetRecord& gadget : model.ListGadgetID) {
    if (!HasGadgetHandler(gadget)) continue;
    Text head = HeadLine(kEventGadgetPrefix, gadget.Name, kGadgetParameters);
    if (list.ContainsHead(head)) continue;
    TextList& lines = list.lines();
    lines.emplace_back(std::move(head));
    AddGadgetHandlerBody(lines, gadget.Function);
    AddSeparatorBlock(lines);
  }
}

void AddGadgetHandlerBody(TextList& lines, TextView /*gadget_function*/) {
  lines.emplace_back(kEmptyBodyLine);
  lines.emplace_back(U"  Select EventType");
  lines.emplace_back(U"    Case #PB_EventType_LeftClick");
  lines.emplace_back(U"      ");
  lines.emplace_back(U"  EndSelect");
  lines.emplace_back(kEmptyBodyLine);
  lines.emplace_back(kEndProcedure);
}

void PutBackCommentBlocks(SourceModel& model) {
  const std::pair<TextList*, TextList*> files[] = {
      {&model.LinesEventMenu, &model.TailEventMenu},
      {&model.LinesEventGadget, &model.TailEventGadget},
      {&model.LinesEventWindow, &model.TailEventWindow},
  };
  for (const auto& [lines, tail] : files) {
    lines->insert(lines->end(), std::make_move_iterator(tail->begin()),
                  std::make_move_iterator(tail->end()));
    tail->clear();
  }
}

}  // namespace corvane
