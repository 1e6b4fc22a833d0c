// The command line: one table row per option, from which the parser, the
// usage line, the help text and the error messages are all made, so they
// cannot disagree. Parsing never exits; it returns the options or the one
// line that says what is wrong.
#pragma once

#include "ViewerOptions.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The status of a run that a bad command line stopped before anything started.
inline constexpr int CommandLineErrorStatus = 2;
// The frames of a turntable without --frames: 5 degrees a frame.
inline constexpr int TurntableDefaultFrames = 72;

// A contact sheet's cell: the player's picture above the strip of its
// caption, at most as wide as the sheet may be (2048).
inline constexpr int SheetWidth = 2048;
inline constexpr int SheetCaptionHeight = 40;
inline constexpr int MinCellWidth = 32, MaxCellWidth = SheetWidth;
inline constexpr int MinCellHeight = SheetCaptionHeight + 16, MaxCellHeight = 4096;
// The sheet's background without --backdrop: a grey that neither light nor
// dark skins vanish into.
inline constexpr TColour SheetBackdrop{128, 128, 128};

struct TCommandLine {
  std::string Data;        // absolute; empty: the working directory
  std::string Screenshot;  // absolute; empty: the window as usual
  int Frames = 60;
  // --turntable: the animated WebP (absolute; empty: none), and --quality
  // (none: lossless).
  std::string Turntable;
  std::optional<int> Quality;
  // --sheet: the contact sheet's PNG (absolute; empty: none), and --cell,
  // the size of each of its cells.
  std::string Sheet;
  int CellWidth = 192, CellHeight = 256;
  bool Help = false;
  bool Version = false;
  bool Verbose = false;
  // PlayerFolder, when given, is absolute and ends in a path separator.
  // LevelOfDetail is --lod's.
  TViewerOptions Viewer;
  // --pack, in the order given, each absolute: a .pk3/.zip file or a folder.
  std::vector<std::string> Packs;
  // --player NAME with --pack: the player models/players/NAME/ of the
  // stack (set, as given, instead of Viewer.PlayerFolder when NAME is no
  // folder).
  std::string PlayerName;
  bool ListPlayers = false;
  bool ListAnimations = false;
  bool ListWeapons = false;
  // --check, and its --json.
  bool Check = false;
  bool Json = false;
  bool SkinChosen = false;  // --skin was given
  // The packs all came as bare paths (as a file manager opens one) and no
  // player was chosen: the player shown is the first of the packs.
  bool FirstPackPlayer = false;
  // Options that were accepted but change nothing, one line each.
  std::vector<std::string> Notes;
};

struct TCommandLineError {
  std::string Message;      // names the option and what is wrong, no program name
  bool ShowUsage = false;   // an unknown option or a stray argument
};

using TCommandLineResult = std::variant<TCommandLine, TCommandLineError>;

// Args are the arguments after the program's name. Relative paths are taken
// from the working directory at the time of the call.
TCommandLineResult ParseCommandLine(const std::vector<std::string>& Args);

// What the command line settles alone, said as kelvarin says it: a bad line
// (on stderr, with the usage line where it helps), --help, --version; and
// the notes of options that change nothing (on stderr). The status to end
// with, or none when the run goes on with the options.
std::optional<int> CommandLineOutcome(const TCommandLineResult& Parsed);

// What a bare path opens, on the command line and dropped on the window:
// the option it stands for ("--pack" or "--player") and its value (a
// player's folder for an .md3), or what is wrong with it (a .pk3 or .md3
// that is not there); neither for a path that names nothing of these.
struct TBarePath {
  const char* Option = nullptr;
  std::string Value;
  std::string Wrong;
};
TBarePath OpenBarePath(const std::string& Arg);

// "usage: kelvarin [--data DIR] ..."
std::string UsageLine();
// The whole --help text, ending in a line end.
std::string HelpText();

// The options as the OPTIONS section of a man page (roff, one ".TP" entry
// per row of the table, in its order), so that the man page and --help
// cannot disagree.
std::string ManPageOptions();
// The keys and the mouse as the KEYS section of a man page, one ".TP" entry
// per row of the key table, in its order.
std::string ManPageKeys();
