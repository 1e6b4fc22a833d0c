// The command line's table of options, shared by its parser
// (CommandLine.cpp) and its texts: the usage line, the help and the man
// page (CommandLineHelp.cpp).
#pragma once

#include "CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The action of a row: checks the value and stores it; returns what is
// wrong (without the option's name), or nothing.
using TApply = std::string (*)(const std::string& Value, TCommandLine& Options);

struct TOption {
  const char* Name;
  const char* Short;      // nullptr: none
  const char* ValueName;  // nullptr: a flag
  const char* Help;       // lines after the first are indented under it
  TApply Apply;
  bool Repeatable = false;  // may be given more than once
};

// The rows, in the order of the usage line and the help.
std::span<const TOption> CommandLineOptions();

// What the rows share.
inline std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

// In CommandLineView.cpp: decimal digits only, so "+5", " 5" and "5 " are
// no numbers (the largest long long for a number beyond it); and the rows
// of the view, --time, --turn, --camera, --backdrop and --explain.
std::optional<long long> Digits(std::string_view Text);
std::string ApplyTime(const std::string& Value, TCommandLine& Options);
std::string ApplyTurn(const std::string& Value, TCommandLine& Options);
std::string ApplyCamera(const std::string& Value, TCommandLine& Options);
std::string ApplyBackdrop(const std::string& Value, TCommandLine& Options);
std::string ApplyExplain(const std::string& Value, TCommandLine& Options);
