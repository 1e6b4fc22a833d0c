// The command line without the rest of the program: parses its arguments
// as kelvarin does and prints the outcome. It is built from the parser, the
// option table and the run time alone, linking neither SDL nor GL, and the
// tests compare what it prints with what kelvarin prints.
#include "CommandLine.h"
#include "Utf8.h"

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

int main(int argc, char** argv) {
  const TCommandLineResult Parsed = ParseCommandLine(ProgramArguments(argc, argv));
  if (const std::optional<int> Status = CommandLineOutcome(Parsed)) return *Status;
  const TCommandLine& Options = std::get<TCommandLine>(Parsed);
  const TViewerOptions& V = Options.Viewer;
  std::printf("player: %s\n", ViewerPlayerFolder(V).c_str());
  std::printf("skin: %s\n", V.Skin.c_str());
  std::printf("legs: %s\n", AnimationNames[static_cast<std::size_t>(V.LegsRow)]);
  std::printf("torso: %s\n", AnimationNames[static_cast<std::size_t>(V.TorsoRow)]);
  std::printf("keys: %s\n", V.Keys.c_str());
  std::printf("size: %d x %d%s\n", V.ClientWidth, V.ClientHeight, V.SizeChosen ? " (client)" : "");
  std::printf("level of detail: %d\n", V.LevelOfDetail);
  std::printf("look: %s\n", V.Look == TLook::Game ? "game" : "seed");
  if (V.TimeHeld) std::printf("time: %g\n", V.Time);
  return 0;
}
