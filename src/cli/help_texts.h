// The --help texts of corvane-cli and its commands, written out as a person would read them.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace corvane {

inline constexpr char kVersionText[] = "corvane-cli 5.20";

// CLI11's help formatter replaced by the texts of help_texts.cpp, chosen by the command's name.
class HelpTexts : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
};

}  // namespace corvane
