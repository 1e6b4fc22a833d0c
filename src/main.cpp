// Kelvarin: an MD3 player in a room with a stencil mirror.
//
// With no arguments the program runs as it always has. The options only
// add: a data folder to start in, and a screenshot mode that draws a number
// of frames, writes the last one as PNG and ends (headless where there is
// no display).
// The entry is our own main on every platform, not SDL's replacement.
#define SDL_MAIN_HANDLED
#include "Screenshot.h"
#include "kelvarin_main.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

const char* const Usage = "usage: kelvarin [--data DIR] [--screenshot FILE.png] [--frames N] [--help] [--version]";

// Empty Data and Screenshot mean the option was not given; Parse refuses empty values, so the two
// cases stay distinct. Frames has an effect only when Screenshot is set.
struct TOptions {
  std::string Data;
  std::string Screenshot;
  int Frames = 60;
  bool Help = false;
  bool Version = false;
};

// The limit of seven digits keeps the value at 9999999 or less, so std::stoi cannot overflow and
// throw. "0060" gives 60, while "0", "-5" and "10x" give an empty result.
std::optional<int> PositiveNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 7 || Text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int Value = std::stoi(Text);
  if (Value <= 0) return {};
  return Value;
}

// False for anything not understood.
bool Parse(int argc, char** argv, TOptions& Options) {
  for (int I = 1; I < argc; ++I) {
    std::string Arg = argv[I], Value;
    // Names that take no value are left out here, so "--help=x" reaches the final else of the
    // chain and is refused.
    const bool HasValue = Arg == "--data" || Arg == "--screenshot" || Arg == "--frames" ||
                          Arg.rfind("--data=", 0) == 0 || Arg.rfind("--screenshot=", 0) == 0 ||
                          Arg.rfind("--frames=", 0) == 0;
    if (HasValue) {
      const std::size_t Equals = Arg.find('=');
      // The first equals sign splits the argument: "--data=a=b" becomes the name "--data" and the
      // value "a=b".
      if (Equals != std::string::npos) {
        Value = Arg.substr(Equals + 1);
        Arg.resize(Equals);
      } else if (I + 1 < argc) {
        // The next argument is taken as the value whatever it looks like, and the loop skips it:
        // in "--data --help" the folder is "--help".
        Value = argv[++I];
      } else {
        return false;
      }
      if (Value.empty()) return false;
    }
    if (Arg == "--data") {
      Options.Data = Value;
    } else if (Arg == "--screenshot") {
      Options.Screenshot = Value;
    } else if (Arg == "--frames") {
      const std::optional<int> N = PositiveNumber(Value);
      if (!N) return false;
      Options.Frames = *N;
    } else if (Arg == "--help" || Arg == "-h") {
      Options.Help = true;
    } else if (Arg == "--version") {
      Options.Version = true;
    } else {
      return false;
    }
  }
  return true;
}

void PrintHelp() {
  std::printf(
      "%s\n\n"
      "Shows an animated MD3 player in a textured room in front of a stencil mirror.\n"
      "Reads \"texture02.jpg\", \"floor.jpg\", \"wall.jpg\" and the player folder \"md3/\"\n"
      "from the working directory.\n\n"
      "  --data DIR          start in DIR: every file is read from there\n"
      "  --screenshot FILE   draw N frames, write the last one to FILE as PNG, and end;\n"
      "                      without a display this runs headless\n"
      "  --frames N          the frames drawn before the screenshot (default 60)\n"
      "  --help              this text\n"
      "  --version           the program's version\n\n"
      "Keys: c clip plane, s stencil, r room, m mirror surface, w wireframe;\n"
      "arrows move the player, Home/End turn it, Page Up/Page Down turn the scene.\n",
      Usage);
}

}  // namespace

int main(int argc, char** argv) {
  // Since SDL's own main is not used, SDL has to be told so before SDL_Init runs.
  SDL_SetMainReady();
  TOptions Options;
  // Exit status 2 stands for a bad command line; failures after this point end with 1.
  if (!Parse(argc, argv, Options)) {
    std::fprintf(stderr, "%s\n", Usage);
    return 2;
  }
  if (Options.Help) {
    PrintHelp();
    return 0;
  }
  if (Options.Version) {
    std::printf("kelvarin %s\n", KELVARIN_VERSION);
    return 0;
  }

  std::error_code Error;
  std::string Screenshot;
  // The path is made absolute before the working directory changes. Started in /a with "--data /b
  // --screenshot p.png", the picture goes to /a/p.png and not into the data folder.
  if (!Options.Screenshot.empty()) Screenshot = std::filesystem::absolute(Options.Screenshot, Error).string();
  if (!Options.Data.empty()) {
    std::filesystem::current_path(Options.Data, Error);
    if (Error) {
      std::fprintf(stderr, "kelvarin: cannot start in the data folder \"%s\": %s\n", Options.Data.c_str(),
                   Error.message().c_str());
      return 1;
    }
  }

  try {
    Application.Initialize();
  } catch (const std::exception& E) {
    if (Screenshot.empty()) {
      std::fprintf(stderr, "kelvarin: %s\n", E.what());
      return 1;
    }
    // A screenshot needs no display: draw offscreen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    try {
      // The failed first call left the application uninitialized, so this call does its full work
      // instead of returning early.
      Application.Initialize(true);
    } catch (const std::exception& Headless) {
      std::fprintf(stderr, "kelvarin: %s\n", Headless.what());
      return 1;
    }
  }

  int Status = 0;
  int Drawn = 0;
  if (!Screenshot.empty()) {
    // Counts the frames drawn: with Frames at 60 the first 59 calls return at once and the 60th
    // writes the picture. The captured locals live in main, which outlasts Run.
    AfterRenderScene = [&] {
      if (++Drawn < Options.Frames) return;
      try {
        WritePNG(Screenshot, Form1->ClientWidth(), Form1->ClientHeight(),
                 ReadPicture(Form1->ClientWidth(), Form1->ClientHeight()));
      } catch (const std::exception& E) {
        std::fprintf(stderr, "kelvarin: cannot write \"%s\": %s\n", Screenshot.c_str(), E.what());
        Status = 1;
      }
      AfterRenderScene = nullptr;
      Application.Terminate();
    };
  }
  Application.CreateForm(Form1);
  // CreateForm passes no exception from OnCreate on to here, because DoCreate hands it to the
  // application's handler. A failed start-up is therefore recognised by the missing context.
  if (!Screenshot.empty() && !RenderContext) {
    std::fprintf(stderr, "kelvarin: no picture: start-up made no rendering context\n");
    return 1;
  }
  Application.Run();
  return Status;
}
