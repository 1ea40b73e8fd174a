// One line of a source file as the line lists hold it. A project's text is mostly ASCII, and its
// largest lists hold one element per line of every file, so a line is stored in the smallest form
// in which one element is still one character: one byte per character when every character is below
// 256, four bytes otherwise. Short narrow lines live inside the object (16 bytes) without a heap
// block. Passes read a line as Text (CopyTo reuses a buffer, EditLine stores a changed one back) or
// in place (ReadChars); conversions to and from Text are always spelled out, as they copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

// The characters of a narrow line, read one by one as char32_t.
class Latin1Chars {
 public:
  explicit Latin1Chars(std::string_view bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  char32_t operator[](size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

 private:
  std::string_view bytes_;
};

class Line {
 public:
  Line() noexcept : meta_(0) {}
  // Making a line from a Text copies its characters, so it is spelled out.
  explicit Line(TextView text) : meta_(0) { Assign(text); }
  explicit Line(const Text& text) : Line(TextView(text)) {}
  // A literal: lists of lines are written as lists of literals.
  Line(const char32_t* text) : Line(TextView(text)) {}  // NOLINT(google-explicit-constructor)
  // A line of characters below 256 given as their bytes (ISO-8859-1).
  static Line FromLatin1Bytes(std::string_view bytes);

  Line(const Line& other);
  Line(Line&& other) noexcept;
  Line& operator=(const Line& other);
  Line& operator=(Line&& other) noexcept;
  Line& operator=(TextView text);
  Line& operator=(const Text& text) { return *this = TextView(text); }
  Line& operator=(const char32_t* text) { return *this = TextView(text); }
  ~Line() { Release(); }

  size_t size() const { return meta_ >> 1; }
  bool empty() const { return size() == 0; }
  char32_t operator[](size_t i) const {
    return narrow() ? static_cast<unsigned char>(NarrowData()[i]) : WideData()[i];
  }

  // Calls `read` with the line's characters as a view that is indexed like TextView (size() and
  // operator[] giving char32_t) without copying them out; returns what `read` returns. `read` must
  // accept either kind of view (a generic lambda does).
  template <typename Read>
  decltype(auto) ReadChars(Read read) const {
    if (narrow()) return read(Latin1Chars(bytes()));
    return read(wide());
  }

  // The stored form, for the readers and writers of platform/text: one byte per character (every
  // character below 256), the bytes of a narrow line, the characters of a wide one.
  bool narrow() const { return (meta_ & 1) == 0; }
  std::string_view bytes() const { return {NarrowData(), size()}; }
  TextView wide() const { return {WideData(), size()}; }

  // A copy of the characters.
  Text text() const;
  // Replaces `out` with the line's characters, keeping out's buffer.
  void CopyTo(Text& out) const;
  // Appends the line's characters to `out`.
  void AppendTo(Text& out) const;

  friend bool operator==(const Line& a, const Line& b);
  friend bool operator==(const Line& a, TextView b);
  friend bool operator==(const Line& a, const Text& b) { return a == TextView(b); }
  friend bool operator==(const Line& a, const char32_t* b) { return a == TextView(b); }

 private:
  static constexpr size_t kInline = 12;
  static constexpr uint32_t kMaxSize = UINT32_MAX >> 1;

  bool OnHeap() const { return !narrow() || size() > kInline; }
  char* HeapPointer() const {
    char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  const char* NarrowData() const { return OnHeap() ? HeapPointer() : raw_; }
  const char32_t* WideData() const { return reinterpret_cast<const char32_t*>(HeapPointer()); }
  size_t HeapBytes() const;
  template <typename Fill>
  void FillNarrow(size_t size, Fill fill);
  void AssignFrom(const Line& other);
  void Assign(TextView text);
  void AssignNarrow(std::string_view bytes);
  void Release();

  alignas(8) char raw_[kInline];
  uint32_t meta_;  // size << 1 | wide
};

static_assert(sizeof(Line) == 16);

// For sets of lines.
struct LineHash {
  size_t operator()(const Line& line) const;
};

using LineList = std::vector<Line>;

// Calls `edit(Text&)` with the line's characters copied into `buffer` (reused from line to line,
// so a pass over a list allocates nothing for unchanged lines) and stores the text back when it
// changed. Returns what `edit` returns.
template <typename Edit>
decltype(auto) EditLine(Line& line, Text& buffer, Edit edit) {
  line.CopyTo(buffer);
  if constexpr (std::is_void_v<decltype(edit(buffer))>) {
    edit(buffer);
    if (!(line == buffer)) line = buffer;
  } else {
    decltype(auto) result = edit(buffer);
    if (!(line == buffer)) line = buffer;
    return result;
  }
}

// Conversions for the few places that keep short lists as plain Text.
std::vector<Text> ToTexts(const LineList& lines);
LineList ToLines(const std::vector<Text>& texts);

// Gives the memory the line store keeps for new lines (an empty slab per block size) back to the
// system.
void ReleaseSpareLineMemory();

// For test failure messages.
void PrintTo(const Line& line, std::ostream* out);

}  // namespace corvane
