#include "OpenDropped.h"

#include "CommandLine.h"
#include "PlayerFiles.h"
#include "Reload.h"
#include "Utf8.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

std::string AbsolutePath(const std::string& Path) {
  std::error_code Error;
  fs::path Whole = fs::absolute(Utf8Path(Path), Error);
  if (Error) Whole = Utf8Path(Path);
  return Utf8Name(Whole.lexically_normal());
}

// A context for the stack built anew: the form's data folder and report.
std::unique_ptr<TLoadContext> ContextLike(const TLoadContext& Loading) {
  auto Fresh = std::make_unique<TLoadContext>(Loading.Folder());
  // The switch and the sink only: the observer stays the fresh context's
  // own, which counts into its own summary.
  Fresh->Report.Enabled = Loading.Report.Enabled;
  Fresh->Report.Sink = Loading.Report.Sink;
  return Fresh;
}

// The stack of Packs with the player folder PlayerOnDisk on top, as start-up
// builds it; PlayerOnDisk becomes the player's data path. The packs' lines
// (a damaged archive) were said when each was first added: not again.
void Build(TLoadContext& Loading, const std::vector<std::string>& Packs, std::string& PlayerOnDisk) {
  Loading.Files.OnMessage = [](const std::string&) {};
  BuildStack(Loading, Packs, PlayerOnDisk, "");
  Loading.Files.OnMessage = nullptr;
}

// The player's skin by the rule of start-up: "default", else its first.
std::string SkinOf(const TLoadContext& Loading, const std::string& Folder) {
  const std::string Instead = SkinInstead(Loading, Folder, "default");
  return Instead.empty() ? std::string("default") : Instead;
}

void NotOpened(const std::string& Why) { Say("not opened: " + Why); }

}  // namespace

TLoadFailures OpenDroppedFile(const std::string& File, TScene& Scene, std::unique_ptr<TLoadContext>& Loading,
                              const TWindowContext& Context) {
  const TBarePath Bare = OpenBarePath(File);
  if (!Bare.Wrong.empty()) {
    NotOpened(Bare.Wrong);
    return {};
  }
  if (!Bare.Option) {
    NotOpened(Quoted(File) + " is no .pk3, .md3 or folder");
    return {};
  }
  const std::string Path = AbsolutePath(Bare.Value);
  auto Fresh = ContextLike(*Loading);
  std::vector<std::string> Packs = Loading->Packs;
  std::string Folder;  // as TViewerOptions::PlayerFolder names it
  std::string PlayerLine;
  bool Stays = false;  // the player shown stays, read again
  if (std::string_view(Bare.Option) == "--pack") {
    std::vector<std::string> Messages;
    bool Opened = true;
    const std::string First = FirstPlayerOf({Path}, &Messages, &Opened);
    if (!Opened) {
      // A damaged archive: the stack's line, as a failed file.
      std::string Why = Messages.empty() ? std::string("not a readable archive") : Messages.front();
      if (const std::string_view Skipped = ", skipped"; Why.size() > Skipped.size() &&
                                                         Why.compare(Why.size() - Skipped.size(), Skipped.size(), Skipped) == 0)
        Why.resize(Why.size() - Skipped.size());
      Say("open: " + File + " failed, the player stays as it was");
      return {ELoadError(TLoadPlace{Path, 0}, Why)};
    }
    // A folder's damaged archives are skipped, and said, as at start-up.
    for (const std::string& Line : Messages) std::fprintf(stderr, "kelvarin: %s\n", Line.c_str());
    std::fflush(stderr);
    Packs.push_back(Path);
    if (!First.empty()) {
      std::string None;
      Build(*Fresh, Packs, None);
      Folder = std::string(PlayersFolder) + First + "/";
      PlayerLine = "player: " + First + " (the first of the pack)";
    } else {
      // No player in it: the player shown stays, read again over it.
      std::string Player = Loading->PlayerOnDisk;
      Build(*Fresh, Packs, Player);
      Folder = Scene.ViewerOptions.PlayerFolder;
      Stays = true;
      PlayerLine = "player: " + ShownPlayerFolder(Scene.ViewerOptions) + " (the pack holds no player)";
    }
  } else {
    // A player's folder, with the separator at its end that the loaders
    // append file names to.
    std::string OnDisk = Utf8Name(Utf8Path(Path).make_preferred());
    if (OnDisk.back() != PathSeparator) OnDisk += PathSeparator;
    const std::string Shown = OnDisk;
    Build(*Fresh, Packs, OnDisk);
    Folder = OnDisk;
    if (std::string Wrong = PlayerChoiceError(*Fresh, Folder, Shown, true, "", false); !Wrong.empty()) {
      if (const std::string_view Option = "--player: "; Wrong.rfind(Option, 0) == 0) Wrong.erase(0, Option.size());
      NotOpened(Wrong);
      return {};
    }
  }
  TViewerOptions Named = Scene.ViewerOptions;
  Named.PlayerFolder = Folder;
  const std::string Skin = Stays ? WornSkin(Scene) : SkinOf(*Fresh, ViewerPlayerFolder(Named));
  std::optional<ELoadError> Failure;
  if (!OpenFresh(Scene, *Fresh, Folder, Skin, Context, Failure)) {
    if (!Failure) return {};
    Say("open: " + File + " failed, the player stays as it was");
    return {*Failure};
  }
  // What the scene holds was read through the new stack; the old one goes.
  Loading = std::move(Fresh);
  Say("opened: " + File);
  Say(PlayerLine.empty() ? "player: " + ShownPlayerFolder(Scene.ViewerOptions) : PlayerLine);
  if (!Stays && Skin != "default") Say("skin: " + Skin + " (the player has no \"default\" skin)");
  return {};
}
