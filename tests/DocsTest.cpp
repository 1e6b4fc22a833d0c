// The documents against the program and against themselves: a document
// that lists the keys (README.md, docs/*.md) lists the key table's keys and
// mouse gestures, no more, no fewer; and every relative link of README.md
// and docs/*.md points to a file that exists (and to a heading of it, where
// the link names one); the viewer's document lists the pack check's codes
// as its table of rules has them.
#include "KeyTable.h"
#include "PackCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Root = KELVARIN_SOURCE_DIR;

std::vector<fs::path> Documents() {
  std::vector<fs::path> Files{Root / "README.md"};
  for (const fs::directory_entry& Entry : fs::directory_iterator(Root / "docs"))
    if (Entry.path().extension() == ".md") Files.push_back(Entry.path());
  std::sort(Files.begin() + 1, Files.end());
  return Files;
}

std::vector<std::string> LinesOf(const fs::path& File) {
  std::ifstream In(File);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

std::string Trimmed(std::string Text) {
  const auto Space = [](unsigned char C) { return std::isspace(C) != 0; };
  while (!Text.empty() && Space(static_cast<unsigned char>(Text.back()))) Text.pop_back();
  std::size_t Start = 0;
  while (Start < Text.size() && Space(static_cast<unsigned char>(Text[Start]))) ++Start;
  return Text.substr(Start);
}

// The keys of a table's first cell: "Left / Right (held)" gives Left and
// Right, "`l` / `L`" l and L.
std::vector<std::string> CellKeys(std::string Cell) {
  Cell.erase(std::remove(Cell.begin(), Cell.end(), '`'), Cell.end());
  Cell = Trimmed(Cell);
  if (const std::string Held = "(held)"; Cell.size() > Held.size() && Cell.ends_with(Held))
    Cell = Trimmed(Cell.substr(0, Cell.size() - Held.size()));
  std::vector<std::string> Keys;
  for (std::size_t At = 0;;) {
    const std::size_t Slash = Cell.find(" / ", At);
    Keys.push_back(Trimmed(Cell.substr(At, Slash == std::string::npos ? std::string::npos : Slash - At)));
    if (Slash == std::string::npos) return Keys;
    At = Slash + 3;
  }
}

// The keys a document lists in its tables headed "| Key |" and "| Mouse |",
// by heading, each as often as it is listed.
std::map<std::string, std::multiset<std::string>> ListedKeys(const std::vector<std::string>& Lines) {
  std::map<std::string, std::multiset<std::string>> Listed;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const std::string& Line = Lines[I];
    std::string Heading;
    if (Line.rfind("| Key |", 0) == 0) Heading = "Key";
    if (Line.rfind("| Mouse |", 0) == 0) Heading = "Mouse";
    if (Heading.empty()) continue;
    for (I += 2; I < Lines.size() && Lines[I].rfind("|", 0) == 0; ++I) {
      const std::string Cell = Lines[I].substr(1, Lines[I].find('|', 1) - 1);
      for (const std::string& Key : CellKeys(Cell)) Listed[Heading].insert(Key);
    }
  }
  return Listed;
}

// "missing: z; twice or more: c; unknown: q"
std::string Difference(const std::multiset<std::string>& Listed, const std::multiset<std::string>& Wanted) {
  std::string Missing, Twice, Unknown;
  const auto Add = [](std::string& To, const std::string& Key) { To += (To.empty() ? "" : ", ") + Key; };
  for (const std::string& Key : std::set<std::string>(Wanted.begin(), Wanted.end()))
    if (!Listed.count(Key)) Add(Missing, Key);
  for (const std::string& Key : std::set<std::string>(Listed.begin(), Listed.end())) {
    if (!Wanted.count(Key)) Add(Unknown, Key);
    else if (Listed.count(Key) > Wanted.count(Key)) Add(Twice, Key);
  }
  return "missing: " + Missing + "; twice or more: " + Twice + "; unknown: " + Unknown;
}

TEST(Docs, EveryKeyListOfTheDocsIsTheKeyTable) {
  std::multiset<std::string> Keys, Mouse;
  for (const TKeyRow& Row : KeyTable)
    for (const TKey& Key : {Row.First, Row.Second})
      if (Key.Code != 0 || Key.Name) (Row.Kind == TKeyKind::Mouse ? Mouse : Keys).insert(KeyName(Key));
  std::set<std::string> Listing;
  for (const fs::path& File : Documents()) {
    const auto Listed = ListedKeys(LinesOf(File));
    if (Listed.empty()) continue;
    const std::string Name = fs::relative(File, Root).generic_string();
    Listing.insert(Name);
    const auto Of = [&](const char* Heading) {
      const auto It = Listed.find(Heading);
      return It == Listed.end() ? std::multiset<std::string>{} : It->second;
    };
    EXPECT_EQ(Of("Key"), Keys) << Name << " lists other keys than the key table (src/scene/KeyTable.h): "
                               << Difference(Of("Key"), Keys);
    EXPECT_EQ(Of("Mouse"), Mouse) << Name << " lists other mouse gestures than the key table: "
                                  << Difference(Of("Mouse"), Mouse);
  }
  // The README and the viewer's document list them; a check of nothing
  // would pass.
  EXPECT_TRUE(Listing.count("README.md"));
  EXPECT_TRUE(Listing.count("docs/viewer.md"));
}

// The table of docs/viewer.md headed "| Code | Severity | Meaning |": each
// code with its severity and meaning as the check's own table has them, in
// its order, no more, no fewer.
TEST(Docs, TheViewersDocumentListsThePackChecksCodes) {
  const std::vector<std::string> Lines = LinesOf(Root / "docs" / "viewer.md");
  std::vector<std::string> Listed, Wanted;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (Lines[I].rfind("| Code | Severity | Meaning |", 0) != 0) continue;
    for (I += 2; I < Lines.size() && Lines[I].rfind("|", 0) == 0; ++I) Listed.push_back(Lines[I]);
  }
  for (const TCheckRule& Rule : CheckRules())
    Wanted.push_back("| `" + std::string(Rule.Code) + "` | " +
                     (Rule.Severity == TCheckSeverity::Error ? "error" : "warning") + " | " + std::string(Rule.Finds) +
                     " |");
  ASSERT_FALSE(Wanted.empty());
  EXPECT_EQ(Listed, Wanted) << "docs/viewer.md's codes are not those of src/formats/PackCheckRules.cpp";
}

// A heading's anchor as the Markdown renderers make it: lower case, the
// punctuation dropped, spaces made hyphens.
std::string Anchor(const std::string& Heading) {
  std::string Out;
  for (const char C : Heading) {
    const auto U = static_cast<unsigned char>(C);
    if (std::isalnum(U) || C == '-' || C == '_' || U >= 0x80)
      Out += static_cast<char>(std::tolower(U));
    else if (C == ' ')
      Out += '-';
  }
  return Out;
}

std::set<std::string> AnchorsOf(const std::vector<std::string>& Lines) {
  std::set<std::string> Anchors;
  bool Code = false;
  for (const std::string& Line : Lines) {
    if (Line.rfind("```", 0) == 0) Code = !Code;
    if (Code || Line.rfind("#", 0) != 0) continue;
    Anchors.insert(Anchor(Trimmed(Line.substr(Line.find_first_not_of('#')))));
  }
  return Anchors;
}

TEST(Docs, EveryRelativeLinkResolves) {
  const std::regex Link(R"(\]\(([^()\s]+)(\s+"[^"]*")?\))");
  std::size_t Checked = 0;
  for (const fs::path& File : Documents()) {
    const std::vector<std::string> Lines = LinesOf(File);
    const std::string Name = fs::relative(File, Root).generic_string();
    bool Code = false;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      const std::string& Line = Lines[I];
      if (Line.rfind("```", 0) == 0) Code = !Code;
      if (Code || Line.rfind("    ", 0) == 0) continue;  // code shows text, not links
      for (auto It = std::sregex_iterator(Line.begin(), Line.end(), Link); It != std::sregex_iterator(); ++It) {
        const std::string Target = (*It)[1];
        if (std::regex_search(Target, std::regex("^[a-z]+:"))) continue;  // http:, mailto:
        const std::size_t Hash = Target.find('#');
        const std::string Path = Target.substr(0, Hash);
        const fs::path Linked = Path.empty() ? File : File.parent_path() / Path;
        const std::string Where = Name + ":" + std::to_string(I + 1) + ": " + Target;
        ++Checked;
        if (!fs::exists(Linked)) {
          ADD_FAILURE() << Where << ": no such file";
          continue;
        }
        if (Hash != std::string::npos && Linked.extension() == ".md" && !AnchorsOf(LinesOf(Linked)).count(Target.substr(Hash + 1)))
          ADD_FAILURE() << Where << ": no such heading";
      }
    }
  }
  EXPECT_GT(Checked, 10u) << "the documents link each other and their pictures";
}

// The technique's document shows the six passes of the frame explained,
// in their order, each a picture of the window's default size, and the
// gallery script makes them with --explain.
TEST(Docs, TheTechniqueShowsTheSixPassesTheGalleryMakes) {
  const std::vector<std::string> Lines = LinesOf(Root / "docs" / "technique.md");
  const auto Section = std::find(Lines.begin(), Lines.end(), "## The frame taken apart");
  ASSERT_NE(Section, Lines.end());
  const std::regex Picture(R"(^!\[[^\]]+\]\((explain-[0-9]+\.png)\)$)");
  std::vector<std::string> Shown;
  for (auto It = Section; It != Lines.end(); ++It) {
    std::smatch Match;
    if (std::regex_match(*It, Match, Picture)) Shown.push_back(Match[1]);
  }
  EXPECT_EQ(Shown, (std::vector<std::string>{"explain-1.png", "explain-2.png", "explain-3.png", "explain-4.png",
                                             "explain-5.png", "explain-6.png"}));
  for (const std::string& Name : Shown) {
    std::ifstream In(Root / "docs" / Name, std::ios::binary);
    unsigned char Head[24] = {};
    In.read(reinterpret_cast<char*>(Head), sizeof Head);
    ASSERT_TRUE(In) << Name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Head + 1), 3), "PNG") << Name;
    const auto Big = [&](int At) { return Head[At] << 24 | Head[At + 1] << 16 | Head[At + 2] << 8 | Head[At + 3]; };
    EXPECT_EQ(Big(16), 808) << Name;
    EXPECT_EQ(Big(20), 634) << Name;
  }
  std::ifstream Script(Root / "scripts" / "gallery");
  const std::string Gallery((std::istreambuf_iterator<char>(Script)), std::istreambuf_iterator<char>());
  EXPECT_NE(Gallery.find("--explain \"$pass\""), std::string::npos);
  EXPECT_NE(Gallery.find("docs/explain-$pass.png"), std::string::npos);
  EXPECT_NE(Gallery.find("for pass in 1 2 3 4 5 6"), std::string::npos);
}

}  // namespace
