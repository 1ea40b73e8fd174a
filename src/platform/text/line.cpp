#include "platform/text/line.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>

namespace corvane {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_PLAIN_LINE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_PLAIN_LINE_BLOCKS 1
#endif
#endif

// Storage for line characters. A large project holds a million lines or more, each in a block of a
// few dozen bytes, made and freed over and over by the passes; the pool serves them from slabs of
// one 16-byte size class each, so a run spends no general allocation per line. Each slab counts its
// blocks in use and goes back to the system when the last one is freed (one empty slab per class is
// kept for the next line), so a program that stays open returns the memory of a large run. Blocks
// above 1 KiB, and all blocks in address-sanitizer builds (which must see each block on its own),
// use the heap.
class BlockPool {
 public:
  static void* Allocate(size_t bytes) {
    if (!Pooled(bytes)) return ::operator new(bytes);
    return Instance().Take(ClassOf(bytes));
  }

  static void ReleaseSpareSlabs() { Instance().ReleaseEmptySlabs(); }

  static void Free(void* block, size_t bytes) {
    if (!Pooled(bytes)) {
      ::operator delete(block);
      return;
    }
    Instance().Give(block);
  }

 private:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kClasses = kLargest / kGranule;
  // Slabs are aligned to their size, so a block finds its slab by its address.
  static constexpr size_t kSlabBytes = size_t{256} << 10;

  struct FreeBlock {
    FreeBlock* next;
  };

  // The head of a slab, at its start; the blocks follow.
  struct Slab {
    Slab* prev = nullptr;  // neighbours in the list of slabs of its class with room
    Slab* next = nullptr;
    FreeBlock* free = nullptr;  // blocks given back
    char* unused = nullptr;     // blocks never handed out begin here
    uint32_t in_use = 0;
    uint32_t size_class = 0;
    bool listed = false;
  };
  static constexpr size_t kHeadBytes = (sizeof(Slab) + kGranule - 1) / kGranule * kGranule;

  static bool Pooled(size_t bytes) {
#if defined(CORVANE_PLAIN_LINE_BLOCKS)
    (void)bytes;
    return false;
#else
    return bytes <= kLargest;
#endif
  }
  static size_t ClassOf(size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
  static size_t BlockBytes(size_t size_class) { return (size_class + 1) * kGranule; }
  static Slab* SlabOf(void* block) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(kSlabBytes - 1));
  }
  static char* End(Slab* slab) { return reinterpret_cast<char*>(slab) + kSlabBytes; }

  // Never destroyed: lines of static lists may be freed during exit.
  static BlockPool& Instance() {
    static BlockPool& pool = *new BlockPool;
    return pool;
  }

  void* Take(size_t size_class) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slab* slab = room_[size_class];
    if (slab == nullptr) slab = NewSlab(size_class);
    void* block;
    if (slab->free != nullptr) {
      block = slab->free;
      slab->free = slab->free->next;
    } else {
      block = slab->unused;
      slab->unused += BlockBytes(size_class);
    }
    ++slab->in_use;
    if (slab->free == nullptr && !HasUnused(slab)) Unlist(slab);
    return block;
  }

  void Give(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slab* slab = SlabOf(block);
    auto* free_block = static_cast<FreeBlock*>(block);
    free_block->next = slab->free;
    slab->free = free_block;
    --slab->in_use;
    if (slab->in_use == 0) {
      Retire(slab);
    } else if (!slab->listed) {
      List(slab);
    }
  }

  static bool HasUnused(Slab* slab) {
    return static_cast<size_t>(End(slab) - slab->unused) >= BlockBytes(slab->size_class);
  }

  void List(Slab* slab) {
    Slab*& head = room_[slab->size_class];
    slab->prev = nullptr;
    slab->next = head;
    if (head != nullptr) head->prev = slab;
    head = slab;
    slab->listed = true;
  }

  void Unlist(Slab* slab) {
    if (slab->prev != nullptr) {
      slab->prev->next = slab->next;
    } else {
      room_[slab->size_class] = slab->next;
    }
    if (slab->next != nullptr) slab->next->prev = slab->prev;
    slab->listed = false;
  }

  // An empty slab is kept while its class has no other slab with room, so a pass that frees and
  // makes lines of one size around a slab's last block does not map and unmap it each time.
  void Retire(Slab* slab) {
    if (slab->listed) Unlist(slab);
    if (room_[slab->size_class] == nullptr) {
      Reset(slab, slab->size_class);
      List(slab);
      return;
    }
    ReleaseSlab(slab);
  }

  static void Reset(Slab* slab, size_t size_class) {
    *slab = Slab{};
    slab->size_class = static_cast<uint32_t>(size_class);
    slab->unused = reinterpret_cast<char*>(slab) + kHeadBytes;
  }

  Slab* NewSlab(size_t size_class) {
    Slab* slab = MapSlab();
    Reset(slab, size_class);
    List(slab);
    return slab;
  }

#ifdef _WIN32
  // Reserves twice the size, commits the aligned slab inside it; all of it goes back on release.
  static Slab* MapSlab() {
    void* area = ::VirtualAlloc(nullptr, 2 * kSlabBytes, MEM_RESERVE, PAGE_NOACCESS);
    if (area == nullptr) throw std::bad_alloc();
    const uintptr_t slab = (reinterpret_cast<uintptr_t>(area) + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (::VirtualAlloc(reinterpret_cast<void*>(slab), kSlabBytes, MEM_COMMIT, PAGE_READWRITE) ==
        nullptr) {
      ::VirtualFree(area, 0, MEM_RELEASE);
      throw std::bad_alloc();
    }
    return reinterpret_cast<Slab*>(slab);
  }

  static void ReleaseSlab(Slab* slab) {
    MEMORY_BASIC_INFORMATION info;
    if (::VirtualQuery(slab, &info, sizeof info) != 0) {
      ::VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
    }
  }
#else
  // Maps twice the size and keeps the aligned slab inside it.
  static Slab* MapSlab() {
    void* area =
        mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<uintptr_t>(area);
    const uintptr_t slab = (begin + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (slab > begin) munmap(area, slab - begin);
    const uintptr_t tail = begin + 2 * kSlabBytes - (slab + kSlabBytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(slab + kSlabBytes), tail);
    return reinterpret_cast<Slab*>(slab);
  }

  static void ReleaseSlab(Slab* slab) { munmap(slab, kSlabBytes); }
#endif

  void ReleaseEmptySlabs() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slab*& head : room_) {
      Slab* slab = head;
      while (slab != nullptr) {
        Slab* next = slab->next;
        if (slab->in_use == 0) {
          Unlist(slab);
          ReleaseSlab(slab);
        }
        slab = next;
      }
    }
  }

  std::mutex mutex_;
  Slab* room_[kClasses] = {};  // per class, the slabs with a free or never-used block
};

bool AllBelow256(TextView text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x100; });
}

}  // namespace

Line Line::FromLatin1Bytes(std::string_view bytes) {
  Line line;
  line.AssignNarrow(bytes);
  return line;
}

Line::Line(const Line& other) : meta_(0) { AssignFrom(other); }

Line::Line(Line&& other) noexcept : meta_(other.meta_) {
  std::memcpy(raw_, other.raw_, kInline);
  other.meta_ = 0;
}

Line& Line::operator=(const Line& other) {
  if (this != &other) AssignFrom(other);
  return *this;
}

void Line::AssignFrom(const Line& other) {
  if (other.narrow()) {
    AssignNarrow(other.bytes());
  } else {
    Assign(other.wide());
  }
}

Line& Line::operator=(Line&& other) noexcept {
  if (this == &other) return *this;
  Release();
  meta_ = other.meta_;
  std::memcpy(raw_, other.raw_, kInline);
  other.meta_ = 0;
  return *this;
}

Line& Line::operator=(TextView text) {
  Assign(text);
  return *this;
}

size_t Line::HeapBytes() const { return narrow() ? size() : size() * sizeof(char32_t); }

void Line::Release() {
  if (OnHeap()) BlockPool::Free(HeapPointer(), HeapBytes());
  meta_ = 0;
}

// The old storage is released only after the new one is filled, so assigning a line a view of its
// own characters is safe. `fill` writes the `size` bytes of a narrow line.
template <typename Fill>
void Line::FillNarrow(size_t size, Fill fill) {
  if (size > kMaxSize) throw std::length_error("line too long");
  char small[kInline];
  char* out = size <= kInline ? small : static_cast<char*>(BlockPool::Allocate(size));
  fill(out);
  Release();
  if (size <= kInline) {
    std::memcpy(raw_, small, size);
  } else {
    std::memcpy(raw_, &out, sizeof out);
  }
  meta_ = static_cast<uint32_t>(size) << 1;
}

void Line::AssignNarrow(std::string_view bytes) {
  FillNarrow(bytes.size(), [bytes](char* out) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  });
}

void Line::Assign(TextView text) {
  if (AllBelow256(text)) {
    FillNarrow(text.size(), [text](char* out) {
      for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
    });
    return;
  }
  if (text.size() > kMaxSize) throw std::length_error("line too long");
  const auto size = static_cast<uint32_t>(text.size());
  auto* heap = static_cast<char*>(BlockPool::Allocate(size * sizeof(char32_t)));
  std::memcpy(heap, text.data(), size * sizeof(char32_t));
  Release();
  std::memcpy(raw_, &heap, sizeof heap);
  meta_ = size << 1 | 1;
}

Text Line::text() const {
  Text out;
  AppendTo(out);
  return out;
}

void Line::CopyTo(Text& out) const {
  out.clear();
  AppendTo(out);
}

void Line::AppendTo(Text& out) const {
  if (!narrow()) {
    out.append(wide());
    return;
  }
  const std::string_view b = bytes();
  const size_t at = out.size();
  out.resize(at + b.size());
  char32_t* dest = out.data() + at;
  for (size_t i = 0; i < b.size(); ++i) dest[i] = static_cast<unsigned char>(b[i]);
}

bool operator==(const Line& a, const Line& b) {
  if (a.size() != b.size()) return false;
  if (a.narrow() && b.narrow()) return a.bytes() == b.bytes();
  // Every line whose characters are all below 256 is stored narrow, so a narrow and a wide line
  // always differ.
  if (a.narrow() != b.narrow()) return false;
  return a.wide() == b.wide();
}

bool operator==(const Line& a, TextView b) {
  if (a.size() != b.size()) return false;
  if (!a.narrow()) return a.wide() == b;
  const std::string_view bytes = a.bytes();
  for (size_t i = 0; i < b.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != b[i]) return false;
  }
  return true;
}

size_t LineHash::operator()(const Line& line) const {
  // Equal lines are stored alike (narrow whenever they can be), so each form hashes on its own.
  if (line.narrow()) return std::hash<std::string_view>()(line.bytes());
  return std::hash<TextView>()(line.wide());
}

std::vector<Text> ToTexts(const LineList& lines) {
  std::vector<Text> out;
  out.reserve(lines.size());
  for (const Line& line : lines) out.push_back(line.text());
  return out;
}

LineList ToLines(const std::vector<Text>& texts) { return LineList(texts.begin(), texts.end()); }

void ReleaseSpareLineMemory() { BlockPool::ReleaseSpareSlabs(); }

void PrintTo(const Line& line, std::ostream* out) { *out << '"' << ToUtf8(line.text()) << '"'; }

}  // namespace corvane
