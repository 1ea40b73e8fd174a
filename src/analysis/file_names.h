// The names of the files a run reads and writes in the project's directory, and of the program's
// own files (beside its executable or in the user's configuration directory).
#pragma once

namespace corvane {

inline constexpr char kMainFileName[] = "Main.pb";
inline constexpr char kCommonFileName[] = "CommonFile.pb";
inline constexpr char kEventMainFileName[] = "EventMain.pb";
inline constexpr char kEventMenuFileName[] = "EventMenu.pb";
inline constexpr char kEventGadgetFileName[] = "EventGadget.pb";
inline constexpr char kEventWindowFileName[] = "EventWindow.pb";
inline constexpr char kLoadLanguageFileName[] = "LoadLanguage.pb";
inline constexpr char kCatalogFileName[] = "Catalog";

inline constexpr char kSettingsFileName[] = "CV4.INI";
inline constexpr char kUserListFileName[] = "UserList.INI";

}  // namespace corvane
