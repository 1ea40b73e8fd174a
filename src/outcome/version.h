// The --version text of corvane-cli and the desktop program, as GNU tools print it: the program,
// the package and its version on the first line, then the copyright and the licence.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The version of the build ("5.20").
std::string_view Version();

// "PROGRAM (Corvane) VERSION", then the copyright and licence lines; each line ends in "\n".
std::string VersionText(std::string_view program);

}  // namespace corvane
