// UTF-8 and the UTF-16 of the Windows API, for text and for paths.
#pragma once

#include <windows.h>
// windows.h names a macro after a Win32 call whose name fs.h uses for a function of its own.
#undef CreateDirectory

#include <algorithm>
#include <string>
#include <string_view>

namespace corvane {

inline std::wstring Widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

inline std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

// A UTF-8 path with "/" as separator, without a "\\?\" prefix.
inline std::string FromWinPath(std::wstring wide) {
  if (wide.starts_with(L"\\\\?\\UNC\\")) {
    wide = L"\\\\" + wide.substr(8);
  } else if (wide.starts_with(L"\\\\?\\")) {
    wide = wide.substr(4);
  }
  std::replace(wide.begin(), wide.end(), L'\\', L'/');
  return Narrow(wide);
}

}  // namespace corvane
