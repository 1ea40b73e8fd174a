// corvane-cli generate: one generation run, its log, and what the exit status says; and the
// project opening it shares with report and migrate.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "cli/command_line.h"
#include "project/project_file.h"
#include "project/project_state.h"

namespace corvane {

class DirectoryLock;
struct RunContext;

// Runs "generate" with what the command line gave. Returns the exit status.
int GenerateCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err);

// A run stopped by a common file: the status, after naming the file of a refused project (an
// unreadable one is named among the failures); 0 for any other run.
int CommonFileStop(const RunContext& run, std::ostream& err);

// The folders outside the project the run may write in: those `given` on the command line, then
// those the settings file allows for every project and for `project` (the project file).
std::vector<std::string> AllowedOutside(const std::vector<std::string>& given,
                                        const std::string& project);

// Finds the project named by `argument` and reads its project file into `state`, `model` and
// `project_host`; 0, or the exit status after telling why not (the project file named with the
// system's reason). With `lock`, the project directory's lock is taken first and held by `lock`
// to the end of the command: a second command on the project waits, and reads the project file
// only once this one has written it.
int ReadProjectFile(const std::string& argument, SourceModel& model, ProjectState& state,
                    PlainProjectHost& project_host, std::ostream& err,
                    DirectoryLock* lock = nullptr, int wait_seconds = 0);

// Reads the project as ReadProjectFile does, then the user gadget list (`user_gadgets`, else
// the desktop program's when it exists); 0, or the exit status after telling why not.
int OpenProject(const std::string& argument, const std::optional<std::string>& user_gadgets,
                SourceModel& model, ProjectState& state, PlainProjectHost& project_host,
                std::ostream& err, DirectoryLock* lock = nullptr, int wait_seconds = 0);

// A command that changes nothing (a dry run, report) on a project whose migration a killed run
// left unfinished would read half of it: exit status 2, after telling to run migrate. 0 for
// any other project, or when `changes_nothing` is false (the run itself recovers it).
int RefuseUnfinishedMigration(const ProjectState& state, bool changes_nothing, std::ostream& err);

}  // namespace corvane
