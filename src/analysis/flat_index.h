// An index of the elements of a list by a hash the caller computes, for the large lists of a run
// (a million gadgets, a million handler heads): open addressing over one array of slots, eight
// bytes each, so an element costs no allocation of its own and a lookup touches one slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

class FlatIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The element (its 0-based place in the list) that has `hash` and for which `same(element)`
  // holds, or kNone.
  template <typename Same>
  size_t Find(uint32_t hash, Same same) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.element == 0) return kNone;
      if (slot.hash == hash && same(static_cast<size_t>(slot.element - 1))) return slot.element - 1;
    }
  }

  // Indexes `element` under `hash`; the caller has made sure it is not there yet.
  void Add(uint32_t hash, size_t element) {
    if (element >= UINT32_MAX - 1) throw std::length_error("list too long to index");
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].element != 0) at = (at + 1) & mask;
    slots_[at] = {hash, static_cast<uint32_t>(element + 1)};
    ++count_;
  }

  // Makes room for `count` elements without growing.
  void Reserve(size_t count) {
    while (slots_.size() < count * 2) Grow();
  }

  // A hash of `text` with `fold` applied to each character (UpperChar for a case-blind index).
  template <typename Fold>
  static uint32_t HashOf(TextView text, Fold fold) {
    uint64_t h = text.size();
    for (const char32_t c : text) h = h * 31 + fold(c);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
  }
  static uint32_t HashOf(TextView text) {
    return HashOf(text, [](char32_t c) { return c; });
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t element = 0;  // 1-based; 0: empty
  };

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.element == 0) continue;
      size_t at = slot.hash & mask;
      while (slots_[at].element != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace corvane
