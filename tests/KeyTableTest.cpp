// The key table: each key of a typed or function row reaches its row's
// action with its direction, no other key reaches any, and --help and the
// man page list every row.
#include "CommandLine.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Presses keys through PressKey with a TRecorder standing in for the real actions, and compares
// what was called with the hand-written table Expected. The recorder turns a virtual call into a
// TCall of action, row and direction, which the tests read once PressKey has returned. ExpectedFor
// looks keys up in the same table, so the test of idle keys leaves out just those the first test
// covers. The last test holds the rows of KeyTable against the help text and the man page.
struct TCall {
  TKeyAction Action;
  const TKeyRow* Row;
  int Direction;
};

// Notes each action called, with the row and direction it was handed.
class TRecorder : public TKeyActions {
public:
  std::vector<TCall> Calls;
  void Toggle(const TKeyPress& P) override { Note(&TKeyActions::Toggle, P); }
  void ChangeLook(const TKeyPress& P) override { Note(&TKeyActions::ChangeLook, P); }
  void StepExplanation(const TKeyPress& P) override { Note(&TKeyActions::StepExplanation, P); }
  void StepLegs(const TKeyPress& P) override { Note(&TKeyActions::StepLegs, P); }
  void StepTorso(const TKeyPress& P) override { Note(&TKeyActions::StepTorso, P); }
  void StepSkin(const TKeyPress& P) override { Note(&TKeyActions::StepSkin, P); }
  void PauseOrResume(const TKeyPress& P) override { Note(&TKeyActions::PauseOrResume, P); }
  void StepKeyFrames(const TKeyPress& P) override { Note(&TKeyActions::StepKeyFrames, P); }
  void StepSpeed(const TKeyPress& P) override { Note(&TKeyActions::StepSpeed, P); }
  void ToggleInfo(const TKeyPress& P) override { Note(&TKeyActions::ToggleInfo, P); }
  void StepHelpers(const TKeyPress& P) override { Note(&TKeyActions::StepHelpers, P); }
  void FramePlayer(const TKeyPress& P) override { Note(&TKeyActions::FramePlayer, P); }
  void FaceCamera(const TKeyPress& P) override { Note(&TKeyActions::FaceCamera, P); }
  void ReadPlayerAgain(const TKeyPress& P) override { Note(&TKeyActions::ReadPlayerAgain, P); }
  void TakeScreenshot(const TKeyPress& P) override { Note(&TKeyActions::TakeScreenshot, P); }
  void StepBufferView(const TKeyPress& P) override { Note(&TKeyActions::StepBufferView, P); }
  void StepPlace(const TKeyPress& P) override { Note(&TKeyActions::StepPlace, P); }
  void StartView(const TKeyPress& P) override { Note(&TKeyActions::StartView, P); }
  void StepWeapon(const TKeyPress& P) override { Note(&TKeyActions::StepWeapon, P); }
  void ToggleFlash(const TKeyPress& P) override { Note(&TKeyActions::ToggleFlash, P); }
  void CloseWindow(const TKeyPress& P) override { Note(&TKeyActions::CloseWindow, P); }

private:
  // Keeps the row's address and not a copy, so the row handed over must outlive the press: the
  // tests read its switch name after PressKey has returned.
  void Note(TKeyAction Action, const TKeyPress& P) { Calls.push_back({Action, &P.Row, P.Direction}); }
};

struct TExpected {
  TKeyKind Kind;
  int Code;
  TKeyAction Action;
  int Direction;
  const char* Switch;  // the switch named, or null
};

// What each key did before the keys were one table, and the keys added
// since; every key there is.
const TExpected Expected[] = {
    {TKeyKind::Typed, 'c', &TKeyActions::Toggle, 1, "clip plane"},
    {TKeyKind::Typed, 's', &TKeyActions::Toggle, 1, "stencil test"},
    {TKeyKind::Typed, 'r', &TKeyActions::Toggle, 1, "room"},
    {TKeyKind::Typed, 'm', &TKeyActions::Toggle, 1, "mirror surface"},
    {TKeyKind::Typed, 'w', &TKeyActions::Toggle, 1, "wireframe"},
    {TKeyKind::Typed, 'g', &TKeyActions::ChangeLook, 1, nullptr},
    {TKeyKind::Typed, 'e', &TKeyActions::StepExplanation, 1, nullptr},
    {TKeyKind::Typed, 'E', &TKeyActions::StepExplanation, -1, nullptr},
    {TKeyKind::Typed, 'l', &TKeyActions::StepLegs, 1, nullptr},
    {TKeyKind::Typed, 'L', &TKeyActions::StepLegs, -1, nullptr},
    {TKeyKind::Typed, 't', &TKeyActions::StepTorso, 1, nullptr},
    {TKeyKind::Typed, 'T', &TKeyActions::StepTorso, -1, nullptr},
    {TKeyKind::Typed, 'k', &TKeyActions::StepSkin, 1, nullptr},
    {TKeyKind::Typed, 'K', &TKeyActions::StepSkin, -1, nullptr},
    {TKeyKind::Typed, ' ', &TKeyActions::PauseOrResume, 1, nullptr},
    {TKeyKind::Typed, '.', &TKeyActions::StepKeyFrames, 1, nullptr},
    {TKeyKind::Typed, ',', &TKeyActions::StepKeyFrames, -1, nullptr},
    {TKeyKind::Typed, '[', &TKeyActions::StepSpeed, -1, nullptr},
    {TKeyKind::Typed, ']', &TKeyActions::StepSpeed, 1, nullptr},
    {TKeyKind::Typed, 'i', &TKeyActions::ToggleInfo, 1, nullptr},
    {TKeyKind::Typed, 'x', &TKeyActions::StepHelpers, 1, nullptr},
    {TKeyKind::Typed, 'z', &TKeyActions::FramePlayer, 1, nullptr},
    {TKeyKind::Typed, 'h', &TKeyActions::FaceCamera, 1, nullptr},
    {TKeyKind::Typed, 'b', &TKeyActions::StepBufferView, 1, nullptr},
    {TKeyKind::Typed, 'p', &TKeyActions::StepPlace, 1, nullptr},
    {TKeyKind::Typed, '0', &TKeyActions::StartView, 1, nullptr},
    {TKeyKind::Typed, 'n', &TKeyActions::StepWeapon, 1, nullptr},
    {TKeyKind::Typed, 'N', &TKeyActions::StepWeapon, -1, nullptr},
    {TKeyKind::Typed, 'f', &TKeyActions::ToggleFlash, 1, nullptr},
    {TKeyKind::Typed, '\x1b', &TKeyActions::CloseWindow, 1, nullptr},
    {TKeyKind::Function, VK_F5, &TKeyActions::ReadPlayerAgain, 1, nullptr},
    {TKeyKind::Function, VK_F12, &TKeyActions::TakeScreenshot, 1, nullptr},
};

// Kind and code must both match, because the two kinds share numbers: VK_F5 is 116, which is also
// the character 't'. Gives null for a key that is not in the table, which the caller takes as a
// key that must do nothing.
const TExpected* ExpectedFor(TKeyKind Kind, int Code) {
  for (const TExpected& E : Expected)
    if (E.Kind == Kind && E.Code == Code) return &E;
  return nullptr;
}

TEST(KeyTable, EachKeyReachesItsActionWithItsDirection) {
  for (const TExpected& E : Expected) {
    // A fresh recorder for each key, so that the count below is of this press alone.
    TRecorder Actions;
    EXPECT_TRUE(PressKey(Actions, E.Kind, E.Code)) << E.Code;
    // Asserted and not just expected, since the next line reads the first call and an empty list
    // has none. A failure here ends the test, and the keys after it are not tried.
    ASSERT_EQ(Actions.Calls.size(), 1u) << E.Code;
    const TCall& Call = Actions.Calls[0];
    EXPECT_TRUE(Call.Action == E.Action) << E.Code;
    EXPECT_EQ(Call.Direction, E.Direction) << E.Code;
    // A null name becomes an empty string on both sides, so a row without a switch matches an
    // entry without one, and a switch on one side alone still fails.
    EXPECT_STREQ(Call.Row->SwitchName ? Call.Row->SwitchName : "", E.Switch ? E.Switch : "") << E.Code;
    // A toggling row carries its switch twice, as a name and as a value. The value must lead to
    // the same name, or the key would be described as one switch and flip another.
    if (E.Switch) {
      EXPECT_STREQ(SwitchName(Call.Row->Switch), E.Switch);
    }
  }
}

// The other characters (uppercase switch letters, digits, Latin-1 letters
// as the form hands them on) and the other function keys do nothing; the
// held keys and the mouse are no typed or function keys.
TEST(KeyTable, NoOtherKeyActs) {
  // Covers all codes of one byte. For example 's' (115) is in the table and skipped, while 'S'
  // (83) is not and has to be refused.
  for (int Code = 0; Code < 256; ++Code) {
    if (ExpectedFor(TKeyKind::Typed, Code)) continue;
    TRecorder Actions;
    EXPECT_FALSE(PressKey(Actions, TKeyKind::Typed, Code)) << Code;
    EXPECT_TRUE(Actions.Calls.empty()) << Code;
  }
  // The codes from VK_F1 to VK_F12 follow one another without a gap. F5 and F12 are in the table,
  // so ten keys are pressed here.
  for (int Code = VK_F1; Code <= VK_F12; ++Code) {
    if (ExpectedFor(TKeyKind::Function, Code)) continue;
    TRecorder Actions;
    EXPECT_FALSE(PressKey(Actions, TKeyKind::Function, Code)) << Code;
  }
  for (const TKeyRow& Row : KeyTable)
    if (Row.Kind == TKeyKind::Held || Row.Kind == TKeyKind::Mouse) {
      TRecorder Actions;
      // Both keys of the row are pressed in two ways: under the row's own kind, which PressKey
      // must refuse although the table has such a row, and as a function key, where the code must
      // not match by its number alone.
      for (const TKey& Key : {Row.First, Row.Second}) {
        EXPECT_FALSE(PressKey(Actions, Row.Kind, Key.Code)) << KeyNames(Row);
        EXPECT_FALSE(PressKey(Actions, TKeyKind::Function, Key.Code)) << KeyNames(Row);
      }
      EXPECT_TRUE(Actions.Calls.empty()) << KeyNames(Row);
    }
}

// The left column of the entries below a heading of the help, up to the
// next line that is no entry.
std::vector<std::string> HelpEntries(const std::string& Help, const std::string& Heading) {
  // The newline in front ties the heading to the start of a line, so the same words inside an
  // entry are not taken for it; the + 1 then steps over that newline.
  std::istringstream Lines(Help.substr(Help.find("\n" + Heading) + 1));
  std::string Line;
  // Drops the heading itself. It is not indented, so the loop below would stop at it and find no
  // entries.
  std::getline(Lines, Line);
  std::vector<std::string> Names;
  // Asking rfind for position 0 tests just the start of the line. An entry is indented by two
  // spaces; an empty line or the next heading is not, and ends the list.
  while (std::getline(Lines, Line) && Line.rfind("  ", 0) == 0) {
    if (Line[2] == ' ') continue;  // a help's further line
    // The name runs from column 2 to the next pair of spaces, so single spaces inside it survive.
    // In a line that begins with "  e / E  " the pair is found at 7, and 7 - 2 = 5 characters give
    // "e / E".
    Names.push_back(Line.substr(2, Line.find("  ", 2) - 2));
  }
  return Names;
}

TEST(KeyTable, TheHelpAndTheManPageListEveryRow) {
  std::vector<std::string> Keys, Mouse;
  // Mouse rows go to a list of their own because the help puts them under a separate heading. Both
  // lists keep the table's order, and the comparisons below depend on that order too.
  for (const TKeyRow& Row : KeyTable) (Row.Kind == TKeyKind::Mouse ? Mouse : Keys).push_back(KeyNames(Row));
  const std::string Help = HelpText();
  EXPECT_EQ(HelpEntries(Help, "Keys ("), Keys);
  EXPECT_EQ(HelpEntries(Help, "Mouse:"), Mouse);
  // The names are also written out here, because the help and the table could otherwise change
  // together without a test noticing.
  EXPECT_EQ(Keys, (std::vector<std::string>{"c", "s", "r", "m", "w", "g", "e / E", "Left / Right (held)", "Up / Down (held)",
                                            "Home / End (held)", "Page Down / Page Up (held)", "l / L", "t / T",
                                            "k / K", "Space", ". / ,", "[ / ]", "i", "x", "z", "h", "F5", "F12", "b",
                                            "p", "0", "n / N", "f", "Escape"}));
  EXPECT_NE(Help.find("  s                           stencil test on/off\n"), std::string::npos);

  const std::string Page = ManPageKeys();
  std::size_t Entries = 0;
  // Each entry of the page starts with a .TP request, so counting those counts the entries.
  // Searching on from At + 1 leaves the match just found behind.
  for (std::size_t At = Page.find(".TP\n"); At != std::string::npos; At = Page.find(".TP\n", At + 1)) ++Entries;
  EXPECT_EQ(Entries, std::size(KeyTable));
  // .BR sets its arguments in bold and roman by turns, which makes the key names bold and the
  // slash plain. Names with a space need the quotes, or they would fall apart into two arguments.
  EXPECT_NE(Page.find(".TP\n.BR \"Page Down\" \" / \" \"Page Up\" \" (held)\"\nturn the whole scene\n"),
            std::string::npos);
  // In roff \& is a character of no width; put before the dot, it keeps the dot from being read as
  // the start of a request.
  EXPECT_NE(Page.find(".TP\n.BR \\&. \" / \" ,\n"), std::string::npos) << "a leading dot is no request";
  EXPECT_NE(Page.find("kelvarin\\-NNNN.png"), std::string::npos);
}

}  // namespace
