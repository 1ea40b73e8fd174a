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

// A set of procedure names, held as lines (one byte per character) in the order they were found
// and indexed by their hashes: a project with a million handlers has a million of them.
class HeadSet {
 public:
  // Heads are mostly looked up in the order they were added (a second run adds the handlers in
  // the order of the file that holds them), so the head after the last one found is tried first:
  // it lies beside that one, while the index's slot lies anywhere in a table that outgrows the
  // caches on large projects. The index is made only when that guess first fails, so a run whose
  // lookups all follow the file never pays for it.
  bool Contains(TextView head) {
    if (next_ < heads_.size() && heads_[next_] == head) {
      ++next_;
      return true;
    }
    IndexNewHeads();
    const size_t at =
        index_.Find(FlatIndex::HashOf(head), [&](size_t at) { return heads_[at] == head; });
    if (at == FlatIndex::kNone) return false;
    next_ = at + 1;
    return true;
  }

  // Adds `head`; a head that is there already is kept once more in the list, which the lookups
  // above do not mind, but indexed once.
  void Insert(TextView head) { heads_.emplace_back(head); }

 private:
  void IndexNewHeads() {
    for (; indexed_ < heads_.size(); ++indexed_) {
      const Line& head = heads_[indexed_];
      head.CopyTo(buffer_);
      const uint32_t hash = FlatIndex::HashOf(buffer_);
      if (index_.Find(hash, [&](size_t at) { return heads_[at] == head; }) != FlatIndex::kNone) {
        continue;
      }
      index_.Add(hash, indexed_);
    }
  }

  LineList heads_;
  FlatIndex index_;
  size_t indexed_ = 0;  // the heads before this one are indexed
  size_t next_ = 0;     // the head after the last one found
  Text buffer_;         // the head being indexed, its buffer kept
};

// A handler line list together with the names of the procedures its lines define. A procedure of
// a handler's name defines the handler however its head is written: in any letter case (as
// PureBasic reads names), with a return type or calling convention ("Procedure.i ",
// "ProcedureC "), with typed or spaced parameters ("(EventType.i)", "( EventType )"); a second one
// would not compile. The names are indexed in capitals.
class HandlerList {
 public:
  explicit HandlerList(TextList& lines) : lines_(lines) {}

  TextList& lines() { return lines_; }

  // True when some line defines the procedure that `head` ("Procedure " + name + parameters)
  // names.
  bool ContainsHead(const Text& head) {
    if (head.find(U')') + 1 != head.size()) return ScanForHead(head);
    IndexNewLines();
    const size_t name = kProcedureKeyword.size();
    UpperCaseInto(TextView(head).substr(name, head.find(U'(') - name), upper_);
    return heads_.Contains(upper_);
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
    for (size_t found = FindNoCase(line, kProcedureWord, 1); found != 0;
         found = FindNoCase(line, kProcedureWord, found + 1)) {
      const size_t at = found - 1;
      if (at > 0 && IsWordChar(line[at - 1])) continue;
      const size_t word_end = pb::WordEnd(line, at, line.size());
      if (pb::HeadKindOf(TextView(line).substr(at, word_end - at)) != pb::HeadKind::kProcedure) {
        continue;  // ProcedureReturn, EndProcedure
      }
      const pb::Span name = pb::HeadNameAt(line, word_end, line.size());
      if (name.end > name.begin) {
        heads_.Insert(UpperCase(TextView(line).substr(name.begin, name.end - name.begin)));
      }
    }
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
  Text upper_;   // the name looked up, in capitals, its buffer kept from lookup to lookup
};

Text HeadLine(TextView prefix, TextView name, TextView parameters) {
  Text head(kProcedureKeyword);
  head += prefix;
  head += name;
  head += parameters;
  return head;
}

// The wired handler of `prefix` + `name`, or nullptr.
WiredHandler* WiredFor(HandlerWiring* wiring, TextView prefix, TextView name) {
  if (wiring == nullptr || wiring->handlers().empty()) return nullptr;
  Text handler(prefix);
  handler += name;
  return wiring->Find(handler);
}

// Appends the wired lines in place of a skeleton's blank line, or that line.
void AddBodyLines(TextList& lines, WiredHandler* wired, TextView blank_line) {
  if (wired == nullptr) {
    lines.emplace_back(blank_line);
    return;
  }
  for (const Text& line : wired->body) lines.emplace_back(line);
  wired->appended = true;
}

// Appends head, the given body line (or the wired lines), "EndProcedure" and a separator block
// unless head is present.
void AddSimpleHandler(HandlerList& list, const Text& head, TextView body_line,
                      WiredHandler* wired = nullptr) {
  if (list.ContainsHead(head)) {
    if (wired != nullptr) wired->existed = true;
    return;
  }
  TextList& lines = list.lines();
  lines.emplace_back(head);
  AddBodyLines(lines, wired, body_line);
  lines.emplace_back(kEndProcedure);
  AddSeparatorBlock(lines);
}

// The gadget body after its first line, which is the blank line.
constexpr TextView kGadgetBodyRest[] = {
    U"  Select EventType",
    U"    Case #PB_EventType_LeftClick",
    U"      ",
    U"  EndSelect",
    kEmptyBodyLine,
    kEndProcedure,
};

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

void AddMenuHandlers(SourceModel& model, HandlerWiring* wiring) {
  HandlerList list(model.LinesEventMenu);
  list.AddHeaderIfEmpty(kEventMenuTitle);
  for (const Text& name : model.ListMenuItemID) {
    AddSimpleHandler(list, HeadLine(kEventMenuPrefix, name, kNoParameters), kEmptyBodyLine,
                     WiredFor(wiring, kEventMenuPrefix, name));
  }
}

void AddSizeHandlers(SourceModel& model, HandlerWiring* wiring) {
  HandlerList list(model.LinesEventWindow);
  list.AddHeaderIfEmpty(kEventWindowTitle);
  for (const Text& name : model.ListWindowID) {
    AddSimpleHandler(list, HeadLine(kEventSizePrefix, name, kNoParameters), kEmptyBodyLine,
                     WiredFor(wiring, kEventSizePrefix, name));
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

void AddGadgetHandlers(SourceModel& model, HandlerWiring* wiring) {
  HandlerList list(model.LinesEventGadget);
  list.AddHeaderIfEmpty(U"; Corvane Event Gadget");
  for (const GadgetRecord& gadget : model.ListGadgetID) {
    if (!HasGadgetHandler(gadget)) continue;
    Text head = HeadLine(kEventGadgetPrefix, gadget.Name, kGadgetParameters);
    WiredHandler* wired = WiredFor(wiring, kEventGadgetPrefix, gadget.Name);
    if (list.ContainsHead(head)) {
      if (wired != nullptr) wired->existed = true;
      continue;
    }
    TextList& lines = list.lines();
    lines.emplace_back(std::move(head));
    if (wired == nullptr) {
      AddGadgetHandlerBody(lines, gadget.Function);
    } else {
      AddBodyLines(lines, wired, kEmptyBodyLine);
      for (const TextView line : kGadgetBodyRest) lines.emplace_back(line);
    }
    AddSeparatorBlock(lines);
  }
}

WiredHandler& HandlerWiring::Add(TextView name) {
  const auto [at, added] = by_name_.emplace(UpperCase(name), handlers_.size());
  if (added) handlers_.push_back({Text(name), {}});
  return handlers_[at->second];
}

WiredHandler* HandlerWiring::Find(TextView name) {
  return const_cast<WiredHandler*>(std::as_const(*this).Find(name));
}

const WiredHandler* HandlerWiring::Find(TextView name) const {
  if (handlers_.empty()) return nullptr;
  const auto at = by_name_.find(UpperCase(name));
  return at == by_name_.end() ? nullptr : &handlers_[at->second];
}

void AddGadgetHandlerBody(TextList& lines, TextView /*gadget_function*/) {
  lines.emplace_back(kEmptyBodyLine);
  for (const TextView line : kGadgetBodyRest) lines.emplace_back(line);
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
