/*
 * Implements the insertion-ordered TextMap, the process-wide model and its reset and release
 * helpers, and the keyword lookups of the source model. TextMap keeps its pairs in a vector and
 * maps each key to its vector position, so lookups are hashed while iteration follows first
 * insertion. BuildKeySets fills the two upper-case key sets from the tables and builds a sorted
 * hash index over ListUserGadget. IsUserGadget uses that index only while its size matches the
 * list, and falls back to a linear scan otherwise. Every lookup here expects its name already in
 * upper case.
 */
#include "analysis/source_model.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {

// index_ uses the default hash, so the view is copied into a Text before the lookup. The returned
// pointer points into entries_ and stays valid only until Set adds a key or Clear runs.
const Text* TextMap::Find(TextView key) const {
  const auto it = index_.find(Text(key));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// emplace inserts only an absent key, with entries_.size() as its position, which is exactly where
// emplace_back then puts the pair. An existing key keeps its place and only its value changes:
// Set("A","1"), Set("B","2"), Set("A","3") leaves [("A","3"),("B","2")].
void TextMap::Set(TextView key, TextView value) {
  const auto [it, added] = index_.emplace(Text(key), entries_.size());
  if (added) {
    entries_.emplace_back(Text(key), Text(value));
  } else {
    entries_[it->second].second = Text(value);
  }
}

// This is the same insertion as Set, but an existing key keeps its old value.
bool TextMap::AddIfMissing(TextView key, TextView value) {
  const auto [it, added] = index_.emplace(Text(key), entries_.size());
  if (added) entries_.emplace_back(Text(key), Text(value));
  return added;
}

// Both containers are emptied together; index_ alone holding entries would point past the end of
// entries_.
void TextMap::Clear() {
  entries_.clear();
  index_.clear();
}

void AddSeparatorBlock(TextList& lines) {
  lines.emplace_back();
  lines.emplace_back(kSeparatorLine);
  lines.emplace_back();
}

// The function-local static is initialised once, on the first call.
SourceModel& GlobalSourceModel() {
  // Never destroyed: freeing a large project's million lines one by one at exit only costs time;
  // the process's memory goes back to the system as a whole.
  static SourceModel& model = *new SourceModel;
  return model;
}

// LinesProject, the previous-run and step-2 lists, ListUserGadget with its index, the key sets and
// WriteFormat are left as they are.
void ResetSourceModel(SourceModel& m) {
  m.ListCommonFile.clear();
  m.ListIncludeFile.clear();
  m.LinesSource.clear();
  m.LinesConstants.clear();
  m.LinesImages.clear();
  m.LinesFonts.clear();
  m.ListWindowID.clear();
  m.ListMenuID.clear();
  m.ListMenuItemID.clear();
  m.ListStatusBarID.clear();
  m.ListToolBarID.clear();
  m.ListGadgetID.clear();
  m.ListImage.clear();
  m.ListFont.clear();
  m.ListUnnamedImage.clear();
  m.LinesUnnamedFonts.clear();
  m.LinesImageData.clear();
  m.LinesGlobals.clear();
  m.ListFormDecoders.clear();
  m.ListUnmarkedUtf8.clear();
  m.ListUnmarkedSingleByte.clear();
  m.LinesCommonFile.clear();
  m.LinesMain.clear();
  m.LinesEventMain.clear();
  m.LinesEventMenu.clear();
  m.LinesEventGadget.clear();
  m.LinesEventWindow.clear();
  m.TailEventMenu.clear();
  m.TailEventGadget.clear();
  m.TailEventWindow.clear();
  m.LinesLoadLanguage.clear();
  m.LinesInclude.clear();
  m.MapLanguage.Clear();
}

void ReleaseRunText(SourceModel& m) {
  for (TextList* lines :
       {&m.LinesSource, &m.LinesMain, &m.LinesEventMain, &m.LinesEventMenu, &m.LinesEventGadget,
        &m.LinesEventWindow, &m.TailEventMenu, &m.TailEventGadget, &m.TailEventWindow,
        &m.LinesLoadLanguage, &m.LinesInclude, &m.LinesConstants, &m.LinesImages, &m.LinesFonts,
        &m.LinesCommonFile}) {
    // Swapping with an empty list frees its storage, which clear() would keep allocated.
    TextList().swap(*lines);
  }
}

// With `with_project_lines` false, LinesProject survives, for a caller that keeps the project
// text.
void ClearProjectLists(SourceModel& m, bool with_project_lines) {
  if (with_project_lines) m.LinesProject.clear();
  m.ListOldConst.clear();
  m.ListOldWindowID.clear();
  m.ListOldMenuID.clear();
  m.ListOldMenuItemID.clear();
  m.ListOldStatusBarID.clear();
  m.ListOldToolBarID.clear();
  m.ListOldGadgetID.clear();
  m.ListNewConst.clear();
  m.ListVanishedConst.clear();
  m.ListAddedConst.clear();
  m.ListReplace.clear();
  m.ListRecognised.clear();
  m.ListLikely.clear();
  m.ListUnbound.clear();
}

// The empty name ends the table, because BuildKeySets stops at it, so any name placed after it
// would never be read. Names are upper-cased only when inserted.
const TextView kKeywordTable[] = {
    U"AddGadgetColumn", U"AddGadgetItem", U"ButtonGadget", U"ButtonImageGadget", U"CalendarGadget",
    U"CanvasGadget", U"CanvasOutput", U"ChangeListIconGadgetDisplay", U"CheckBoxGadget",
    U"ClearGadgetItemList", U"ClearGadgetItems", U"CloseGadgetList", U"ComboBoxGadget",
    U"ContainerGadget", U"CountGadgetItems", U"DateGadget", U"DisableGadget", U"EditorGadget",
    U"ExplorerComboGadget", U"ExplorerListGadget", U"ExplorerTreeGadget", U"Frame3DGadget",
    U"FreeGadget", U"GadgetHeight", U"GadgetID", U"GadgetItemID", U"GadgetToolTip", U"GadgetType",
    U"GadgetWidth", U"GadgetX", U"GadgetY", U"GetActiveGadget", U"GetGadgetAttribute",
    U"GetGadgetColor", U"GetGadgetData", U"GetGadgetFont", U"GetGadgetItemAttribute",
    U"GetGadgetItemColor", U"GetGadgetItemData", U"GetGadgetItemState", U"GetGadgetItemText",
    U"GetGadgetState", U"GetGadgetText", U"HideGadget", U"HyperLinkGadget", U"IPAddressGadget",
    U"ImageGadget", U"IsGadget", U"ListIconGadget", U"ListViewGadget", U"MDIGadget",
    U"OpenGadgetList", U"OpenGLGadget", U"OptionGadget", U"PanelGadget", U"ProgressBarGadget",
    U"RemoveGadgetColumn", U"RemoveGadgetItem", U"ResizeGadget", U"ScrollAreaGadget",
    U"ScrollBarGadget", U"SetActiveGadget", U"SetGadgetAttribute", U"SetGadgetColor",
    U"SetGadgetData", U"SetGadgetFont", U"SetGadgetItemAttribute", U"SetGadgetItemColor",
    U"SetGadgetItemData", U"SetGadgetItemState", U"SetGadgetItemText", U"SetGadgetState",
    U"SetGadgetText", U"ShortcutGadget", U"SpinGadget", U"SplitterGadget", U"StringGadget",
    U"TextGadget", U"TrackBarGadget", U"TreeGadget", U"WebGadget", U"WebGadgetPath",
    U"CloseSubMenu", U"CreateImageMenu", U"CreateMenu", U"CreatePopupImageMenu", U"CreatePopupMenu",
    U"DisableMenuItem", U"DisplayPopupMenu", U"FreeMenu", U"GetMenuItemState", U"GetMenuItemText",
    U"GetMenuTitleText", U"HideMenu", U"IsMenu", U"MenuBar", U"MenuHeight", U"MenuID", U"MenuItem",
    U"MenuTitle", U"OpenSubMenu", U"SetMenuItemState", U"SetMenuItemText", U"SetMenuTitleText",
    U"CreateToolBar", U"DisableToolBarButton", U"FreeToolBar", U"GetToolBarButtonState",
    U"IsToolBar", U"SetToolBarButtonState", U"ToolBarHeight", U"ToolBarID", U"ToolBarImageButton",
    U"ToolBarSeparator", U"ToolBarStandardButton", U"ToolBarToolTip", U"AddStatusBarField",
    U"CreateStatusBar", U"FreeStatusBar", U"IsStatusBar", U"StatusBarHeight", U"StatusBarID",
    U"StatusBarImage", U"StatusBarProgress", U"StatusBarText",
    // Gadget functions of later language versions.
    U"FrameGadget", U"WebViewGadget", U"ScintillaGadget", U""};

// Only the gadget-creating functions of kKeywordTable appear here, again ended by an empty name.
const TextView kGadgetFunctionTable[] = {
    U"ButtonGadget", U"ButtonImageGadget", U"CalendarGadget", U"CanvasGadget", U"CheckBoxGadget",
    U"ComboBoxGadget", U"ContainerGadget", U"DateGadget", U"EditorGadget", U"ExplorerComboGadget",
    U"ExplorerListGadget", U"ExplorerTreeGadget", U"Frame3DGadget", U"HyperLinkGadget",
    U"IPAddressGadget", U"ImageGadget", U"ListIconGadget", U"ListViewGadget", U"MDIGadget",
    U"OpenGLGadget", U"OptionGadget", U"PanelGadget", U"ProgressBarGadget", U"ScrollAreaGadget",
    U"ScrollBarGadget", U"ShortcutGadget", U"SpinGadget", U"SplitterGadget", U"StringGadget",
    U"TextGadget", U"TrackBarGadget", U"TreeGadget", U"WebGadget",
    // Gadget functions of later language versions.
    U"FrameGadget", U"WebViewGadget", U"ScintillaGadget", U""};

namespace {

// A case-blind hash of a name, read in place from a line or a view alike.
template <typename Chars>
uint32_t UpperHash(const Chars& chars) {
  // Seeding with the length and folding each character through UpperChar makes names that differ
  // only in letter case hash alike. The xor-shift and multiply steps spread the bits before the
  // value is cut to 32 bits.
  uint64_t h = chars.size();
  for (size_t i = 0; i < chars.size(); ++i) h = h * 31 + UpperChar(chars[i]);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// The length check rejects most names before any character is read. Only the line's characters are
// folded, because `upper` must already be upper case.
bool SameUpper(const Line& name, TextView upper) {
  if (name.size() != upper.size()) return false;
  return name.ReadChars([&](const auto& chars) {
    for (size_t i = 0; i < chars.size(); ++i) {
      if (UpperChar(chars[i]) != upper[i]) return false;
    }
    return true;
  });
}

void IndexUserGadgets(SourceModel& model) {
  // Each entry holds the hash in its high 32 bits and the list position in its low 32. After
  // sorting, equal hashes sit side by side, ordered by position.
  std::vector<uint64_t>& index = model.IndexUserGadget;
  index.clear();
  // shrink_to_fit gives back the old index's memory before the reserve below.
  index.shrink_to_fit();
  const LineList& names = model.ListUserGadget;
  // A position must fit in the 32-bit low half of an entry, hence the limit.
  if (names.size() >= UINT32_MAX) throw std::length_error("user gadget list too long to index");
  index.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const uint32_t hash = names[i].ReadChars([](const auto& chars) { return UpperHash(chars); });
    index.push_back(uint64_t{hash} << 32 | i);
  }
  std::sort(index.begin(), index.end());
}

}  // namespace

// Call this again after ListUserGadget changes; while the index size differs from the list,
// IsUserGadget scans name by name.
void BuildKeySets(SourceModel& model) {
  model.MapKeyword.clear();
  model.MapGadgetFunction.clear();
  for (const TextView* name = kKeywordTable; !name->empty(); ++name) {
    model.MapKeyword.insert(UpperCase(*name));
  }
  for (const TextView* name = kGadgetFunctionTable; !name->empty(); ++name) {
    model.MapGadgetFunction.insert(UpperCase(*name));
  }
  IndexUserGadgets(model);
}

bool IsUserGadget(const SourceModel& model, TextView upper) {
  const LineList& names = model.ListUserGadget;
  // An empty list answers false without touching the index.
  if (names.empty()) return false;
  const std::vector<uint64_t>& index = model.IndexUserGadget;
  if (index.size() != names.size()) {
    // The list changed since it was indexed: ask it name by name.
    return std::any_of(names.begin(), names.end(),
                       [&](const Line& name) { return SameUpper(name, upper); });
  }
  // The search key has the query's hash with a zero low half, so lower_bound lands on the first
  // entry with that hash. For hash 0x1234 the key is 0x0000123400000000, and entries
  // 0x...123400000005 and 0x...123400000009 are both visited. Hash collisions are settled by
  // SameUpper.
  const uint64_t hash = UpperHash(upper);
  for (auto at = std::lower_bound(index.begin(), index.end(), hash << 32);
       at != index.end() && (*at >> 32) == hash; ++at) {
    // Cutting the entry to 32 bits gives the name's position in the list.
    if (SameUpper(names[static_cast<uint32_t>(*at)], upper)) return true;
  }
  return false;
}

// The transparent TextHash lets the built-in set be asked with a view, without a copy; user
// gadgets are checked only when that misses.
bool IsKeyword(const SourceModel& model, TextView upper) {
  return model.MapKeyword.count(upper) != 0 || IsUserGadget(model, upper);
}

bool IsGadgetFunction(const SourceModel& model, TextView upper) {
  return model.MapGadgetFunction.count(upper) != 0 || IsUserGadget(model, upper);
}

}  // namespace corvane
