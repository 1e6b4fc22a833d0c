// The command line without the rest of the program: parses its arguments
// as kelvarin does and prints the outcome. It is built from the parser, the
// option table and the run time alone, linking neither SDL nor GL, and the
// tests compare what it prints with what kelvarin prints.
#include "CommandLine.h"
#include "Utf8.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv) {
  const TCommandLineResult Parsed = ParseCommandLine(ProgramArguments(argc, argv));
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
  const TViewerOptions& V = Options.Viewer;
  std::printf("player: %s\n", ViewerPlayerFolder(V).c_str());
  std::printf("skin: %s\n", V.Skin.c_str());
  std::printf("legs: %s\n", AnimationNames[static_cast<std::size_t>(V.LegsRow)]);
  std::printf("torso: %s\n", AnimationNames[static_cast<std::size_t>(V.TorsoRow)]);
  std::printf("keys: %s\n", V.Keys.c_str());
  std::printf("size: %d x %d%s\n", V.ClientWidth, V.ClientHeight, V.SizeChosen ? " (client)" : "");
  std::printf("level of detail: %d\n", V.LevelOfDetail);
  return 0;
}
