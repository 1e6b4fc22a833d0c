/*
 * Runs ParseCommandLine over tables of argument lists and compares what comes back with an
 * expected record or an expected error text. The fixture lays out a small tree of folders and
 * files and makes it the working directory, because the parser looks at the disk to tell folders,
 * packs and player names apart. Table entries write "@" for that directory, and it is replaced
 * just before parsing and comparing. Separate tests cover the write probe behind --screenshot, and
 * the agreement between the usage line, the help text and the parser. The texts are compared word
 * for word, so a reworded message has to be changed here too.
 */
#include "CommandLine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A start folder with a data folder, a player folder and a file, entered
// for the test's lifetime so that relative paths have a known base.
class CommandLine : public ::testing::Test {
protected:
  // The entries stand for the situations the tables need: dir.png is a folder that carries a
  // picture's name, file.txt is a file where a folder is asked for, Patch.ZIP has its extension in
  // capitals, and notes.txt sits among the packs without being one. Nothing here creates packs
  // itself, so the tests rely on Root.Write to make the folders above a file. Adding or renaming
  // an entry can change what a bare word or a --player value means in the tables.
  void SetUp() override {
    fs::create_directories(Root.Path() / "data" / "md3");
    fs::create_directories(Root.Path() / "players" / "robot");
    fs::create_directories(Root.Path() / "pics");
    fs::create_directories(Root.Path() / "dir.png");
    Root.Write("file.txt", std::string("x"));
    Root.Write("packs/pak0.pk3", std::string("PK"));
    Root.Write("packs/Patch.ZIP", std::string("PK"));
    Root.Write("packs/notes.txt", std::string("x"));
    // Taken before the change of folder, since afterwards the old one could no longer be asked
    // for.
    Saved = fs::current_path();
    fs::current_path(Root.Path());
    // Read back after the change rather than copied from Root.Path(). If the temporary folder is
    // reached through a symbolic link, the two can be spelled differently, and the player folder
    // is compared as an exact string.
    Base = fs::current_path().string();  // as the system spells it
  }
  // GoogleTest calls this before the fixture's members are destroyed, and also after a failed
  // ASSERT in the test body. So the process has left the folder by the time Root is destroyed, and
  // the next test starts from the usual place.
  void TearDown() override { fs::current_path(Saved); }

  // "@" stands for the start folder.
  std::string Expand(std::string Text) const {
    // The search goes on behind the inserted text, so an "@" inside Base itself is not replaced
    // again, which would never end. With Base "/tmp/k", "@/data" becomes "/tmp/k/data" and the
    // next search starts at index 6.
    for (std::size_t At = Text.find('@'); At != std::string::npos; At = Text.find('@', At + Base.size()))
      Text.replace(At, 1, Base);
    return Text;
  }
  // Works on its own copy of the list, so the table entry keeps its "@" and the failure trace
  // shows the short form.
  std::vector<std::string> Expand(std::vector<std::string> Args) const {
    for (std::string& Arg : Args) Arg = Expand(Arg);
    return Args;
  }

  TTempDir Root;
  fs::path Saved;
  std::string Base;
};

// One accepted command line and the record it must give. The defaults are what an empty command
// line yields, so a case names just the fields its arguments change. The remaining fields are
// still compared, which catches an option that disturbs something it should leave alone.
struct TGoodCase {
  // Player holds a folder and PlayerName, further down, a bare name to be looked for in the packs;
  // the same --player option fills one or the other. With --pack given, "players" is an existing
  // folder and goes to Player, while "sarge" and even "file.txt" are no folders and go to
  // PlayerName.
  std::vector<std::string> Args;
  // The expected record; paths with "@" for the start folder.
  std::string Data, Screenshot, Player, Skin = "default", Keys;
  // Rows 22 and 11 are LEGS_IDLE and TORSO_STAND. The rows fall into three runs: 0 to 5 play on
  // both parts, 6 to 12 on the torso, 13 to 24 on the legs. The cases probe both ends of these
  // runs.
  int Frames = 60, Legs = 22, Torso = 11, Width = 808, Height = 634;
  bool Help = false, Version = false, Verbose = false;
  // Compared as a whole list, so a case that sets no notes also demands that the parser gave none.
  std::vector<std::string> Notes;
  std::vector<std::string> Packs;
  std::string PlayerName;
  bool ListPlayers = false;
  int Lod = 0;
  bool ListAnimations = false, Info = false, FramePlayer = false, Watch = false;
  std::string Weapon;
  bool Flash = false, ListWeapons = false;
  // Empty means the option was not given. That is a different record from a value that happens to
  // be zero: "--turn 1e-50" gives 0 and still has to set TurnChosen.
  std::optional<float> Turn;
  std::optional<TCameraView> Camera;
  std::optional<TColour> Backdrop;
  bool Check = false, Json = false;
  // 0 stands for no explanation asked for; the option itself takes 1 to 6, so the two cannot be
  // confused.
  int Explain = 0;
  bool FirstPackPlayer = false;
};

// The view of --camera's numbers: three, or with the centre and its lift.
TCameraView View(float Turn, float Tilt, float Distance) { return TCameraView{Turn, Tilt, Distance}; }
// The literal true records that a centre was given, which the three-number form leaves at its
// default. A case with six numbers on the command line passes a Lift of 0 here, the value the
// parser must fill in for the missing seventh.
TCameraView View(float Turn, float Tilt, float Distance, float X, float Y, float Z, float Lift) {
  return TCameraView{Turn, Tilt, Distance, true, X, Y, Z, Lift};
}

// A case in which the defaults are expected unchanged; the overload below starts from it.
TGoodCase Good(std::vector<std::string> Args) {
  TGoodCase Case;
  Case.Args = std::move(Args);
  return Case;
}
// A template because each lambda in the table has a type of its own. Change receives the finished
// default case by reference and edits it in place, before it is copied into the table.
template <class F>
TGoodCase Good(std::vector<std::string> Args, F Change) {
  TGoodCase Case = Good(std::move(Args));
  Change(Case);
  return Case;
}

// Parses each case and compares the record field by field. A new field in the record needs a
// member in TGoodCase and a comparison in the loop, or a wrong value in it would go unnoticed.
TEST_F(CommandLine, GoodArgumentsGiveTheirRecord) {
  // Needed because the player folder is compared as a string and must carry the platform's own
  // separator, including one at its end.
  const std::string Sep(1, PathSeparator);
  // What a file manager hands over: a pack in capitals, a player's model.
  Root.Write("game/PAK1.PK3", std::string("PK"));
  // This file is what makes the bare word "mine" a player's folder. The bare word "packs", a
  // folder without such a model, is taken as a pack instead.
  Root.Write("mine/Head.MD3", std::string("IDP3"));
  // Some entries guard less obvious rules. "022" is row 22 and "0808x0634" is 808 by 634, so a
  // leading zero does not mean octal. "--keys=c=m" is cut at the first equals sign and leaves
  // "c=m". "--torso=BOTH_DEATH2 --legs 2" is accepted because both options name the same row,
  // whereas two different rows clash as soon as one of them is a BOTH_ row.
  const std::vector<TGoodCase> Cases = {
      Good({}),
      // animations: names in any case, rows at both ends of each part
      Good({"--legs", "LEGS_RUN"}, [](auto& C) { C.Legs = 15; }),
      Good({"--legs", "legs_walk"}, [](auto& C) { C.Legs = 14; }),
      Good({"--legs=LeGs_TuRn"}, [](auto& C) { C.Legs = 24; }),
      Good({"--legs", "24"}, [](auto& C) { C.Legs = 24; }),
      Good({"--legs", "13"}, [](auto& C) { C.Legs = 13; }),
      Good({"--legs", "022"}, [](auto& C) { C.Legs = 22; }),
      Good({"--torso", "6"}, [](auto& C) { C.Torso = 6; }),
      Good({"--torso=12"}, [](auto& C) { C.Torso = 12; }),
      Good({"--torso", "torso_attack2"}, [](auto& C) { C.Torso = 8; }),
      Good({"--legs", "LEGS_RUN", "--torso", "TORSO_GESTURE"}, [](auto& C) { C.Legs = 15, C.Torso = 6; }),
      // a BOTH_ row sets both parts, from either option
      Good({"--legs", "0"}, [](auto& C) { C.Legs = 0, C.Torso = 0; }),
      Good({"--legs", "BOTH_DEATH1"}, [](auto& C) { C.Legs = 0, C.Torso = 0; }),
      Good({"--torso", "both_dead3"}, [](auto& C) { C.Legs = 5, C.Torso = 5; }),
      Good({"--torso=BOTH_DEATH2", "--legs", "2"}, [](auto& C) { C.Legs = 2, C.Torso = 2; }),
      // size, skin, keys
      Good({"--size", "640x480"}, [](auto& C) { C.Width = 640, C.Height = 480; }),
      Good({"--size=1X1"}, [](auto& C) { C.Width = 1, C.Height = 1; }),
      Good({"--size", "8192x8192"}, [](auto& C) { C.Width = 8192, C.Height = 8192; }),
      Good({"--size", "0808x0634"}, [](auto& C) { C.Width = 808, C.Height = 634; }),
      Good({"--skin", "red"}, [](auto& C) { C.Skin = "red"; }),
      Good({"--skin=Blue"}, [](auto& C) { C.Skin = "Blue"; }),
      Good({"--keys", "sr"}, [](auto& C) { C.Keys = "sr"; }),
      Good({"--keys=c=m"}, [](auto& C) { C.Keys = "c=m"; }),
      Good({"--keys", "--help"}, [](auto& C) { C.Keys = "--help"; }),  // a value is taken as it stands
      // flags
      Good({"-v"}, [](auto& C) { C.Verbose = true; }),
      Good({"--verbose"}, [](auto& C) { C.Verbose = true; }),
      Good({"-h"}, [](auto& C) { C.Help = true; }),
      Good({"--help"}, [](auto& C) { C.Help = true; }),
      Good({"--version"}, [](auto& C) { C.Version = true; }),
      // folders and the screenshot, relative to the start folder
      Good({"--data", "data"}, [](auto& C) { C.Data = "@/data"; }),
      Good({"--data=@/data/"}, [](auto& C) { C.Data = "@/data/"; }),
      Good({"--data", "data/md3/.."}, [](auto& C) { C.Data = "@/data/"; }),
      Good({"--player", "players/robot"}, [&](auto& C) { C.Player = "@" + Sep + "players" + Sep + "robot" + Sep; }),
      Good({"--player=players/robot/"}, [&](auto& C) { C.Player = "@" + Sep + "players" + Sep + "robot" + Sep; }),
      Good({"--data", "data", "--player", "players/robot"},
           [&](auto& C) { C.Data = "@/data", C.Player = "@" + Sep + "players" + Sep + "robot" + Sep; }),
      Good({"--screenshot", "shot.png"}, [](auto& C) { C.Screenshot = "@/shot.png"; }),
      Good({"--screenshot=pics/A.PNG", "--frames", "1"}, [](auto& C) { C.Screenshot = "@/pics/A.PNG", C.Frames = 1; }),
      Good({"--frames=9999999", "--screenshot", "@/shot.png"},
           [](auto& C) { C.Screenshot = "@/shot.png", C.Frames = 9999999; }),
      // packs: repeatable, archives in any case of their extension, folders;
      // in the order given
      Good({"--pack", "packs"}, [](auto& C) { C.Packs = {"@/packs"}; }),
      Good({"--pack=packs/pak0.pk3", "--pack", "packs/Patch.ZIP", "--pack", "@/players"},
           [](auto& C) { C.Packs = {"@/packs/pak0.pk3", "@/packs/Patch.ZIP", "@/players"}; }),
      Good({"--pack", "packs", "--pack", "packs"}, [](auto& C) { C.Packs = {"@/packs", "@/packs"}; }),
      // --player with packs: a folder path wins, else a player name
      Good({"--pack", "packs", "--player", "sarge"}, [](auto& C) { C.Packs = {"@/packs"}, C.PlayerName = "sarge"; }),
      Good({"--player", "Sarge/", "--pack", "packs"}, [](auto& C) { C.Packs = {"@/packs"}, C.PlayerName = "Sarge/"; }),
      Good({"--pack", "packs", "--player", "file.txt"},
           [](auto& C) { C.Packs = {"@/packs"}, C.PlayerName = "file.txt"; }),
      Good({"--pack", "packs", "--player", "players"},
           [&](auto& C) { C.Packs = {"@/packs"}, C.Player = "@" + Sep + "players" + Sep; }),
      Good({"--list-players"}, [](auto& C) { C.ListPlayers = true; }),
      Good({"--list-players", "--pack", "packs"}, [](auto& C) { C.ListPlayers = true, C.Packs = {"@/packs"}; }),
      Good({"--lod", "0"}, [](auto& C) { C.Lod = 0; }),
      Good({"--lod", "1"}, [](auto& C) { C.Lod = 1; }),
      Good({"--lod=2"}, [](auto& C) { C.Lod = 2; }),
      // the viewer's flags
      Good({"--list-animations"}, [](auto& C) { C.ListAnimations = true; }),
      Good({"--list-animations", "--player", "players/robot"}, [&](auto& C) {
        // The expected folder ends in a separator although the argument has none: "players/robot"
        // must come back as the start folder, then players, then robot, then a closing separator.
        // The same holds when the argument already ends in a slash, and no second one is added.
        C.ListAnimations = true, C.Player = "@" + Sep + "players" + Sep + "robot" + Sep;
      }),
      Good({"--info"}, [](auto& C) { C.Info = true; }),
      Good({"--frame-player"}, [](auto& C) { C.FramePlayer = true; }),
      Good({"--watch"}, [](auto& C) { C.Watch = true; }),
      Good({"--watch", "--info", "--frame-player"}, [](auto& C) { C.Watch = C.Info = C.FramePlayer = true; }),
      // the weapon: a name as given (the stack is asked later, in any case)
      Good({"--weapon", "machinegun"}, [](auto& C) { C.Weapon = "machinegun"; }),
      Good({"--weapon=RailGun", "--flash"}, [](auto& C) { C.Weapon = "RailGun", C.Flash = true; }),
      Good({"--flash", "--weapon", "-x"}, [](auto& C) { C.Weapon = "-x", C.Flash = true; }),
      Good({"--list-weapons"}, [](auto& C) { C.ListWeapons = true; }),
      Good({"--list-weapons", "--list-players", "--pack", "packs"},
           [](auto& C) { C.ListWeapons = C.ListPlayers = true, C.Packs = {"@/packs"}; }),
      // the player's heading, in degrees
      Good({"--turn", "180"}, [](auto& C) { C.Turn = 180.0f; }),
      Good({"--turn=-90.5"}, [](auto& C) { C.Turn = -90.5f; }),
      Good({"--turn", "-360"}, [](auto& C) { C.Turn = -360.0f; }),
      Good({"--turn", "360"}, [](auto& C) { C.Turn = 360.0f; }),
      Good({"--turn", "1e2"}, [](auto& C) { C.Turn = 100.0f; }),
      Good({"--turn", "0.1"}, [](auto& C) { C.Turn = 0.1f; }),
      Good({"--turn", "1e-50"}, [](auto& C) { C.Turn = 0.0f; }),  // below a float's least: 0
      // the view, as the camera line prints it: each number the float it names
      Good({"--camera", "325,10,25"}, [](auto& C) { C.Camera = View(325, 10, 25); }),
      Good({"--camera=145,-20.5,5"}, [](auto& C) { C.Camera = View(145, -20.5f, 5); }),
      Good({"--camera", "325,10,8.86145,0,2.85,1.9250001"},
           [](auto& C) { C.Camera = View(325, 10, 8.86145f, 0, 2.85f, 1.9250001f, 0); }),
      Good({"--camera", "325,10,8.86145,0,2.85,1.925"},
           [](auto& C) { C.Camera = View(325, 10, 8.86145f, 0, 2.85f, 1.925f, 0); }),
      Good({"--camera", " 25, 10, 25, -1.5, 2e1, 3, 4 "}, [](auto& C) { C.Camera = View(25, 10, 25, -1.5f, 20, 3, 4); }),
      Good({"--camera", "-360,-80,29,-1e6,1e6,0,-4"}, [](auto& C) { C.Camera = View(-360, -80, 29, -1e6f, 1e6f, 0, -4); }),
      Good({"--camera", "360,80,5"}, [](auto& C) { C.Camera = View(360, 80, 5); }),
      Good({"--camera", "325,10,25", "--keys", "z"}, [](auto& C) { C.Camera = View(325, 10, 25), C.Keys = "z"; }),
      // the frame explained
      Good({"--explain", "1"}, [](auto& C) { C.Explain = 1; }),
      Good({"--explain=6"}, [](auto& C) { C.Explain = 6; }),
      Good({"--explain", "03", "--keys", "s"}, [](auto& C) { C.Explain = 3, C.Keys = "s"; }),
      // the backdrop: #RRGGBB, #RGB, a few names, in any case
      Good({"--backdrop", "#204060"}, [](auto& C) { C.Backdrop = TColour{0x20, 0x40, 0x60}; }),
      Good({"--backdrop=#FfA0c3"}, [](auto& C) { C.Backdrop = TColour{0xFF, 0xA0, 0xC3}; }),
      Good({"--backdrop", "#aBc"}, [](auto& C) { C.Backdrop = TColour{0xAA, 0xBB, 0xCC}; }),
      Good({"--backdrop", "#000"}, [](auto& C) { C.Backdrop = TColour{0, 0, 0}; }),
      Good({"--backdrop", "black"}, [](auto& C) { C.Backdrop = TColour{0, 0, 0}; }),
      Good({"--backdrop", "White"}, [](auto& C) { C.Backdrop = TColour{255, 255, 255}; }),
      Good({"--backdrop", "GREY"}, [](auto& C) { C.Backdrop = TColour{128, 128, 128}; }),
      Good({"--backdrop", "gray"}, [](auto& C) { C.Backdrop = TColour{128, 128, 128}; }),
      Good({"--backdrop", "red"}, [](auto& C) { C.Backdrop = TColour{255, 0, 0}; }),
      Good({"--backdrop", "green"}, [](auto& C) { C.Backdrop = TColour{0, 128, 0}; }),
      Good({"--backdrop", "blue"}, [](auto& C) { C.Backdrop = TColour{0, 0, 255}; }),
      // a bare path opens what it is: a .pk3 in any case or a folder as
      // --pack, a folder with a player's models or an .md3 as --player;
      // packs that all came bare, with no player chosen, show their first
      Good({"packs/pak0.pk3"}, [](auto& C) { C.Packs = {"@/packs/pak0.pk3"}, C.FirstPackPlayer = true; }),
      Good({"game/PAK1.PK3"}, [](auto& C) { C.Packs = {"@/game/PAK1.PK3"}, C.FirstPackPlayer = true; }),
      Good({"packs"}, [](auto& C) { C.Packs = {"@/packs"}, C.FirstPackPlayer = true; }),
      Good({"@/packs/"}, [](auto& C) { C.Packs = {"@/packs/"}, C.FirstPackPlayer = true; }),
      Good({"packs", "game/PAK1.PK3", "--skin", "red"}, [](auto& C) {
        // Both packs came as bare words and no player was named, so the flag is set, and --skin
        // does not clear it. In the next case one pack between two bare ones comes through --pack,
        // and that alone is enough to leave the flag false. The packs keep the order of the
        // command line however they were given.
        C.Packs = {"@/packs", "@/game/PAK1.PK3"}, C.FirstPackPlayer = true, C.Skin = "red";
      }),
      Good({"packs/pak0.pk3", "--pack", "game", "game/PAK1.PK3"},
           [](auto& C) { C.Packs = {"@/packs/pak0.pk3", "@/game", "@/game/PAK1.PK3"}; }),
      Good({"packs/pak0.pk3", "--player", "robot"},
           [](auto& C) { C.Packs = {"@/packs/pak0.pk3"}, C.PlayerName = "robot"; }),
      Good({"packs/pak0.pk3", "--player", "players/robot"},
           [&](auto& C) { C.Packs = {"@/packs/pak0.pk3"}, C.Player = "@" + Sep + "players" + Sep + "robot" + Sep; }),
      Good({"mine/Head.MD3"}, [&](auto& C) { C.Player = "@" + Sep + "mine" + Sep; }),
      Good({"@/mine/Head.MD3", "--skin", "red"}, [&](auto& C) { C.Player = "@" + Sep + "mine" + Sep, C.Skin = "red"; }),
      Good({"mine"}, [&](auto& C) { C.Player = "@" + Sep + "mine" + Sep; }),
      Good({"packs/pak0.pk3", "mine/Head.MD3"}, [&](auto& C) {
        // A bare model file counts as choosing a player: its folder becomes the player folder and
        // FirstPackPlayer stays false, although the pack did come as a bare word.
        C.Packs = {"@/packs/pak0.pk3"}, C.Player = "@" + Sep + "mine" + Sep;
      }),
      Good({"mine/Head.MD3", "--data", "data"}, [&](auto& C) { C.Player = "@" + Sep + "mine" + Sep, C.Data = "@/data"; }),
      // the pack check, with the options that choose what it reads
      Good({"--check"}, [](auto& C) { C.Check = true; }),
      Good({"--json", "--check", "packs", "--player", "sarge", "--weapon", "bfg", "--data", "data"}, [](auto& C) {
        // --json may stand before the --check it depends on, so that rule has to be judged after
        // the whole line is read. The bare pack does not set FirstPackPlayer here, since --player
        // names one; "sarge" is no folder under the start folder and so is kept as a name.
        C.Check = C.Json = true, C.Packs = {"@/packs"}, C.PlayerName = "sarge", C.Weapon = "bfg", C.Data = "@/data";
      }),
      // accepted, but said to change nothing
      Good({"--frames", "5"}, [](auto& C) {
        // The value is stored even though it changes nothing; the note is an addition to the
        // record and not an error.
        C.Frames = 5;
        C.Notes = {"--frames has no effect without --screenshot or --turntable"};
      }),
      Good({"--flash"}, [](auto& C) {
        C.Flash = true;
        C.Notes = {"--flash has no effect without --weapon"};
      }),
      Good({"--flash", "--frames", "2"}, [](auto& C) {
        // The options come as --flash and then --frames, but the expected notes list --frames
        // first. The order of the notes is therefore the parser's own and not that of the command
        // line, and the comparison of the lists depends on it.
        C.Flash = true, C.Frames = 2;
        C.Notes = {"--frames has no effect without --screenshot or --turntable", "--flash has no effect without --weapon"};
      }),
  };
  for (const TGoodCase& Case : Cases) {
    std::string Shown;
    for (const std::string& Arg : Case.Args) Shown += " " + Arg;
    // All cases share this loop, so the trace is what tells which command line a failure belongs
    // to. It lasts until the end of the pass through the loop.
    SCOPED_TRACE("kelvarin" + Shown);
    const TCommandLineResult Result = ParseCommandLine(Expand(Case.Args));
    // A refused case is reported and skipped, so the cases after it still run. Without the skip,
    // std::get below would throw, because the variant holds the error instead of the record.
    if (const auto* Error = std::get_if<TCommandLineError>(&Result)) {
      ADD_FAILURE() << Error->Message;
      continue;
    }
    const TCommandLine& Got = std::get<TCommandLine>(Result);
    // Paths compare element by element, so the kind or number of separators between names makes no
    // difference, but a closing separator does: "@/data" and "@/data/" are unequal. That is why
    // the cases for --data expect the slash in some places and not in others.
    EXPECT_EQ(fs::path(Got.Data), fs::path(Expand(Case.Data)));
    EXPECT_EQ(fs::path(Got.Screenshot), fs::path(Expand(Case.Screenshot)));
    // Compared as text and not as a path, so the separators and the closing one must match
    // exactly.
    EXPECT_EQ(Got.Viewer.PlayerFolder, Expand(Case.Player));
    EXPECT_EQ(Got.Viewer.Skin, Case.Skin);
    EXPECT_EQ(Got.Viewer.Keys, Case.Keys);
    EXPECT_EQ(Got.Frames, Case.Frames);
    EXPECT_EQ(Got.Viewer.LegsRow, Case.Legs);
    EXPECT_EQ(Got.Viewer.TorsoRow, Case.Torso);
    EXPECT_EQ(Got.Viewer.ClientWidth, Case.Width);
    EXPECT_EQ(Got.Viewer.ClientHeight, Case.Height);
    // Without --size the 808 x 634 is the outer frame; with it, the client's.
    EXPECT_EQ(Got.Viewer.SizeChosen, std::find(Case.Args.begin(), Case.Args.end(), "--size") != Case.Args.end() ||
                                         std::any_of(Case.Args.begin(), Case.Args.end(), [](const std::string& A) {
                                           // With a start position of 0, rfind can match at the
                                           // very beginning or not at all, which makes this a test
                                           // for the prefix. "--size=1X1" gives 0, and
                                           // "--skin=Blue" gives npos. The flag is worth checking
                                           // by itself, since "--size 0808x0634" yields the same
                                           // numbers as no --size.
                                           return A.rfind("--size=", 0) == 0;
                                         }));
    EXPECT_EQ(Got.Help, Case.Help);
    EXPECT_EQ(Got.Version, Case.Version);
    EXPECT_EQ(Got.Verbose, Case.Verbose);
    EXPECT_EQ(Got.Notes, Case.Notes);
    // An ASSERT because the loop below indexes the expected list by the size of the parsed one. If
    // the sizes differ it ends the whole test, not just this case.
    ASSERT_EQ(Got.Packs.size(), Case.Packs.size());
    for (std::size_t I = 0; I < Got.Packs.size(); ++I)
      EXPECT_EQ(fs::path(Got.Packs[I]), fs::path(Expand(Case.Packs[I])));
    EXPECT_EQ(Got.PlayerName, Case.PlayerName);
    EXPECT_EQ(Got.ListPlayers, Case.ListPlayers);
    EXPECT_EQ(Got.Viewer.LevelOfDetail, Case.Lod);
    EXPECT_EQ(Got.ListAnimations, Case.ListAnimations);
    EXPECT_EQ(Got.Viewer.Info, Case.Info);
    EXPECT_EQ(Got.Viewer.FramePlayer, Case.FramePlayer);
    EXPECT_EQ(Got.Viewer.Watch, Case.Watch);
    EXPECT_EQ(Got.Viewer.Weapon, Case.Weapon);
    EXPECT_EQ(Got.Viewer.Flash, Case.Flash);
    EXPECT_EQ(Got.ListWeapons, Case.ListWeapons);
    // The flag and the value are checked separately: without --turn the flag must be false and the
    // value must still be 0.
    EXPECT_EQ(Got.Viewer.TurnChosen, Case.Turn.has_value());
    EXPECT_EQ(Got.Viewer.Turn, Case.Turn.value_or(0.0f));
    EXPECT_EQ(Got.Viewer.CameraChosen, Case.Camera.has_value());
    // The numbers must be equal, not merely close. The cases 1.925 and 1.9250001 show why: as
    // floats they are neighbours, about 0.00000012 apart, so a parser that rounded a little
    // differently would turn one view into the other.
    EXPECT_TRUE(Got.Viewer.Camera == Case.Camera.value_or(TCameraView{}));
    EXPECT_EQ(Got.Viewer.BackdropChosen, Case.Backdrop.has_value());
    EXPECT_TRUE(Got.Viewer.Backdrop == Case.Backdrop.value_or(TColour{}));
    EXPECT_EQ(Got.Check, Case.Check);
    EXPECT_EQ(Got.Json, Case.Json);
    EXPECT_EQ(Got.Viewer.Explain, Case.Explain);
    EXPECT_EQ(Got.FirstPackPlayer, Case.FirstPackPlayer);
  }
  // Several accepted cases name these two files, and parsing tries whether they can be written.
  // Checked once after the loop, which is enough because nothing in this test removes them.
  EXPECT_FALSE(fs::exists(Root.Path() / "shot.png")) << "the writability probe left a file behind";
  EXPECT_FALSE(fs::exists(Root.Path() / "pics" / "A.PNG")) << "the writability probe left a file behind";
}

// One refused command line and the error it must give.
struct TBadCase {
  std::vector<std::string> Args;
  std::string Message;  // "@" for the start folder
  // Whether the error asks for the usage line as well. The table sets it for unknown options and
  // for stray words; a known option with a bad value, or a named pack or model that does not
  // exist, gets the message alone.
  bool Usage = false;
};

// Checks the exact message and the usage flag for each refused line. The message names the option
// in its long form without its value, so "-v --verbose" complains about --verbose and "--bogus=1"
// about --bogus.
TEST_F(CommandLine, BadArgumentsGiveOneLineNamingTheOption) {
  // Needed by the cases that name two players with bare words. Without it "mine" would not exist
  // and the error would be a different one from "given twice".
  Root.Write("mine/Head.MD3", std::string("IDP3"));
  // A size fails in one of two ways. Text that is not digits, an x and digits is no size at all,
  // and this includes "-800x600" with its sign. Well-formed text with a number outside the range
  // gets the range message, and "99999999999999999999x1" belongs here although that number fits no
  // usual integer type.
  const std::string Sizes = ": width and height must be 1 to 8192";
  const std::string NotSize = " is not two numbers WIDTHxHEIGHT, e.g. 808x634";
  // The expected text also fixes which fault is named when a line could be faulted in more than
  // one way. "--keys a --keys=" is reported as given twice and not as empty. "--legs -1" style
  // numbers are rows out of range, while "+5" and " 5" are taken for unknown names. A clash
  // between the two animation options is reported under --torso, whichever came first. With
  // "--player file.txt --list-players" no pack is given, so the value must be a folder and is not
  // tried as a name.
  const std::vector<TBadCase> Cases = {
      // animations
      {{"--legs", "LEGS_FLY"}, "--legs: unknown animation \"LEGS_FLY\""},
      {{"--torso=stand"}, "--torso: unknown animation \"stand\""},
      {{"--legs", " 5"}, "--legs: unknown animation \" 5\""},
      {{"--legs", "+5"}, "--legs: unknown animation \"+5\""},
      {{"--legs", "25"}, "--legs: row 25 is out of range (0 to 24)"},
      {{"--torso", "-1"}, "--torso: row -1 is out of range (0 to 24)"},
      {{"--legs", "99999999999999999999999"}, "--legs: row 99999999999999999999999 is out of range (0 to 24)"},
      {{"--legs", "TORSO_STAND"}, "--legs: TORSO_STAND (row 11) is a torso animation"},
      {{"--legs", "6"}, "--legs: TORSO_GESTURE (row 6) is a torso animation"},
      {{"--legs=12"}, "--legs: TORSO_STAND2 (row 12) is a torso animation"},
      {{"--torso", "legs_idle"}, "--torso: LEGS_IDLE (row 22) is a legs animation"},
      {{"--torso", "13"}, "--torso: LEGS_WALKCR (row 13) is a legs animation"},
      {{"--torso", "24"}, "--torso: LEGS_TURN (row 24) is a legs animation"},
      {{"--legs", "BOTH_DEATH1", "--torso", "TORSO_STAND"},
       "--torso: TORSO_STAND does not go with --legs BOTH_DEATH1, a BOTH_ row plays on both parts"},
      {{"--torso", "BOTH_DEAD1", "--legs", "LEGS_RUN"},
       "--torso: BOTH_DEAD1 does not go with --legs LEGS_RUN, a BOTH_ row plays on both parts"},
      {{"--legs", "0", "--torso", "1"},
       "--torso: BOTH_DEAD1 does not go with --legs BOTH_DEATH1, a BOTH_ row plays on both parts"},
      // sizes
      {{"--size", "800"}, "--size: \"800\"" + NotSize},
      {{"--size", "800x"}, "--size: \"800x\"" + NotSize},
      {{"--size", "x600"}, "--size: \"x600\"" + NotSize},
      {{"--size", "800x600x2"}, "--size: \"800x600x2\"" + NotSize},
      {{"--size", "abcxdef"}, "--size: \"abcxdef\"" + NotSize},
      {{"--size", "-800x600"}, "--size: \"-800x600\"" + NotSize},
      {{"--size", "800 x600"}, "--size: \"800 x600\"" + NotSize},
      {{"--size=800*600"}, "--size: \"800*600\"" + NotSize},
      {{"--size", "0x600"}, "--size: \"0x600\"" + Sizes},
      {{"--size", "800x0"}, "--size: \"800x0\"" + Sizes},
      {{"--size", "8193x600"}, "--size: \"8193x600\"" + Sizes},
      {{"--size", "99999x99999"}, "--size: \"99999x99999\"" + Sizes},
      {{"--size", "99999999999999999999x1"}, "--size: \"99999999999999999999x1\"" + Sizes},
      // frames
      {{"--frames=0"}, "--frames: \"0\" is no positive number"},
      {{"--frames", "-3"}, "--frames: \"-3\" is no positive number"},
      {{"--frames", "ten"}, "--frames: \"ten\" is no positive number"},
      {{"--frames", "1.5"}, "--frames: \"1.5\" is no positive number"},
      {{"--frames", "10000000"}, "--frames: \"10000000\" is more than 9999999"},
      // the screenshot
      {{"--screenshot", "a.jpg"}, "--screenshot: \"a.jpg\" does not end in \".png\""},
      {{"--screenshot=a.jpg"}, "--screenshot: \"a.jpg\" does not end in \".png\""},
      {{"--screenshot", "png"}, "--screenshot: \"png\" does not end in \".png\""},
      {{"--screenshot", ".png"}, "--screenshot: \".png\" has no file name before \".png\""},
      {{"--screenshot", "dir.png/.PNG"}, "--screenshot: \"dir.png/.PNG\" has no file name before \".png\""},
      {{"--screenshot", "missing/a.png"}, "--screenshot: the folder \"@/missing\" does not exist"},
      {{"--screenshot", "file.txt/a.png"}, "--screenshot: the folder \"@/file.txt\" does not exist"},
      {{"--screenshot", "dir.png"}, "--screenshot: \"dir.png\" is a folder"},
      // folders
      {{"--data", "missing"}, "--data: the folder \"missing\" does not exist"},
      {{"--data=@/missing"}, "--data: the folder \"@/missing\" does not exist"},
      {{"--data", "file.txt"}, "--data: \"file.txt\" is not a folder"},
      {{"--player", "data/md3/robot"}, "--player: the folder \"data/md3/robot\" does not exist"},
      {{"--data", "data", "--player", "md3"}, "--player: the folder \"md3\" does not exist"},
      {{"--player", "file.txt"}, "--player: \"file.txt\" is not a folder"},
      // packs, player names, levels of detail
      {{"--pack", "missing.pk3"}, "--pack: \"missing.pk3\" does not exist"},
      {{"--pack=@/missing"}, "--pack: \"@/missing\" does not exist"},
      {{"--pack", "file.txt"}, "--pack: \"file.txt\" is neither a folder nor a .pk3/.zip archive"},
      {{"--pack", "packs", "--pack", "packs/notes.txt"},
       "--pack: \"packs/notes.txt\" is neither a folder nor a .pk3/.zip archive"},
      {{"--pack"}, "--pack: needs a value (PATH)"},
      {{"--pack="}, "--pack: the value is empty"},
      {{"--player", "sarge"}, "--player: the folder \"sarge\" does not exist"},  // a name needs packs
      {{"--player=sarge/", "-v"}, "--player: the folder \"sarge/\" does not exist"},
      {{"--player", "file.txt", "--list-players"}, "--player: \"file.txt\" is not a folder"},
      {{"--pack", "packs", "--player", "a/b"}, "--player: the folder \"a/b\" does not exist"},
      {{"--pack", "packs", "--player", "c:x"}, "--player: the folder \"c:x\" does not exist"},
      {{"--pack", "packs", "--player", "a\\b"}, "--player: the folder \"a\\b\" does not exist"},
      {{"--lod", "3"}, "--lod: \"3\" is not 0, 1 or 2"},
      {{"--lod", "-1"}, "--lod: \"-1\" is not 0, 1 or 2"},
      {{"--lod", "01"}, "--lod: \"01\" is not 0, 1 or 2"},
      {{"--lod=one"}, "--lod: \"one\" is not 0, 1 or 2"},
      {{"--lod", "1", "--lod", "1"}, "--lod: given twice"},
      {{"--list-players=yes"}, "--list-players: takes no value"},
      {{"--list-players", "--list-players"}, "--list-players: given twice"},
      {{"--list-animations=1"}, "--list-animations: takes no value"},
      {{"--info", "--info"}, "--info: given twice"},
      {{"--frame-player=yes"}, "--frame-player: takes no value"},
      {{"--watch", "--watch"}, "--watch: given twice"},
      // the weapon's name is one part of a path
      {{"--weapon", "a/b"}, "--weapon: \"a/b\" is a path, not a weapon name"},
      {{"--weapon", "gun/"}, "--weapon: \"gun/\" is a path, not a weapon name"},
      {{"--weapon", "a\\b"}, "--weapon: \"a\\b\" is a path, not a weapon name"},
      {{"--weapon", ".."}, "--weapon: \"..\" is a path, not a weapon name"},
      {{"--weapon", "c:gun"}, "--weapon: \"c:gun\" is a path, not a weapon name"},
      {{"--weapon"}, "--weapon: needs a value (NAME)"},
      {{"--weapon="}, "--weapon: the value is empty"},
      {{"--weapon", "a", "--weapon", "a"}, "--weapon: given twice"},
      {{"--flash=on"}, "--flash: takes no value"},
      {{"--flash", "--flash"}, "--flash: given twice"},
      {{"--list-weapons=1"}, "--list-weapons: takes no value"},
      // skin, empty and missing values, flags with values
      {{"--skin", "a/b"}, "--skin: \"a/b\" is a path, not a skin name"},
      {{"--skin="}, "--skin: the value is empty"},
      {{"--keys", ""}, "--keys: the value is empty"},
      {{"--legs"}, "--legs: needs a value (ANIM)"},
      {{"--skin", "red", "--size"}, "--size: needs a value (WxH)"},
      {{"--verbose=yes"}, "--verbose: takes no value"},
      {{"--help=1"}, "--help: takes no value"},
      // given twice, in any spelling
      {{"--data", "data", "--data", "data"}, "--data: given twice"},
      {{"--legs=1", "--legs", "1"}, "--legs: given twice"},
      {{"-v", "--verbose"}, "--verbose: given twice"},
      {{"-h", "-h"}, "--help: given twice"},
      {{"--keys", "a", "--keys="}, "--keys: given twice"},
      // not options at all
      {{"--bogus"}, "unknown option \"--bogus\"", true},
      {{"--bogus=1"}, "unknown option \"--bogus\"", true},
      {{"--Legs", "1"}, "unknown option \"--Legs\"", true},
      {{"-x"}, "unknown option \"-x\"", true},
      {{"-v=1"}, "unknown option \"-v=1\"", true},
      {{"--"}, "unknown option \"--\"", true},
      // the player's heading
      {{"--turn", "361"}, "--turn: \"361\" is no number of degrees from -360 to 360"},
      {{"--turn", "-360.5"}, "--turn: \"-360.5\" is no number of degrees from -360 to 360"},
      {{"--turn", "1e40"}, "--turn: \"1e40\" is no number of degrees from -360 to 360"},
      {{"--turn", "+5"}, "--turn: \"+5\" is no number of degrees from -360 to 360"},
      {{"--turn", "ninety"}, "--turn: \"ninety\" is no number of degrees from -360 to 360"},
      {{"--turn", "inf"}, "--turn: \"inf\" is no number of degrees from -360 to 360"},
      {{"--turn", "nan"}, "--turn: \"nan\" is no number of degrees from -360 to 360"},
      {{"--turn", "5 "}, "--turn: \"5 \" is no number of degrees from -360 to 360"},
      {{"--turn", "0x10"}, "--turn: \"0x10\" is no number of degrees from -360 to 360"},
      {{"--turn", "1e"}, "--turn: \"1e\" is no number of degrees from -360 to 360"},
      {{"--turn", "1", "--turn", "1"}, "--turn: given twice"},
      // the view: three, six or seven numbers, each within its range
      {{"--camera", "325,10"}, "--camera: \"325,10\" is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]"},
      {{"--camera", "325,10,25,1,2"},
       "--camera: \"325,10,25,1,2\" is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]"},
      {{"--camera", "325,10,25,1,2,3,4,5"},
       "--camera: \"325,10,25,1,2,3,4,5\" is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]"},
      {{"--camera", "325;10;25"}, "--camera: \"325;10;25\" is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]"},
      {{"--camera", "325,,25"}, "--camera: the tilt \"\" is no number"},
      {{"--camera", "325,10,25,"}, "--camera: \"325,10,25,\" is not TURN,TILT,DISTANCE or TURN,TILT,DISTANCE,X,Y,Z[,LIFT]"},
      {{"--camera", "turn 325,10,25"}, "--camera: the turn \"turn 325\" is no number"},
      {{"--camera", "+325,10,25"}, "--camera: the turn \"+325\" is no number"},
      {{"--camera", "361,10,25"}, "--camera: the turn \"361\" is not from -360 to 360"},
      {{"--camera", "325,-80.5,25"}, "--camera: the tilt \"-80.5\" is not from -80 to 80"},
      {{"--camera", "325,95,25"}, "--camera: the tilt \"95\" is not from -80 to 80"},
      {{"--camera", "325,10,4.9"}, "--camera: the distance \"4.9\" is not from 5 to 29"},
      {{"--camera", "325,10,1e40"}, "--camera: the distance \"1e40\" is not from 5 to 29"},
      {{"--camera", "325,10,25,2e6,0,0"}, "--camera: the x \"2e6\" is not from -1e6 to 1e6"},
      {{"--camera", "325,10,25,0,-1.5e6,0"}, "--camera: the y \"-1.5e6\" is not from -1e6 to 1e6"},
      {{"--camera", "325,10,25,0,0,inf"}, "--camera: the z \"inf\" is no number"},
      {{"--camera", "325,10,25,0,0,0,nan"}, "--camera: the lift \"nan\" is no number"},
      {{"--camera", "325,10,25", "--frame-player"},
       "--frame-player: does not go with --camera, which gives the view itself"},
      {{"--frame-player", "--camera=325,10,25"},
       "--frame-player: does not go with --camera, which gives the view itself"},
      // the check reads the packs and draws nothing
      {{"--json"}, "--json: goes with --check only"},
      {{"--json", "--list-players"}, "--json: goes with --check only"},
      {{"--check", "--skin", "red"}, "--skin: does not go with --check"},
      {{"-v", "--check"}, "--verbose: does not go with --check"},
      {{"--screenshot", "shot.png", "--check"}, "--screenshot: does not go with --check"},
      {{"--check", "--list-players"}, "--list-players: does not go with --check"},
      {{"--check", "--check"}, "--check: given twice"},
      // the frame explained
      {{"--explain", "0"}, "--explain: \"0\" is no pass from 1 to 6"},
      {{"--explain", "7"}, "--explain: \"7\" is no pass from 1 to 6"},
      {{"--explain", "-1"}, "--explain: \"-1\" is no pass from 1 to 6"},
      {{"--explain", "+2"}, "--explain: \"+2\" is no pass from 1 to 6"},
      {{"--explain", "two"}, "--explain: \"two\" is no pass from 1 to 6"},
      {{"--explain", "99999999999999999999"}, "--explain: \"99999999999999999999\" is no pass from 1 to 6"},
      {{"--explain="}, "--explain: the value is empty"},
      {{"--explain"}, "--explain: needs a value (N)"},
      {{"--explain", "2", "--explain", "3"}, "--explain: given twice"},
      {{"--explain", "2", "--backdrop", "white"}, "--explain: does not go with --backdrop, which draws no mirror"},
      {{"--backdrop=#000", "--explain=2"}, "--explain: does not go with --backdrop, which draws no mirror"},
      // the backdrop
      {{"--backdrop", "#12345"}, "--backdrop: \"#12345\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "#1234567"},
       "--backdrop: \"#1234567\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "204060"}, "--backdrop: \"204060\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "#ggg"}, "--backdrop: \"#ggg\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "#"}, "--backdrop: \"#\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "# 0a0"}, "--backdrop: \"# 0a0\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "purple"}, "--backdrop: \"purple\" is no colour: #RRGGBB, #RGB, or black, white, grey, red, green or blue"},
      {{"--backdrop", "red", "--backdrop", "red"}, "--backdrop: given twice"},
      // bare paths: a .pk3 or .md3 that is not there; two players
      {{"gone.pk3"}, "\"gone.pk3\" does not exist"},
      {{"players/robot/lower.MD3"}, "\"players/robot/lower.MD3\" does not exist"},
      {{"players/robot/lower.md3", "-v"}, "\"players/robot/lower.md3\" does not exist"},
      {{"mine/Head.MD3", "--player", "players/robot"}, "--player: given twice"},
      {{"mine", "mine/Head.MD3"}, "--player: given twice"},
      {{"packs/notes.txt"}, "unexpected argument \"packs/notes.txt\"", true},
      {{"file.txt"}, "unexpected argument \"file.txt\"", true},
      {{"shot.png"}, "unexpected argument \"shot.png\"", true},
      {{"-"}, "unexpected argument \"-\"", true},
      {{"--legs", "1", "extra"}, "unexpected argument \"extra\"", true},
  };
  for (const TBadCase& Case : Cases) {
    std::string Shown;
    for (const std::string& Arg : Case.Args) Shown += " " + Arg;
    SCOPED_TRACE("kelvarin" + Shown);
    const TCommandLineResult Result = ParseCommandLine(Expand(Case.Args));
    const auto* Error = std::get_if<TCommandLineError>(&Result);
    // Must be caught before the message is read, since Error is null when the line was accepted.
    // Moving on keeps the remaining cases running.
    if (!Error) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    // The expected text may hold "@" too: a screenshot's missing folder is reported with its full
    // path, so "missing/a.png" names "@/missing", while --data and --player repeat the folder as
    // it was typed.
    EXPECT_EQ(Error->Message, Expand(Case.Message));
    EXPECT_EQ(Error->ShowUsage, Case.Usage);
    EXPECT_EQ(Error->Message.find('\n'), std::string::npos) << "one line";
  }
}

// The parser has to find out whether the file can be written without emptying it or deleting it
// afterwards. This test covers a file that was there before; the end of the good cases covers one
// that was not.
TEST_F(CommandLine, TheScreenshotProbeLeavesAnExistingFileAsItWas) {
  const std::string Old = Root.Write("old.png", std::string("not yet a picture"));
  // The relative name reaches the file just written, because SetUp made Root the working
  // directory.
  const TCommandLineResult Result = ParseCommandLine({"--screenshot", "old.png"});
  ASSERT_TRUE(std::holds_alternative<TCommandLine>(Result));
  // Opened only after parsing, and in binary mode, so the bytes are compared as they stand on
  // disk.
  std::ifstream In(Old, std::ios::binary);
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function named Kept instead of a string.
  const std::string Kept((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Kept, "not yet a picture");
}

TEST_F(CommandLine, AScreenshotIntoAFolderThatCannotBeWrittenIsRefused) {
  // /sys takes no new file even from root; a read-only folder of the user's
  // own is checked where the user is bound by its permissions (root is not).
  std::vector<std::pair<std::string, std::string>> Cases = {
      {"/sys/a.png", "--screenshot: cannot write \"/sys/a.png\": Permission denied"}};
  const fs::path Locked = Root.Path() / "locked";
  fs::create_directories(Locked);
  // Replaces the permissions outright, leaving the owner read and search but no write. Search must
  // stay, so that the folder can still be entered and the refusal comes from the write alone. The
  // folder is left empty, so it can still be deleted through its parent.
  fs::permissions(Locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Finds out by trying whether the permissions bind this user. The stream is a temporary and is
  // closed when the condition has been evaluated, before the file is removed. If the write worked,
  // as it does for root, the locked folder proves nothing and its case is left out; otherwise the
  // case is added.
  if (std::ofstream(Locked / "try.png"))
    fs::remove(Locked / "try.png");
  else
    Cases.push_back({"locked/a.png", "--screenshot: cannot write \"locked/a.png\": Permission denied"});
  for (const auto& [Name, Message] : Cases) {
    const TCommandLineResult Result = ParseCommandLine({"--screenshot", Name});
    const auto* Error = std::get_if<TCommandLineError>(&Result);
    // An ASSERT because Error is dereferenced on the next line; the name is added to the output
    // since this loop sets no trace.
    ASSERT_NE(Error, nullptr) << Name;
    EXPECT_EQ(Error->Message, Message);
  }
}

// The usage line, the help and the parser come from one table: every
// option the usage line shows is one the parser knows, and the help
// explains each of them.
TEST_F(CommandLine, UsageHelpAndParserAgree) {
  // Kept in named strings because the regex iterators below point into Usage and would dangle if
  // it were a temporary.
  const std::string Usage = UsageLine(), Help = HelpText();
  EXPECT_EQ(Help.rfind(Usage + "\n", 0), 0u) << "the help starts with the usage line";
  // Group 1 is the option's name and group 3 the blank and placeholder after it, if there is one.
  // In "--legs ANIM" they are "--legs" and " ANIM"; in "--frame-player" the whole word is group 1,
  // its second part is matched by group 2, and group 3 is unmatched.
  const std::regex Option("(--?[a-z]+(-[a-z]+)*)( [A-Za-z.]+)?");
  std::set<std::string> Names;
  for (auto It = std::sregex_iterator(Usage.begin(), Usage.end(), Option); It != std::sregex_iterator(); ++It) {
    const std::string Name = (*It)[1];
    Names.insert(Name);
    // Each name is parsed alone, and an error is not a failure in itself: an option may lack its
    // value, and --json refuses to stand without --check. What must not come back is "unknown
    // option".
    const TCommandLineResult Result = ParseCommandLine({Name});
    if (const auto* Error = std::get_if<TCommandLineError>(&Result)) {
      EXPECT_EQ(Error->Message.find("unknown option"), std::string::npos) << Name << ": " << Error->Message;
      if ((*It)[3].matched) {
        // The placeholder in the usage line must be the one in the error message. substr(1) drops
        // the blank that the group begins with, so " ANIM" is looked for as "needs a value
        // (ANIM)".
        EXPECT_NE(Error->Message.find("needs a value (" + std::string((*It)[3]).substr(1) + ")"), std::string::npos)
            << Name << ": " << Error->Message;
      }
    }
    // Looks for a help line that starts with the option. After two blanks comes either the name,
    // four more blanks, or a short form such as "-h, ", which is also four characters wide, so the
    // long names line up. The character demanded after the name keeps a longer option from
    // standing in for a shorter one. Names consist of lowercase letters and hyphens, so they need
    // no escaping in the pattern.
    EXPECT_TRUE(std::regex_search(Help, std::regex("\n  (    |-[a-z], )?" + Name + "[ ,\n]")))
        << Name << " is not explained";
  }
  // Guards the loop above, which would pass without checking anything if the pattern found no
  // options. These names must have been found in the usage line, the short forms -v and -h
  // included.
  for (const char* Expected : {"--data", "--player", "--skin", "--legs", "--torso", "--keys", "--size", "--screenshot",
                               "--frames", "--verbose", "-v", "--help", "-h", "--version", "--pack", "--lod",
                               "--list-players", "--weapon", "--flash", "--list-weapons", "--list-animations",
                               "--info", "--frame-player", "--watch", "--explain"})
    EXPECT_TRUE(Names.count(Expected)) << Expected << " is missing from " << Usage;
  // The help has to mention the joined spelling, which the tables above use beside the separate
  // one, as in "--legs=12" and "--legs 6".
  EXPECT_NE(Help.find("--option=value"), std::string::npos);
}

}  // namespace
