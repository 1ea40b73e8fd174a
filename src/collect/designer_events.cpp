/*
 * Reads a designer event procedure line by line and sorts its statements into per-object cases and
 * left-over code. Comment lines are placed directly, and code lines go through walk_, which calls
 * Read once per statement. Read keeps frames_ as a stack of open blocks, in which a frame whose
 * selects is not kNothing is a dispatch Select. Begin classifies each Case or Default of a
 * dispatch Select as wired cases, a container or left-over code, and Take sends each statement to
 * where the current branch points. Finish is called once, after the last line, since it moves
 * events_ out.
 */
#include "collect/designer_events.h"

#include <algorithm>

#include "analysis/scan.h"

namespace corvane {
namespace {

// These are compared with Squeezed text, so they are written in upper case with no blanks.
constexpr TextView kEventGadget = U"EVENTGADGET()";
constexpr TextView kEventMenu = U"EVENTMENU()";
constexpr TextView kSizeWindow = U"#PB_EVENT_SIZEWINDOW";
constexpr TextView kGadgetEvent = U"#PB_EVENT_GADGET";
constexpr TextView kMenuEvent = U"#PB_EVENT_MENU";
constexpr TextView kCloseWindow = U"#PB_EVENT_CLOSEWINDOW";

// `text` in upper case without its blanks and tabs: "EventGadget ( )" reads "EVENTGADGET()".
Text Squeezed(TextView text) {
  Text squeezed;
  for (const char32_t c : text) {
    if (!pb::IsBlank(c)) squeezed += c;
  }
  return UpperCase(squeezed);
}

// Depth 0 gives two blanks, and depth 3 gives eight.
Text Indent(size_t depth) { return Text(2 + 2 * depth, U' '); }

// What a Case item names: a constant ("#Button_0"), a variable ("Button_0", a #PB_Any object the
// form keeps in one) or neither (a number, a range, an expression).
struct CaseItem {
  bool object = false;
  bool constant = false;
  Text name;
};

// The trimmed span is an object only when it is one identifier from start to end, optionally after
// "#": "Button_0 + 1" stops before the span ends, so it is neither.
CaseItem ReadCaseItem(TextView line, size_t begin, size_t end) {
  const pb::Span span = pb::TrimSpan(line, {begin, end});
  CaseItem item;
  size_t at = span.begin;
  item.constant = at < span.end && line[at] == U'#';
  if (item.constant) ++at;
  if (!pb::StartsIdentifier(line, at, span.end)) return item;
  const size_t stop =
      item.constant ? pb::ConstantEnd(line, at, span.end) : pb::WordEnd(line, at, span.end);
  if (stop != span.end) return item;
  item.object = true;
  item.name = Text(line.substr(at, stop - at));
  return item;
}

}  // namespace

DesignerEventsReader::DesignerEventsReader(TextView parameter) : parameter_(Squeezed(parameter)) {}

void DesignerEventsReader::ReadLine(TextView line) {
  ++line_;
  // A comment goes only into wired cases of an open branch; in a Default, a container or outside
  // the dispatch it is dropped.
  if (pb::IsCommentLine(line)) {
    // A comment among an object's statements stays with them; elsewhere it says nothing.
    size_t index = 0;
    Frame* dispatch = Dispatch(&index);
    if (dispatch != nullptr && dispatch->branch.open && !dispatch->branch.left &&
        !dispatch->branch.container) {
      const pb::Span span = pb::TrimSpan(line, {0, line.size()});
      const Text text(line.substr(span.begin, span.end - span.begin));
      for (const size_t i : dispatch->branch.cases) {
        events_.cases[i].body.push_back(Indent(DepthAfter(index)) + text);
      }
    }
    return;
  }
  // Statements are counted first so that Read knows whether a statement had the line to itself,
  // which is true only when there is exactly one.
  size_t statements = 0;
  pb::ForEachCodeStatement(line, [&](const pb::Statement&) { ++statements; });
  walk_.ReadLine(line, line_,
                 [&](const pb::Statement& statement) { Read(statement, statements == 1); });
}

DesignerEvents DesignerEventsReader::Finish() {
  // Cases and left-over entries are dropped only here, so the indices held in branch.cases and
  // branch.left stay valid while reading.
  std::erase_if(events_.cases, [](const WiredCase& wired) { return wired.body.empty(); });
  std::erase_if(events_.left, [](const LeftOverCode& left) { return left.statements.empty(); });
  return std::move(events_);
}

size_t DesignerEventsReader::DepthAfter(size_t index) const {
  size_t depth = 0;
  // For example, with frames [dispatch, If, Select with a Case begun] and index 0, the depth is 1
  // + 2 = 3, which gives eight blanks.
  for (size_t i = index + 1; i < frames_.size(); ++i) {
    depth += frames_[i].block == pb::Block::kSelect && frames_[i].branch.open ? 2 : 1;
  }
  return depth;
}

DesignerEventsReader::Frame* DesignerEventsReader::Dispatch(size_t* index) {
  for (size_t i = frames_.size(); i > 0; --i) {
    if (frames_[i - 1].selects != Selects::kNothing) {
      if (index != nullptr) *index = i - 1;
      return &frames_[i - 1];
    }
  }
  return nullptr;
}

DesignerEventsReader::Selects DesignerEventsReader::SelectsOf(
    const pb::Statement& statement) const {
  // The leading keyword is cut off and the rest squeezed, so "Select EventGadget ( )" yields
  // "EVENTGADGET()". An empty selection never matches the parameter.
  const Text selected = Squeezed(statement.code.substr(statement.word.size()));
  if (selected == kEventGadget) return Selects::kGadget;
  if (selected == kEventMenu) return Selects::kMenu;
  if (!selected.empty() && selected == parameter_) return Selects::kEvent;
  return Selects::kNothing;
}

void DesignerEventsReader::Read(const pb::Statement& statement, bool whole_line) {
  const pb::BlockKeyword* keyword = statement.keyword;
  size_t index = 0;
  Frame* dispatch = Dispatch(&index);
  // Whether the statement stands in the dispatch Select itself, not in a block inside a branch.
  const bool in_dispatch = dispatch != nullptr && index + 1 == frames_.size();
  const size_t depth = dispatch == nullptr ? 0 : DepthAfter(index);
  if (keyword == nullptr) {
    Take(statement, whole_line, depth);
    return;
  }
  switch (keyword->role) {
    case pb::Role::kOpen: {
      Selects selects =
          keyword->block == pb::Block::kSelect ? SelectsOf(statement) : Selects::kNothing;
      // The designer's dispatch: a Select of the event at the top, holding a Select of the gadget
      // and one of the menu item in the branches of their events.
      const bool dispatches =
          (dispatch == nullptr && selects != Selects::kNothing) ||
          (in_dispatch && dispatch->selects == Selects::kEvent && dispatch->branch.container &&
           (selects == Selects::kGadget || selects == Selects::kMenu));
      // A Select that does not dispatch still gets a frame, so its Case and End statements find it
      // and it counts toward DepthAfter.
      if (!dispatches) {
        selects = Selects::kNothing;
        Take(statement, whole_line, depth);
      }
      frames_.push_back({keyword->block, selects, {}});
      return;
    }
    case pb::Role::kMiddle:
      if (in_dispatch && keyword->block == pb::Block::kSelect) {
        Begin(statement, *dispatch);
        return;
      }
      // A Case of a Select inside an object's statements stands one step in from its Select,
      // its statements one more; an Else stands where its If does.
      if (!frames_.empty() && frames_.back().block == pb::Block::kSelect) {
        // Once a Case has begun in this inner Select, DepthAfter counts it as two steps.
        frames_.back().branch.open = true;
      }
      // For example, with frames [dispatch, inner Select] and its Case open, DepthAfter is 2, so
      // the Case stands at depth 1. An Else in [dispatch, If] gets 1 − 1 = 0, which is where the
      // If stands.
      Take(statement, whole_line,
           dispatch == nullptr ? 0 : std::max<size_t>(DepthAfter(index), 1) - 1);
      return;
    case pb::Role::kClose:
      // A frame is popped only when the top frame matches the block being closed. The End of the
      // dispatch Select is not emitted, and any other close is taken at the depth recomputed after
      // the pop.
      if (!frames_.empty() && frames_.back().block == keyword->block) {
        const bool closes_dispatch = in_dispatch;
        frames_.pop_back();
        if (closes_dispatch) return;
      }
      Take(statement, whole_line, dispatch == nullptr ? 0 : DepthAfter(index));
      return;
    case pb::Role::kProcedureReturn:
      // The designer's answer to its main loop; in an object's own statements it is left over,
      // as a handler has nothing to return.
      if (dispatch != nullptr && dispatch->branch.open && !dispatch->branch.cases.empty()) {
        LeaveOver(dispatch->branch.where, statement.code);
      }
      return;
  }
}

void DesignerEventsReader::Begin(const pb::Statement& statement, Frame& select) {
  Branch& branch = select.branch;
  // Resetting the branch keeps the previous Case's targets and container flag from leaking into
  // this one.
  branch = Branch{};
  branch.open = true;
  branch.where = Text(statement.code);
  if (pb::IsSelectDefault(statement)) {
    branch.left = events_.left.size();
    events_.left.push_back({branch.where, false, {}});
    return;
  }
  const TextView line = statement.line;
  const size_t first = statement.span.begin + statement.word.size();
  const std::vector<size_t> starts = pb::ListItems(line, first, statement.span.end);
  std::vector<CaseItem> items;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : statement.span.end;
    items.push_back(ReadCaseItem(line, starts[i], end));
  }
  if (select.selects == Selects::kEvent) {
    // Only a single-item Case is compared, so "Case #PB_Event_Gadget, #PB_Event_Menu" squeezes to
    // nothing and falls to left over.
    const Text item =
        items.size() == 1 ? Squeezed(line.substr(first, statement.span.end - first)) : Text();
    if (item == kSizeWindow) {
      branch.cases.push_back(events_.cases.size());
      events_.cases.push_back({WiredTo::kSize, {}, true, branch.where, {}});
    } else if (item == kGadgetEvent || item == kMenuEvent) {
      // Statements here are left over under this Case unless a gadget or menu Select opens inside
      // it.
      branch.container = true;
    } else {
      branch.left = events_.left.size();
      events_.left.push_back({branch.where, item == kCloseWindow, {}});
    }
    return;
  }
  // One non-object item such as "Case #Button_0, 5" sends the whole Case to left over.
  const bool objects =
      std::all_of(items.begin(), items.end(), [](const CaseItem& item) { return item.object; });
  if (!objects) {
    branch.left = events_.left.size();
    events_.left.push_back({branch.where, false, {}});
    return;
  }
  const WiredTo target = select.selects == Selects::kGadget ? WiredTo::kGadget : WiredTo::kMenu;
  // Each named object gets its own WiredCase, and Take pushes every statement into each of them.
  for (CaseItem& item : items) {
    branch.cases.push_back(events_.cases.size());
    events_.cases.push_back({target, std::move(item.name), item.constant, branch.where, {}});
  }
}

void DesignerEventsReader::Take(const pb::Statement& statement, bool whole_line, size_t depth) {
  Frame* dispatch = Dispatch();
  // A statement outside any begun branch is left over with an empty place.
  if (dispatch == nullptr || !dispatch->branch.open) {
    LeaveOver({}, statement.code);
    return;
  }
  Branch& branch = dispatch->branch;
  if (branch.left) {
    events_.left[*branch.left].statements.emplace_back(statement.code);
    return;
  }
  if (branch.container) {
    LeaveOver(branch.where, statement.code);
    return;
  }
  // A statement with its line to itself keeps its comment.
  TextView text = statement.code;
  // Keeps everything from the statement's start to the line's end, which includes any trailing
  // comment, with trailing blanks removed.
  if (whole_line) {
    const TextView rest = statement.line.substr(statement.span.begin);
    text = rest.substr(0, pb::SkipBlanksBack(rest, rest.size()));
  }
  for (const size_t i : branch.cases) events_.cases[i].body.push_back(Indent(depth) + Text(text));
}

void DesignerEventsReader::LeaveOver(TextView where, TextView statement) {
  // Consecutive statements from the same place are gathered into one entry, and a change of place
  // starts a new entry.
  if (events_.left.empty() || events_.left.back().where != where) {
    events_.left.push_back({Text(where), false, {}});
  }
  events_.left.back().statements.emplace_back(statement);
}

}  // namespace corvane
