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
  if (V.TurnChosen) std::printf("turn: %g\n", double(V.Turn));
  if (V.CameraChosen) {
    const TCameraView& C = V.Camera;
    std::printf("camera: %g,%g,%g", double(C.Turn), double(C.Tilt), double(C.Distance));
    if (C.CentreGiven) std::printf(",%g,%g,%g,%g", double(C.X), double(C.Y), double(C.Z), double(C.Lift));
    std::printf("\n");
  }
  if (V.BackdropChosen) std::printf("backdrop: #%02X%02X%02X\n", V.Backdrop.R, V.Backdrop.G, V.Backdrop.B);
  for (const std::string& Pack : Options.Packs) std::printf("pack: %s\n", Pack.c_str());
  return 0;
}
