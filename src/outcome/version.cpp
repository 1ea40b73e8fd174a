/*
 * Builds the --version text around the CORVANE_VERSION the build defines; the #error stops a build
 * that does not set it.
 */
#include "outcome/version.h"

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION is set by the build (the project's version)"
#endif

namespace corvane {

std::string_view Version() { return CORVANE_VERSION; }

std::string VersionText(std::string_view program) {
  // Only the first line varies with `program`; the rest is shared.
  return std::string(program) + " (Corvane) " + std::string(Version()) +
         "\n"
         "Copyright (C) 2026 Corvane developers\n"
         "Licence: the Corvane licence agreement. Anyone may use, copy and pass on Corvane,\n"
         "privately or commercially, with the licence text unchanged; the code it writes is\n"
         "the user's. There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace corvane
