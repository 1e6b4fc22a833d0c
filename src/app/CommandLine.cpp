/*
 * Turns the program's arguments into a filled TCommandLine, or into a one-line error that ends the
 * parse. ParseCommandLine looks each argument up in Table, works out its value and hands that to
 * the row's Apply function, which checks it, stores it in the options and returns an empty string,
 * or returns the complaint. A bare path first goes through OpenBarePath, which turns it into
 * --pack or --player so that it meets the same checks. Rules that span several options come after
 * the loop, since they depend on which rows were given and not on their order. Settings that
 * merely have no effect become notes instead of errors.
 */
#include "CommandLine.h"

#include "CommandLineTable.h"

#include "KeyTable.h"
#include "RunTime.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A window larger than this in either direction is a typing error, not a
// wish: the drawing buffers alone would take gigabytes.
constexpr int MaxClientSize = 8192;
// ApplyFrames tests against this before it narrows the number to int, so the cast cannot overflow.
constexpr int MaxFrames = 9999999;



// The absolute form of a path given relative to the working directory.
fs::path Absolute(const std::string& Text) {
  std::error_code Error;
  // The error_code form does not throw for a path error; when it fails, the path is kept as typed
  // and the caller's own test of the file reports the trouble.
  fs::path Path = fs::absolute(Utf8Path(Text), Error);
  if (Error) Path = Utf8Path(Text);
  // This works on the text alone: in /home/u, "a/../b" becomes /home/u/b even if there is no
  // folder a, and symbolic links are not resolved.
  return Path.lexically_normal();
}

// Returns an empty string when Value is an existing folder, else the message to show. Folder is
// set in both cases, but callers use it only after success.
std::string ExistingFolder(const std::string& Value, fs::path& Folder) {
  Folder = Absolute(Value);
  std::error_code Error;
  const fs::file_status Status = fs::status(Folder, Error);
  if (!fs::exists(Status)) return "the folder " + Quoted(Value) + " does not exist";
  if (!fs::is_directory(Status)) return Quoted(Value) + " is not a folder";
  return {};
}

std::string ApplyData(const std::string& Value, TCommandLine& Options) {
  fs::path Folder;
  if (std::string Wrong = ExistingFolder(Value, Folder); !Wrong.empty()) return Wrong;
  // The absolute name is stored, so the option still means the same folder if the working
  // directory changes later.
  Options.Data = Utf8Name(Folder);
  return {};
}

// The player names of the packs are one part of a path each.
bool IsPlayerName(std::string_view Name) {
  // A single '/' at the end is forgiven, as in "name/"; "name//" still has one left after this and
  // is refused below.
  if (!Name.empty() && Name.back() == '/') Name.remove_suffix(1);
  // The length 4 is needed for the NUL to count as one of the refused characters: built from the
  // literal alone, the view would end before it.
  return !Name.empty() && Name != "." && Name != ".." &&
         Name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// A value that is no folder may still name a player of the packs; whether
// packs are given is known only at the end, which then checks it again as a
// folder when none are.
std::string ApplyPlayer(const std::string& Value, TCommandLine& Options) {
  fs::path Folder;
  if (std::string Wrong = ExistingFolder(Value, Folder); !Wrong.empty()) {
    if (!IsPlayerName(Value)) return Wrong;
    // The name is kept as typed, with a '/' at its end if there was one, so the later check as a
    // folder can quote the user's own words.
    Options.PlayerName = Value;
    return {};
  }
  // The loaders append file names to the folder as it stands.
  std::string Text = Utf8Name(Folder.make_preferred());
  // "/home/u/md3" gets its separator here. "md3/" still has one after normalising, so nothing is
  // doubled. The text is never empty, because the parser refuses an empty value.
  if (Text.back() != PathSeparator) Text += PathSeparator;
  Options.Viewer.PlayerFolder = Text;
  return {};
}

bool EndsIn(const std::string& Text, std::string_view Extension) {
  // The length test must come first: for a text shorter than the extension the subtraction would
  // wrap around to a huge position and substr would throw.
  return Text.size() >= Extension.size() &&
         UpperCase(std::string_view(Text).substr(Text.size() - Extension.size())) == UpperCase(Extension);
}

// Whether a file FILE.EXT can be written there, found out before anything
// is drawn. An existing file is opened for appending, which changes
// nothing; a new one is made and removed again, so no file is left behind.
// Into becomes its absolute name.
std::string WritableFile(const std::string& Value, std::string_view Extension, std::string& Into) {
  const std::string Ext(Extension);
  if (!EndsIn(Value, Ext)) return Quoted(Value) + " does not end in " + Quoted(Ext);
  // "shots/.png" passes the test of its ending, yet its whole file name is the extension, so it is
  // caught here.
  if (const std::string Name = Utf8Name(Utf8Path(Value).filename()); UpperCase(Name) == UpperCase(Ext))
    return Quoted(Value) + " has no file name before " + Quoted(Ext);
  const fs::path File = Absolute(Value);
  std::error_code Error;
  const fs::file_status Status = fs::status(File, Error);
  if (fs::is_directory(Status)) return Quoted(Value) + " is a folder";
  const fs::path Folder = File.parent_path();
  if (!fs::is_directory(fs::status(Folder, Error))) return "the folder " + Quoted(Utf8Name(Folder)) + " does not exist";
  // Noted before the file is opened, because afterwards it exists either way. It decides both the
  // open mode and whether the probe may be removed again.
  const bool Existed = fs::exists(Status);
  // With "x" the open fails if another program made the file since the status was read, so its
  // contents are not cut to nothing. The fallback below looks for the file once more for the same
  // reason, as "wb" would empty it.
  std::FILE* Probe = OpenUtf8(Utf8Name(File), Existed ? "ab" : "wbx");
  // Older C libraries do not know the exclusive mode "x".
  if (!Probe && !Existed && errno == EINVAL && !fs::exists(File, Error))
    Probe = OpenUtf8(Utf8Name(File), "wb");
  if (!Probe) return "cannot write " + Quoted(Value) + ": " + std::strerror(errno);
  std::fclose(Probe);
  if (!Existed) fs::remove(File, Error);
  // Set only once every test has passed; a refused value leaves the option as it was.
  Into = Utf8Name(File);
  return {};
}

std::string ApplyScreenshot(const std::string& Value, TCommandLine& Options) {
  return WritableFile(Value, ".png", Options.Screenshot);
}

std::string ApplyTurntable(const std::string& Value, TCommandLine& Options) {
  return WritableFile(Value, ".webp", Options.Turntable);
}

std::string ApplySheet(const std::string& Value, TCommandLine& Options) {
  return WritableFile(Value, ".png", Options.Sheet);
}


// Zero and text that is no number get the same message, while 10000000 gets the one that names the
// limit.
std::string ApplyFrames(const std::string& Value, TCommandLine& Options) {
  const std::optional<long long> N = Digits(Value);
  if (!N || *N <= 0) return Quoted(Value) + " is no positive number";
  if (*N > MaxFrames) return Quoted(Value) + " is more than " + std::to_string(MaxFrames);
  Options.Frames = static_cast<int>(*N);
  return {};
}

std::string ApplyQuality(const std::string& Value, TCommandLine& Options) {
  const std::optional<long long> N = Digits(Value);
  // Zero is a valid quality, unlike a frame count of zero; 100 passes and 101 does not.
  if (!N || *N > 100) return Quoted(Value) + " is no number from 0 to 100";
  Options.Quality = static_cast<int>(*N);
  return {};
}

std::string ApplySkin(const std::string& Value, TCommandLine& Options) {
  // The name becomes part of three file names in the player folder.
  if (Value.find_first_of("/\\") != std::string::npos) return Quoted(Value) + " is a path, not a skin name";
  Options.Viewer.Skin = Value;
  // Tells "--skin default" from no --skin at all, which the name alone cannot, as "default" is
  // also the preset.
  Options.SkinChosen = true;
  return {};
}

// Reads a row by number or by name into Row, then refuses one that belongs to the other part.
// Value must not be empty, since its first character is looked at; the parser sees to that.
std::string AnimationRow(const std::string& Value, TAnimationPart Wanted, std::int32_t& Row) {
  // The minus is taken off so that "-3" is still recognised as a number and is told the range, 0
  // to 24, instead of being called an unknown animation.
  const std::string_view Number = Value[0] == '-' ? std::string_view(Value).substr(1) : std::string_view(Value);
  if (const std::optional<long long> N = Digits(Number)) {
    if (Value[0] == '-' || *N >= static_cast<long long>(AnimationNames.size()))
      return "row " + Value + " is out of range (0 to " + std::to_string(AnimationNames.size() - 1) + ")";
    Row = static_cast<std::int32_t>(*N);
  } else if (const std::optional<std::int32_t> Named = AnimationRowOf(Value)) {
    Row = *Named;
  } else {
    return "unknown animation " + Quoted(Value);
  }
  // Row is already stored at this point, even if the part turns out wrong. That does no harm,
  // because the parser gives up its options on any message.
  const TAnimationPart Part = PartOfRow(Row);
  const std::string Name = std::string(AnimationNames[static_cast<std::size_t>(Row)]) + " (row " +
                           std::to_string(Row) + ")";
  // Only the opposite part is refused, so a BOTH_ row passes for --legs and for --torso alike;
  // ParseCommandLine then carries it over to the other part.
  if (Wanted == TAnimationPart::Legs && Part == TAnimationPart::Torso) return Name + " is a torso animation";
  if (Wanted == TAnimationPart::Torso && Part == TAnimationPart::Legs) return Name + " is a legs animation";
  return {};
}

std::string ApplyLegs(const std::string& Value, TCommandLine& Options) {
  return AnimationRow(Value, TAnimationPart::Legs, Options.Viewer.LegsRow);
}

std::string ApplyTorso(const std::string& Value, TCommandLine& Options) {
  return AnimationRow(Value, TAnimationPart::Torso, Options.Viewer.TorsoRow);
}

std::string ApplyKeys(const std::string& Value, TCommandLine& Options) {
  // The keys are stored unread: a letter that means nothing is not reported here.
  Options.Viewer.Keys = Value;
  return {};
}

std::string ApplySize(const std::string& Value, TCommandLine& Options) {
  const std::size_t Cross = Value.find_first_of("xX");
  // Without an x, Cross is npos and this takes the whole text, so "808" does give a width; the
  // missing height is what refuses it.
  const std::optional<long long> W = Digits(std::string_view(Value).substr(0, Cross));
  // The test for npos is needed because npos + 1 wraps to 0: "808" would otherwise be read again
  // as its own height and pass as 808x808.
  const std::optional<long long> H =
      Cross == std::string::npos ? std::nullopt : Digits(std::string_view(Value).substr(Cross + 1));
  if (!W || !H) return Quoted(Value) + " is not two numbers WIDTHxHEIGHT, e.g. 808x634";
  if (*W < 1 || *H < 1 || *W > MaxClientSize || *H > MaxClientSize)
    return Quoted(Value) + ": width and height must be 1 to " + std::to_string(MaxClientSize);
  // Both numbers are within 1 to MaxClientSize by now, so narrowing them to int loses nothing.
  Options.Viewer.ClientWidth = static_cast<int>(*W);
  Options.Viewer.ClientHeight = static_cast<int>(*H);
  Options.Viewer.SizeChosen = true;
  return {};
}

// A cell holds the player's picture above its caption's strip; the columns
// fit a sheet 2048 pixels wide, so no cell is wider.
std::string ApplyCell(const std::string& Value, TCommandLine& Options) {
  // The value is split as in ApplySize, with the same guard for a missing x; only the limits
  // differ, and they apply to the cell with its caption's strip included.
  const std::size_t Cross = Value.find_first_of("xX");
  const std::optional<long long> W = Digits(std::string_view(Value).substr(0, Cross));
  const std::optional<long long> H =
      Cross == std::string::npos ? std::nullopt : Digits(std::string_view(Value).substr(Cross + 1));
  if (!W || !H) return Quoted(Value) + " is not two numbers WIDTHxHEIGHT, e.g. 192x256";
  if (*W < MinCellWidth || *W > MaxCellWidth || *H < MinCellHeight || *H > MaxCellHeight)
    return Quoted(Value) + ": the width must be " + std::to_string(MinCellWidth) + " to " +
           std::to_string(MaxCellWidth) + ", the height " + std::to_string(MinCellHeight) + " to " +
           std::to_string(MaxCellHeight);
  Options.CellWidth = static_cast<int>(*W);
  Options.CellHeight = static_cast<int>(*H);
  return {};
}

std::string ApplyPack(const std::string& Value, TCommandLine& Options) {
  const fs::path Path = Absolute(Value);
  std::error_code Error;
  const fs::file_status Status = fs::status(Path, Error);
  if (!fs::exists(Status)) return Quoted(Value) + " does not exist";
  // Upper-cased so that "pak0.PK3" and "pak0.pk3" are both taken. Only the kind of file is
  // checked; the archive is not opened here, so a damaged one passes.
  const std::string Extension = UpperCase(Utf8Name(Path.extension()));
  if (!fs::is_directory(Status) && !(fs::is_regular_file(Status) && (Extension == ".PK3" || Extension == ".ZIP")))
    return Quoted(Value) + " is neither a folder nor a .pk3/.zip archive";
  // Appended in the order of the command line, which is what lays a later pack over the earlier
  // ones.
  Options.Packs.push_back(Utf8Name(Path));
  return {};
}

// A flag: it sets its switch of the options, or of the viewer's.
template <bool TCommandLine::*Switch>
std::string ApplyFlag(const std::string&, TCommandLine& Options) {
  // The switch is a template argument, so every flag gets a function of the one shape that Table's
  // rows hold. The value goes unused, as the parser lets none through for a flag.
  Options.*Switch = true;
  return {};
}

// The twin of ApplyFlag for switches in Options.Viewer, which a pointer to a member of
// TCommandLine cannot reach.
template <bool TViewerOptions::*Switch>
std::string ApplyViewerFlag(const std::string&, TCommandLine& Options) {
  Options.Viewer.*Switch = true;
  return {};
}

// IsPlayerName forgives a '/' at the end, which a weapon's name may not have, hence the second
// test. An empty name already fails the first, so back() has a character to read.
std::string ApplyWeapon(const std::string& Value, TCommandLine& Options) {
  // The name becomes a folder and file names under models/weapons2/.
  if (!IsPlayerName(Value) || Value.back() == '/') return Quoted(Value) + " is a path, not a weapon name";
  Options.Viewer.Weapon = Value;
  return {};
}

std::string ApplyLevelOfDetail(const std::string& Value, TCommandLine& Options) {
  // Compared as text, so "01" and "+1" are refused too, and the single digit left converts by
  // subtraction: '2' - '0' is 2.
  if (Value != "0" && Value != "1" && Value != "2") return Quoted(Value) + " is not 0, 1 or 2";
  Options.Viewer.LevelOfDetail = Value[0] - '0';
  return {};
}

// The two words must be in lower case. This runs only when --look is given; otherwise
// ParseCommandLine picks the game's look if there are packs.
std::string ApplyLook(const std::string& Value, TCommandLine& Options) {
  if (Value == "seed")
    Options.Viewer.Look = TLook::Seed;
  else if (Value == "game")
    Options.Viewer.Look = TLook::Game;
  else
    return Quoted(Value) + " is not seed or game";
  return {};
}

// A row holds the long name, the short one or null, the value's name or null for a flag, the help
// text with its line breaks, the Apply function, and true at the end if it may be repeated.
// ParseCommandLine tells options apart by the address of their row, and its later rules name rows
// by their text, so a renamed option must be renamed there as well.
const auto Table = std::to_array<TOption>({
    {"--data", nullptr, "DIR", "start in DIR: the files are read from there", ApplyData},
    {"--pack", nullptr, "PATH",
     "read files from PATH too, over the data folder:\na .pk3/.zip archive, or a folder: its loose files\n"
     "over its own .pk3 files (ASCII order, the later\nover the earlier); may be given again, each over\n"
     "the ones before",
     ApplyPack, true},
    {"--player", nullptr, "DIR", "the player folder (default: md3/ in the data\nfolder); with --pack, a NAME that is no folder\n"
     "is the player models/players/NAME/ of the packs;\none without lower/upper/head.md3 is an error", ApplyPlayer},
    {"--skin", nullptr, "NAME", "the skin: lower_NAME.skin, upper_NAME.skin and\nhead_NAME.skin (default: default); a skin the\nplayer lacks is an error",
     ApplySkin},
    {"--legs", nullptr, "ANIM",
     "the legs' animation: a row 0 to 24 or its name in\nany case, e.g. LEGS_RUN (default: LEGS_IDLE);\n"
     "a BOTH_ row sets the torso too",
     ApplyLegs},
    {"--torso", nullptr, "ANIM", "the torso's animation, as for --legs\n(default: TORSO_STAND)", ApplyTorso},
    {"--keys", nullptr, "KEYS", "type KEYS once before the first frame, as if\npressed, e.g. --keys sr", ApplyKeys},
    {"--size", nullptr, "WxH", "the window's client size, each 1 to 8192\n(default: 808x634)", ApplySize},
    {"--screenshot", nullptr, "FILE.png",
     "draw N frames, write the last one to FILE.png\nand end; without a display this runs headless",
     ApplyScreenshot},
    {"--frames", nullptr, "N", "the frames drawn before the screenshot\n(default: 60), or of the turntable (default: 72)",
     ApplyFrames},
    {"--turntable", nullptr, "FILE.webp",
     "draw N frames of the player turning once around,\nits animations playing (50 ms a frame, from\n"
     "--time), write them to FILE.webp as an animated\nWebP and end; headless without a display",
     ApplyTurntable},
    {"--sheet", nullptr, "FILE.png",
     "draw every skin of every player of the data\nfolder and packs (of --player alone, when given)\n"
     "framed as z frames it, before --backdrop's colour\n(default grey), each in a cell above its caption\n"
     "player/skin, write them to FILE.png as one\ncontact sheet at most 2048 wide and end; headless",
     ApplySheet},
    {"--cell", nullptr, "WxH",
     "the size of a cell of the sheet, its caption's\nstrip included (default 192x256)", ApplyCell},
    {"--quality", nullptr, "N", "the turntable lossy at quality N, 0 to 100\n(default: lossless)", ApplyQuality},
    {"--lod", nullptr, "N", "the level of detail: 0, 1 or 2 (lower_N.md3 and\nso on where a part has it; default: 0)",
     ApplyLevelOfDetail},
    {"--look", nullptr, "LOOK",
     "how the player is drawn: seed (its skin images,\nunlit, both sides) or game (its shader scripts,\n"
     "lit, culled; default: game with --pack, else seed)",
     ApplyLook},
    {"--time", nullptr, "SECONDS",
     "show the pose at SECONDS (0 to 1e6), paused:\nevery step of each row made since its first\nframe at 0; the shader clock stands there too",
     ApplyTime},
    {"--turn", nullptr, "DEG",
     "the player's heading from the start, -360 to 360\ndegrees (the turn Home and End change; 0 faces\nthe mirror)",
     ApplyTurn},
    {"--camera", nullptr, "VIEW",
     "the view from the start, VIEW the numbers of\nthe camera line that z, the mouse and the wheel\n"
     "print, in its order: TURN,TILT,DISTANCE or\nTURN,TILT,DISTANCE,X,Y,Z[,LIFT]; given back,\n"
     "they give the same picture (not with\n--frame-player)",
     ApplyCamera},
    {"--backdrop", nullptr, "COLOUR",
     "no room and no mirror: the player alone before\nCOLOUR, #RRGGBB, #RGB or black, white, grey,\n"
     "red, green, blue",
     ApplyBackdrop},
    {"--explain", nullptr, "N",
     "the frame explained from the start at pass N,\n1 to 6, as the key e reaches it (after --keys):\n"
     "the frame drawn up to that pass and held there",
     ApplyExplain},
    {"--weapon", nullptr, "NAME",
     "the weapon in the hand: models/weapons2/NAME/\nNAME.md3 of the data folder and packs (any\n"
     "case) with its barrel; a NAME they lack is an\nerror",
     ApplyWeapon},
    {"--flash", nullptr, nullptr, "the weapon's muzzle flash on (NAME_flash.md3)",
     ApplyViewerFlag<&TViewerOptions::Flash>},
    {"--list-players", nullptr, nullptr,
     "list the players of the data folder and packs\n(name, skins, where the models come from, levels\nof detail) and end",
     ApplyFlag<&TCommandLine::ListPlayers>},
    {"--list-animations", nullptr, nullptr,
     "list the player's 25 animation rows (name, first\nframe as animation.cfg gives it, frames, looping\n"
     "frames, fps, the parts that play it) and end",
     ApplyFlag<&TCommandLine::ListAnimations>},
    {"--info", nullptr, nullptr, "show the info overlay from the start (key i)",
     ApplyViewerFlag<&TViewerOptions::Info>},
    {"--frame-player", nullptr, nullptr, "frame the camera on the player at the first\nframe (key z)",
     ApplyViewerFlag<&TViewerOptions::FramePlayer>},
    {"--watch", nullptr, nullptr,
     "read the player's files again when one of them\nchanges (as F5 does), checked twice a second",
     ApplyViewerFlag<&TViewerOptions::Watch>},
    {"--list-weapons", nullptr, nullptr,
     "list the weapons of the data folder and packs\n(name, barrel and flash, where the models come\nfrom) and end",
     ApplyFlag<&TCommandLine::ListWeapons>},
    {"--check", nullptr, nullptr,
     "check the players of the data folder and packs\n(or the one --player names) and the weapons,\n"
     "drawing nothing: one line per problem, then a\nsummary; ends with status 1 when there are errors",
     ApplyFlag<&TCommandLine::Check>},
    {"--json", nullptr, nullptr, "with --check: one JSON document instead of the\nlines", ApplyFlag<&TCommandLine::Json>},
    {"--verbose", "-v", nullptr, "tell on stderr what became of each file read", ApplyFlag<&TCommandLine::Verbose>},
    {"--help", "-h", nullptr, "this text", ApplyFlag<&TCommandLine::Help>},
    {"--version", nullptr, nullptr, "the program's version", ApplyFlag<&TCommandLine::Version>},
});

// Whether a folder holds a player's models itself (any case).
bool HoldsPlayerModels(const fs::path& Folder) {
  // One of the three models is enough. A folder that cannot be read ends the loop at once and
  // counts as holding none, so OpenBarePath takes it for a pack.
  std::error_code Error;
  for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    const std::string Name = UpperCase(Utf8Name(It->path().filename()));
    if (Name == "LOWER.MD3" || Name == "UPPER.MD3" || Name == "HEAD.MD3") return true;
  }
  return false;
}

}  // namespace

std::span<const TOption> CommandLineOptions() { return Table; }

// A .pk3 file (any case) or a folder is a pack, but a folder that holds a
// player's models is that player; an .md3 file is the player of the folder
// that holds it.
TBarePath OpenBarePath(const std::string& Arg) {
  // There are three outcomes: an option with its value, a message in Wrong, or neither, which
  // means that the argument is nothing this function opens and the caller words the error.
  const fs::path Path = Absolute(Arg);
  std::error_code Error;
  const fs::file_status Status = fs::status(Path, Error);
  const std::string Extension = UpperCase(Utf8Name(Utf8Path(Arg).extension()));
  // Folders are settled before the extension is looked at, so a folder named "x.pk3" is treated by
  // what it holds.
  if (fs::is_directory(Status)) return {HoldsPlayerModels(Path) ? "--player" : "--pack", Arg, {}};
  // This comes before the test for existence, so a mistyped word is an unexpected argument, while
  // a missing "a.pk3" is told that it does not exist. A .zip is not opened this way and needs
  // --pack.
  if (Extension != ".PK3" && Extension != ".MD3") return {};
  if (!fs::exists(Status)) return {nullptr, {}, Quoted(Arg) + " does not exist"};
  if (!fs::is_regular_file(Status)) return {nullptr, {}, Quoted(Arg) + " is no file"};
  if (Extension == ".PK3") return {"--pack", Arg, {}};
  // "/m/sarge/head.md3" gives "/m/sarge", which ApplyPlayer then checks like any folder.
  return {"--player", Utf8Name(Path.parent_path()), {}};
}

namespace {

// Finds a row by its long or short name. Both lead to the same address, so "-v" after "--verbose"
// is noticed as given twice.
const TOption* Find(std::string_view Name) {
  for (const TOption& Row : Table) {
    if (Name == Row.Name || (Row.Short && Name == Row.Short)) return &Row;
  }
  return nullptr;
}

// Only for names that are known to be in Table: Find's result is dereferenced without a test for
// null.
const TOption& RowNamed(std::string_view Name) { return *Find(Name); }

}  // namespace

TCommandLineResult ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine Options;
  // The rows used so far, in the order given. A bare path is entered as --pack or --player, so the
  // rules after the loop treat it like the option.
  std::vector<const TOption*> Given;
  bool PackOption = false;  // --pack itself, not a bare path
  auto WasGiven = [&](std::string_view Name) {
    return std::find(Given.begin(), Given.end(), &RowNamed(Name)) != Given.end();
  };
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    std::string Name = Arg, Value;
    bool HasValue = false, IsBare = false;
    if (Arg.rfind("--", 0) == 0) {
      // Split at the first '=' only, so "--pack=a=b" has the value "a=b". Short options are not
      // split: "-v=1" is looked up whole and is unknown.
      if (const std::size_t Equals = Arg.find('='); Equals != std::string::npos) {
        Name = Arg.substr(0, Equals);
        Value = Arg.substr(Equals + 1);
        HasValue = true;
      }
    } else if (Arg.size() < 2 || Arg[0] != '-') {
      // A bare path, as a file manager hands one over, opens what it is.
      const TBarePath Bare = OpenBarePath(Arg);
      // Wrong is tested first, because Option is null in that case too and the more exact message
      // would be lost.
      if (!Bare.Wrong.empty()) return TCommandLineError{Bare.Wrong};
      if (!Bare.Option) return TCommandLineError{"unexpected argument " + Quoted(Arg), true};
      Name = Bare.Option;
      Value = Bare.Value;
      HasValue = true;
      IsBare = true;
    }
    const TOption* Row = Find(Name);
    if (!Row) return TCommandLineError{"unknown option " + Quoted(Name), true};
    // Remembers that a pack was asked for by name; a pack that came as a bare path leaves this
    // false, which FirstPackPlayer depends on.
    if (Row == &RowNamed("--pack") && !IsBare) PackOption = true;
    // Messages use the long name even if the short one was typed.
    const std::string Label = Row->Name;
    if (!Row->Repeatable && std::find(Given.begin(), Given.end(), Row) != Given.end())
      return TCommandLineError{Label + ": given twice"};
    Given.push_back(Row);
    if (!Row->ValueName) {
      if (HasValue) return TCommandLineError{Label + ": takes no value"};
    } else if (!HasValue) {
      if (I + 1 >= Args.size()) return TCommandLineError{Label + ": needs a value (" + Row->ValueName + ")"};
      Value = Args[++I];
    }
    // Catches "--skin=" and an empty argument alike. The Apply functions rely on it where they
    // read the first or last character of the value.
    if (Row->ValueName && Value.empty()) return TCommandLineError{Label + ": the value is empty"};
    if (std::string Wrong = Row->Apply(Value, Options); !Wrong.empty())
      return TCommandLineError{Label + ": " + Wrong};
  }

  // A BOTH_ row belongs to both parts: it sets the other part unless that
  // was chosen too, and then the two must agree.
  const std::int32_t Legs = Options.Viewer.LegsRow, Torso = Options.Viewer.TorsoRow;
  // The test of WasGiven keeps a preset row from counting as a choice that the other part must
  // follow.
  const bool LegsBoth = WasGiven("--legs") && PartOfRow(Legs) == TAnimationPart::Both;
  const bool TorsoBoth = WasGiven("--torso") && PartOfRow(Torso) == TAnimationPart::Both;
  // Two different rows clash only if one of them is a BOTH_ row: --legs LEGS_RUN with --torso
  // TORSO_STAND goes through.
  if ((LegsBoth || TorsoBoth) && WasGiven("--legs") && WasGiven("--torso") && Legs != Torso)
    return TCommandLineError{std::string("--torso: ") + AnimationNames[static_cast<std::size_t>(Torso)] +
                             " does not go with --legs " + AnimationNames[static_cast<std::size_t>(Legs)] +
                             ", a BOTH_ row plays on both parts"};
  // If both were given as BOTH_ rows they are equal by now, so these two lines cannot undo each
  // other.
  if (LegsBoth) Options.Viewer.TorsoRow = Legs;
  if (TorsoBoth) Options.Viewer.LegsRow = Torso;

  // A player name needs packs to name a player of; without them the value
  // was meant as a folder.
  if (!Options.PlayerName.empty() && Options.Packs.empty()) {
    // PlayerName is set only when the value was no folder, so asking again yields the message that
    // ApplyPlayer held back. The folder itself is not needed.
    fs::path Folder;
    return TCommandLineError{"--player: " + ExistingFolder(Options.PlayerName, Folder)};
  }

  // A pack opened as a file manager opens it shows a player of its own.
  Options.FirstPackPlayer = !Options.Packs.empty() && !PackOption && !WasGiven("--player");

  // The packs are players as the games have them: shown as the games draw them.
  if (!WasGiven("--look") && !Options.Packs.empty()) Options.Viewer.Look = TLook::Game;

  // The frame explained is the mirror's, which the backdrop leaves out.
  if (WasGiven("--explain") && WasGiven("--backdrop"))
    return TCommandLineError{"--explain: does not go with --backdrop, which draws no mirror"};

  // Both choose the first view; which one would win is no choice to guess.
  if (WasGiven("--camera") && WasGiven("--frame-player"))
    return TCommandLineError{"--frame-player: does not go with --camera, which gives the view itself"};

  // A turntable is a screenshot run of many frames, written as one file,
  // each frame posed as --time poses it (from 0 without it).
  if (WasGiven("--turntable")) {
    if (WasGiven("--screenshot")) return TCommandLineError{"--turntable: does not go with --screenshot"};
    // Replaces the screenshot's default count, but leaves a number that the user gave.
    if (!WasGiven("--frames")) Options.Frames = TurntableDefaultFrames;
    Options.Viewer.TimeHeld = true;
  }

  // The check reads the stack and draws nothing: of the options only those
  // that choose what it reads go with it.
  if (WasGiven("--json") && !WasGiven("--check")) return TCommandLineError{"--json: goes with --check only"};
  // The list names what is allowed, so a new option is refused with --check until it is added
  // here. The game look set above for packs does not count, as it never entered Given.
  if (WasGiven("--check"))
    for (const TOption* Row : Given)
      if (std::string_view Name = Row->Name; Name != "--check" && Name != "--json" && Name != "--data" &&
                                             Name != "--pack" && Name != "--player" && Name != "--weapon")
        return TCommandLineError{std::string(Row->Name) + ": does not go with --check"};

  // A contact sheet frames every cell itself, each on a plain background,
  // posed as --time poses it (from 0 without it).
  if (WasGiven("--sheet")) {
    // These would contradict the sheet and are errors; the ones in the next loop are merely
    // ignored, so they leave a note and the run goes on.
    for (const char* Other : {"--screenshot", "--turntable", "--camera", "--explain", "--weapon"})
      if (WasGiven(Other)) return TCommandLineError{std::string("--sheet: does not go with ") + Other};
    for (const char* Idle : {"--keys", "--info", "--watch", "--frames", "--size", "--skin"})
      if (WasGiven(Idle)) Options.Notes.push_back(std::string(Idle) + " has no effect with --sheet");
    // Set after the test of --camera against --frame-player, which therefore sees only what the
    // user typed.
    Options.Viewer.FramePlayer = true;
    Options.Viewer.TimeHeld = true;
    if (!WasGiven("--backdrop")) {
      // Acts as if a backdrop had been given. It cannot bring back the pair of --explain and
      // --backdrop refused above, since --sheet has already turned --explain away.
      Options.Viewer.BackdropChosen = true;
      Options.Viewer.Backdrop = SheetBackdrop;
    }
  }
  if (WasGiven("--cell") && !WasGiven("--sheet")) Options.Notes.push_back("--cell has no effect without --sheet");

  // --sheet is left out because its own loop has already noted that --frames has no effect;
  // without this the user would be told twice.
  if (WasGiven("--frames") && !WasGiven("--screenshot") && !WasGiven("--turntable") && !WasGiven("--sheet"))
    Options.Notes.push_back("--frames has no effect without --screenshot or --turntable");
  if (WasGiven("--quality") && !WasGiven("--turntable"))
    Options.Notes.push_back("--quality has no effect without --turntable");
  if (WasGiven("--flash") && !WasGiven("--weapon")) Options.Notes.push_back("--flash has no effect without --weapon");
  return Options;
}
