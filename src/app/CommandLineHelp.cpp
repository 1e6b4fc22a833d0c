// The command line's texts, made from its table of options and the key
// table: the usage line, the help of --help and the man page's lists, and
// what a parsed command line says before the run starts.
#include "CommandLine.h"

#include "CommandLineTable.h"
#include "KeyTable.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

std::optional<int> CommandLineOutcome(const TCommandLineResult& Parsed) {
  if (const auto* Error = std::get_if<TCommandLineError>(&Parsed)) {
    std::fprintf(stderr, "kelvarin: %s\n", Error->Message.c_str());
    if (Error->ShowUsage) std::fprintf(stderr, "%s\n", UsageLine().c_str());
    return CommandLineErrorStatus;
  }
  const TCommandLine& Options = std::get<TCommandLine>(Parsed);
  if (Options.Help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (Options.Version) {
    std::printf("kelvarin %s\n", KELVARIN_VERSION);
    return 0;
  }
  for (const std::string& Note : Options.Notes) std::fprintf(stderr, "kelvarin: %s\n", Note.c_str());
  return std::nullopt;
}

std::string UsageLine() {
  std::string Line = "usage: kelvarin";
  for (const TOption& Row : CommandLineOptions()) {
    Line += " [";
    if (Row.Short) Line += std::string(Row.Short) + "|";
    Line += Row.Name;
    if (Row.ValueName) Line += std::string(" ") + Row.ValueName;
    Line += "]";
  }
  return Line;
}

namespace {

constexpr std::size_t HelpColumn = 30;

// One entry of the help: the left side padded to the help's column, the
// help's lines after the first indented under it.
std::string HelpEntry(std::string Left, std::string_view Help) {
  Left.resize(std::max(Left.size() + 1, HelpColumn), ' ');
  for (const char C : Help) {
    Left += C;
    if (C == '\n') Left += std::string(HelpColumn, ' ');
  }
  return Left + '\n';
}

}  // namespace

std::string HelpText() {
  std::string Text = UsageLine() +
                     "\n\n"
                     "Shows an animated MD3 player in a textured room in front of a stencil mirror.\n"
                     "Reads \"texture02.jpg\", \"floor.jpg\", \"wall.jpg\" and the player folder \"md3/\"\n"
                     "from the data folder: --data, else the working directory when it holds them,\n"
                     "else the data installed or built beside the program. Every option with a value\n"
                     "may also be written --option=value; relative paths are taken from where the\n"
                     "program was started. A bare FILE.pk3 or FOLDER is read as --pack (a folder of a\n"
                     "player's .md3 files as --player), a FILE.md3 as --player of its folder; packs\n"
                     "given only bare (no --pack, no --player) show their first player. Dropped on\n"
                     "the window, each opens the same way, over the packs already read.\n\n";
  for (const TOption& Row : CommandLineOptions()) {
    std::string Left = "  ";
    Left += Row.Short ? std::string(Row.Short) + ", " : std::string("    ");
    Left += Row.Name;
    if (Row.ValueName) Left += std::string(" ") + Row.ValueName;
    Text += HelpEntry(Left, Row.Help);
  }
  Text +=
      "\nA bad option or value ends the program with status 2 before anything starts;\n"
      "a screenshot run that showed a message, or whose window was closed before the\n"
      "picture was written (Escape among --keys), ends with status 1.\n"
      "\nKeys (the letters in the case shown; held keys act once per drawn frame):\n";
  for (const TKeyRow& Row : KeyTable)
    if (Row.Kind != TKeyKind::Mouse) Text += HelpEntry("  " + KeyNames(Row), KeyHelp(Row));
  Text += "Mouse:\n";
  for (const TKeyRow& Row : KeyTable)
    if (Row.Kind == TKeyKind::Mouse) Text += HelpEntry("  " + KeyNames(Row), KeyHelp(Row));
  return Text;
}

namespace {

// Text for roff: backslashes and minus signs escaped, and a line that would
// begin with a control character made plain.
std::string Roff(std::string_view Text) {
  std::string Out;
  if (!Text.empty() && (Text[0] == '.' || Text[0] == '\'')) Out = "\\&";
  for (const char C : Text) {
    if (C == '\\') Out += "\\e";
    else if (C == '-') Out += "\\-";
    else Out += C;
  }
  return Out;
}

}  // namespace

std::string ManPageOptions() {
  std::string Text;
  for (const TOption& Row : CommandLineOptions()) {
    Text += ".TP\n";
    if (Row.Short) Text += "\\fB" + Roff(Row.Short) + "\\fR, ";
    Text += "\\fB" + Roff(Row.Name) + "\\fR";
    if (Row.ValueName) Text += std::string(" \\fI") + Roff(Row.ValueName) + "\\fR";
    Text += '\n';
    // The help's lines are wrapped for a terminal; roff fills them itself.
    std::string Help = Row.Help;
    std::replace(Help.begin(), Help.end(), '\n', ' ');
    Text += Roff(Help) + '\n';
  }
  return Text;
}

std::string ManPageKeys() {
  std::string Text;
  // A key's name in bold, quoted where it holds a space ("Page Up").
  const auto Bold = [](const TKey& Key) {
    const std::string Name = Roff(KeyName(Key));
    return Name.find(' ') == std::string::npos ? Name : "\"" + Name + "\"";
  };
  for (const TKeyRow& Row : KeyTable) {
    Text += ".TP\n";
    if (HasSecond(Row))
      Text += ".BR " + Bold(Row.First) + " \" / \" " + Bold(Row.Second) + (Row.Kind == TKeyKind::Held ? " \" (held)\"" : "");
    else
      Text += ".B " + Bold(Row.First);
    std::string Help = KeyHelp(Row);
    std::replace(Help.begin(), Help.end(), '\n', ' ');
    Text += '\n' + Roff(Help) + '\n';
  }
  return Text;
}
