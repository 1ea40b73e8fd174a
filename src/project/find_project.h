// Finding the project a command line means: a project file, a directory that holds exactly one,
// or a file in such a directory (an IDE passes the source file it has open, or its directory).
#pragma once

#include <string>

namespace corvane {

struct FoundProject {
  // The project file, absolute; empty when none was found.
  std::string path;
  // Why none was found, naming the candidates when there are several.
  std::string error;
};

FoundProject FindProject(const std::string& argument);

}  // namespace corvane
