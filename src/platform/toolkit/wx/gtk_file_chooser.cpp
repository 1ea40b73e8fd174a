#include "platform/toolkit/wx/gtk_file_chooser.h"

#include <dlfcn.h>

#include <string>

namespace corvane {

namespace {

// GTK 3 and GLib are loaded with wx; their few calls used here are looked up in the running
// program, so the build needs no GTK headers. The types are GTK 3's, whose ABI is stable.
struct GSList {
  void* data;
  GSList* next;
};

struct FilterInfo {  // GtkFileFilterInfo
  int contains;
  const char* filename;
  const char* uri;
  const char* display_name;
  const char* mime_type;
};

constexpr int kFilterFilename = 1 << 0;     // GTK_FILE_FILTER_FILENAME
constexpr int kFilterDisplayName = 1 << 2;  // GTK_FILE_FILTER_DISPLAY_NAME

using FilterFunc = int (*)(const FilterInfo*, void*);
using DestroyNotify = void (*)(void*);

struct Gtk {
  GSList* (*list_filters)(void*) = nullptr;
  void (*remove_filter)(void*, void*) = nullptr;
  void (*add_filter)(void*, void*) = nullptr;
  void* (*get_filter)(void*) = nullptr;
  void (*set_filter)(void*, void*) = nullptr;
  void* (*filter_new)() = nullptr;
  const char* (*filter_get_name)(void*) = nullptr;
  void (*filter_set_name)(void*, const char*) = nullptr;
  void (*filter_add_custom)(void*, int, FilterFunc, void*, DestroyNotify) = nullptr;
  int (*filter_get_needed)(void*) = nullptr;
  int (*filter_filter)(void*, const FilterInfo*) = nullptr;
  void* (*object_ref)(void*) = nullptr;
  void (*object_unref)(void*) = nullptr;
  void (*slist_free)(GSList*) = nullptr;
  bool complete = false;
};

template <typename F>
bool Find(F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  return function != nullptr;
}

const Gtk& TheGtk() {
  static const Gtk gtk = [] {
    Gtk g;
    g.complete = Find(g.list_filters, "gtk_file_chooser_list_filters") &&
                 Find(g.remove_filter, "gtk_file_chooser_remove_filter") &&
                 Find(g.add_filter, "gtk_file_chooser_add_filter") &&
                 Find(g.get_filter, "gtk_file_chooser_get_filter") &&
                 Find(g.set_filter, "gtk_file_chooser_set_filter") &&
                 Find(g.filter_new, "gtk_file_filter_new") &&
                 Find(g.filter_get_name, "gtk_file_filter_get_name") &&
                 Find(g.filter_set_name, "gtk_file_filter_set_name") &&
                 Find(g.filter_add_custom, "gtk_file_filter_add_custom") &&
                 Find(g.filter_get_needed, "gtk_file_filter_get_needed") &&
                 Find(g.filter_filter, "gtk_file_filter_filter") &&
                 Find(g.object_ref, "g_object_ref") && Find(g.object_unref, "g_object_unref") &&
                 Find(g.slist_free, "g_slist_free");
    return g;
  }();
  return gtk;
}

// What one replacing filter asks: the filter it replaces, then the caller.
struct Offer {
  void* original;  // a reference of ours
  std::function<bool(const std::string&)> offered;
};

int Lists(const FilterInfo* info, void* data) {
  const auto* offer = static_cast<const Offer*>(data);
  if (!TheGtk().filter_filter(offer->original, info)) return 0;
  // A file without a local path (a remote place) is left to the pattern.
  if (info->filename == nullptr) return 1;
  return offer->offered(info->filename) ? 1 : 0;
}

void Release(void* data) {
  auto* offer = static_cast<Offer*>(data);
  TheGtk().object_unref(offer->original);
  delete offer;
}

}  // namespace

bool OfferOnlyInChooser(void* chooser, std::function<bool(const std::string& path)> offered) {
  const Gtk& gtk = TheGtk();
  if (!gtk.complete || chooser == nullptr) return false;
  GSList* const filters = gtk.list_filters(chooser);
  void* const current = gtk.get_filter(chooser);
  for (GSList* item = filters; item != nullptr; item = item->next) {
    void* original = gtk.object_ref(item->data);
    gtk.remove_filter(chooser, original);
  }
  for (GSList* item = filters; item != nullptr; item = item->next) {
    void* original = item->data;
    void* replacement = gtk.filter_new();
    gtk.filter_set_name(replacement, gtk.filter_get_name(original));
    gtk.filter_add_custom(replacement, gtk.filter_get_needed(original) | kFilterFilename, Lists,
                          new Offer{original, offered}, Release);
    gtk.add_filter(chooser, replacement);
    if (original == current) gtk.set_filter(chooser, replacement);
  }
  gtk.slist_free(filters);
  return true;
}

bool ChooserLists(void* chooser, const std::string& path) {
  const Gtk& gtk = TheGtk();
  if (!gtk.complete || chooser == nullptr) return true;
  void* const filter = gtk.get_filter(chooser);
  if (filter == nullptr) return true;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  FilterInfo info{kFilterFilename | kFilterDisplayName, path.c_str(), nullptr, name.c_str(),
                  nullptr};
  return gtk.filter_filter(filter, &info) != 0;
}

}  // namespace corvane
