// Kelvarin: an MD3 player in a room with a stencil mirror.
//
// With no arguments the program runs as it always has. The options only
// add: a data folder to start in, player packs read over it, the player,
// skin, level of detail, animations, keys and window size the viewer
// starts with, a list of the players, a load report, and a screenshot mode
// that draws a number of frames, writes the last one as PNG and ends
// (headless where there is no display), or all of them as the animated
// WebP of a turntable.
// The entry is our own main on every platform, not SDL's replacement.
#define SDL_MAIN_HANDLED
#include "AnimationConfig.h"
#include "CommandLine.h"
#include "ContactSheet.h"
#include "DataFolder.h"
#include "DataFiles.h"
#include "LoadContext.h"
#include "PackCheck.h"
#include "PlayerFiles.h"
#include "Screenshot.h"
#include "Turntable.h"
#include "Utf8.h"
#include "Viewer.h"
#include "WeaponFiles.h"
#include "WindowScreenshot.h"
#include "kelvarin_main.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace {

// --list-animations: the rows of the player's animation.cfg as the file
// gives them; a player without one says so, and both end with status 0.
int ListAnimations(const TLoadContext& Loading, const std::string& PlayerFolder) {
  TAnimationTable Rows{};
  bool Found = false;
  // Named as a failed file always is: the file and the line, then why.
  if (const std::optional<ELoadError> Failure = LoadFailure(TLoadPlace{PlayerFolder + "animation.cfg", 0}, [&] {
        Found = LoadAnimationRows(Loading, Rows, PlayerFolder + "animation.cfg");
      })) {
    Application.HandleException(*Failure);
    return 1;
  }
  if (!Found) {
    std::fprintf(stderr, "kelvarin: the player %s has no animation.cfg\n", PlayerFolder.c_str());
    return 0;
  }
  for (const std::string& Line : AnimationListLines(Rows)) std::printf("%s\n", Line.c_str());
  return 0;
}

// --check: the players and weapons read as the drawing in either look reads
// them, one line per problem and the summary (or one JSON document) on
// stdout; 1 with errors, else 0.
int CheckPacksAndSay(const TLoadContext& Loading, const TCheckRequest& Request, bool Json) {
  const TCheckResult Result = CheckPacks(Loading, Request);
  if (Json) {
    std::fputs(CheckJson(Result).c_str(), stdout);
  } else {
    for (const TCheckProblem& Problem : Result.Problems) std::printf("%s\n", CheckProblemLine(Problem).c_str());
    std::printf("%s\n", CheckSummaryLine(Result).c_str());
  }
  std::fflush(stdout);
  return CheckStatus(Result);
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  const TCommandLineResult Parsed = ParseCommandLine(ProgramArguments(argc, argv));
  if (const std::optional<int> Status = CommandLineOutcome(Parsed)) return *Status;
  const TCommandLine& Options = std::get<TCommandLine>(Parsed);
  // A batch run must not wait for someone to close a message box.
  Application.MessageBoxes =
      Options.Screenshot.empty() && Options.Turntable.empty() && Options.Sheet.empty() && !Options.ListPlayers &&
      !Options.ListAnimations && !Options.ListWeapons;
  // What the viewer starts with; the form takes it once the stack is built.
  TViewerOptions ViewerOptions = Options.Viewer;

  // Every path of the command line is absolute by now. F12's screenshots go
  // where the program was started, as a relative --screenshot would.
  // A turntable is a screenshot run whose frames all go into its file.
  const std::string& Screenshot = Options.Turntable.empty() ? Options.Screenshot : Options.Turntable;
  std::error_code Here;
  const std::filesystem::path Start = std::filesystem::current_path(Here);
  if (!Here) ViewerOptions.ScreenshotFolder = Utf8Name(Start);
  // The data folder: --data, else the working directory when it holds
  // sample data, else the one found beside the program; every relative
  // name is then read from there.
  const TDataFolder DataFolder =
      ChooseDataFolder(Options.Data, Utf8Name(Start), DataFolderCandidates(ProgramFolder()));
  // What every file is read through, from the data folder; the form takes
  // it once the stack is built.
  auto Loading = std::make_unique<TLoadContext>(DataFolder.Folder);
  Loading->Report.Enabled = Options.Verbose;
  if (const std::string Line = DataFolder.ReportLine(); !Line.empty()) Loading->Report.Write(Line);
  // The program starts in its data folder, as it always has, though nothing
  // is read through the working directory any more.
  if (DataFolder.From == TDataFolder::TFrom::Given || DataFolder.From == TDataFolder::TFrom::Found) {
    std::error_code Error;
    std::filesystem::current_path(Utf8Path(DataFolder.Folder), Error);
    if (Error) {
      std::fprintf(stderr, "kelvarin: %s: cannot start in \"%s\": %s\n",
                   DataFolder.From == TDataFolder::TFrom::Given ? "--data" : "the data folder",
                   DataFolder.Folder.c_str(), Error.message().c_str());
      return CommandLineErrorStatus;
    }
  }

  // The stack every file of the scene is read through. The check counts a
  // damaged pack among its problems.
  TCheckRequest Check;
  if (Options.Check) Loading->Files.OnMessage = [&](const std::string& Line) { Check.SourceMessages.push_back(Line); };
  std::string PlayerFolder = Options.Viewer.PlayerFolder;
  if (const std::string Wrong = BuildStack(*Loading, Options.Packs, PlayerFolder, Options.PlayerName); !Wrong.empty()) {
    std::fprintf(stderr, "kelvarin: %s\n", Wrong.c_str());
    return CommandLineErrorStatus;
  }
  // A pack opened as a file manager opens it shows its first player; a
  // pack without one, the data folder's. Said once the run goes on.
  std::string PlayerLine;
  if (Options.FirstPackPlayer) {
    const char* const Packs = Options.Packs.size() == 1 ? "pack" : "packs";
    if (const std::string First = FirstPlayerOf(Options.Packs); !First.empty()) {
      PlayerFolder = std::string(PlayersFolder) + First + "/";
      PlayerLine = "player: " + First + " (the first of the " + Packs + ")";
    } else {
      PlayerLine = "player: " + ShownPlayerFolder(ViewerOptions) + " (the " + Packs + " hold" +
                   (Options.Packs.size() == 1 ? "s" : "") + " no player)";
    }
  }
  ViewerOptions.PlayerFolder = PlayerFolder;
  // The player folder every check below and the viewer read.
  const std::string ChosenPlayer = ViewerPlayerFolder(ViewerOptions);
  if (Options.ListWeapons) {
    const std::vector<std::string> Lines = WeaponListLines(Loading->Files);
    for (const std::string& Line : Lines) std::printf("%s\n", Line.c_str());
    if (Lines.empty())
      std::fprintf(stderr, "kelvarin: no weapon in the data folder or the packs (none has models/weapons2/NAME/NAME.md3)\n");
    if (!Options.ListPlayers) return 0;
  }
  if (Options.ListPlayers) {
    const std::vector<std::string> Lines = PlayerListLines(Loading->Files);
    for (const std::string& Line : Lines) std::printf("%s\n", Line.c_str());
    if (Lines.empty())
      std::fprintf(stderr, "kelvarin: no player in the data folder or the packs (none has models/players/NAME/lower.md3)\n");
    return 0;
  }
  // A chosen player or skin that is not there stops the run as a bad value does.
  const bool PlayerGiven = !Options.Viewer.PlayerFolder.empty() || !Options.PlayerName.empty();
  const std::string& Shown = Options.PlayerName.empty() ? Options.Viewer.PlayerFolder : Options.PlayerName;
  if (const std::string Wrong =
          PlayerChoiceError(*Loading, ChosenPlayer, Shown, PlayerGiven, ViewerOptions.Skin, Options.SkinChosen);
      !Wrong.empty()) {
    std::fprintf(stderr, "kelvarin: %s\n", Wrong.c_str());
    return CommandLineErrorStatus;
  }
  if (Options.ListAnimations) return ListAnimations(*Loading, ChosenPlayer);
  // So does a chosen weapon that the stack lacks.
  if (!ViewerOptions.Weapon.empty()) {
    if (const std::string Wrong = WeaponChoiceError(Loading->Files, ViewerOptions.Weapon); !Wrong.empty()) {
      std::fprintf(stderr, "kelvarin: %s\n", Wrong.c_str());
      return CommandLineErrorStatus;
    }
  }
  if (Options.Check) {
    Check.PlayerFolder = PlayerGiven ? ChosenPlayer : std::string();
    Check.Packs = !Options.Packs.empty();
    Check.Weapon = ViewerOptions.Weapon;
    return CheckPacksAndSay(*Loading, Check, Options.Json);
  }
  if (!PlayerLine.empty()) {
    std::printf("%s\n", PlayerLine.c_str());
    std::fflush(stdout);
  }
  // A player without a "default" skin wears its first one.
  if (!Options.SkinChosen) {
    const std::string Instead = SkinInstead(*Loading, ChosenPlayer, ViewerOptions.Skin);
    if (!Instead.empty()) {
      Loading->Report.Write("skin: the player " + ChosenPlayer + " has no \"" + ViewerOptions.Skin + "\" skin, \"" + Instead +
                 "\" is used");
      std::printf("skin: %s (the player has no \"%s\" skin)\n", Instead.c_str(), ViewerOptions.Skin.c_str());
      std::fflush(stdout);
      ViewerOptions.Skin = Instead;
    }
  }

  try {
    Application.Initialize();
  } catch (const std::exception& E) {
    if (Screenshot.empty() && Options.Sheet.empty()) {
      std::fprintf(stderr, "kelvarin: %s\n", E.what());
      return 1;
    }
    // A screenshot needs no display: draw offscreen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    try {
      Application.Initialize(true);
    } catch (const std::exception& Headless) {
      std::fprintf(stderr, "kelvarin: %s\n", Headless.what());
      return 1;
    }
  }

  // --sheet: every cell drawn in a context of its own, no form.
  if (!Options.Sheet.empty()) return RunContactSheet(Options, *Loading, ViewerOptions, ChosenPlayer, PlayerGiven);

  int Status = 0;
  int Drawn = 0;
  bool Written = false;
  // The status as the run stands. A lost display ends the program with it
  // once it was asked to quit (QuitStatus): a window run then ends with 0,
  // a screenshot run with 1 unless its picture was written.
  const auto Outcome = [&]() -> int {
    if (Application.MainFormFailed()) return 1;
    // Closed before the last frame (Escape among --keys, the window manager):
    // a batch run must not take the missing picture for a good one.
    if (!Screenshot.empty() && !Written) return 1;
    // A batch run must notice that the picture came with a message.
    if (!Screenshot.empty() && Application.ExceptionsShown > 0) return 1;
    return Status;
  };
  Application.QuitStatus = Outcome();
  Application.CreateForm(Form1, ViewerOptions, std::move(Loading), DataFolder);
  if (!Screenshot.empty() && !Form1->RenderContext) {
    // Without a window the message is out already; say only why no picture.
    if (!Application.MainFormFailed())
      std::fprintf(stderr, "kelvarin: no picture: start-up made no rendering context\n");
    return 1;
  }
  // --turntable: the scene at its first frame; each frame drawn goes into
  // the file, and the next one is posed.
  std::optional<TTurntable> Turntable;
  if (!Options.Turntable.empty()) {
    Turntable.emplace(Form1->Scene, Options.Frames, Options.Quality);
    Turntable->Begin(Form1->Scene);
  }
  const int FramesToDraw = Turntable ? Turntable->FramesToDraw() : Options.Frames;
  // The last frame's pixels are read before the swap; the file is written
  // after it.
  std::vector<std::uint8_t> Picture;
  bool Last = false;
  if (!Screenshot.empty()) {
    TForm1& Form = *Form1;
    Form.AfterRenderScene = [&] {
      const int Width = Form.ClientWidth(), Height = Form.ClientHeight();
      if (Turntable) Turntable->TakeFrame(Form.Scene, Width, Height, ReadPicture(Width, Height));
      if (++Drawn < FramesToDraw) return;
      Last = true;
      if (!Turntable) Picture = ReadPicture(Width, Height);
      Form.AfterRenderScene = nullptr;  // last, as it destroys this very function
    };
    Form.AfterSwap = [&] {
      if (!Last) return;
      Written = true;
      const int Width = Form.ClientWidth(), Height = Form.ClientHeight();
      try {
        if (Turntable)
          Turntable->Write(Screenshot);
        else
          WritePNG(Screenshot, Width, Height, Picture);
      } catch (const std::exception& E) {
        std::fprintf(stderr, "kelvarin: cannot write \"%s\": %s\n", Screenshot.c_str(), E.what());
        Status = 1;
      }
      Application.QuitStatus = Outcome();
      Application.Terminate();
      // Last, as it destroys this very function.
      Form.AfterSwap = nullptr;
    };
  }
  Application.Run();
  if (!Application.MainFormFailed() && !Screenshot.empty() && !Written)
    std::fprintf(stderr, "kelvarin: no picture: the window was closed after %d of %d frames, \"%s\" was not written\n",
                 std::max(Drawn - (FramesToDraw - Options.Frames), 0), Options.Frames, Screenshot.c_str());
  // Also for the window's destruction, which the static destructors leave
  // to the end of the process.
  const int Final = Outcome();
  Application.QuitStatus = Final;
  return Final;
}
