// Paths in corvane-cli's messages, named as the user can open them from where the command ran.
#pragma once

#include <string>

namespace corvane {

// `path` (absolute) relative to the current directory when it lies below it
// ("p/EventGadget.pb"), else as it is.
std::string UserPath(const std::string& path);

}  // namespace corvane
