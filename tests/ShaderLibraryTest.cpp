// The library of a stack's shader scripts with its order of replacement, its bounds, and the load-report lines.
#include "SampleWriters.h"
#include "ShaderTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace shadertest;

// ---------------------------------------------------------------- the library

namespace {

// The folder is put in front here, so the tests name only the file. Method 8 deflates the entry;
// another number is passed to get an entry stored or refused.
sample::TZipEntry Script(const std::string& Name, const std::string& Text, int Method = 8) {
  return {"scripts/" + Name, Bytes(Text), Method};
}

// Keeps the library's own order, which is what the tests compare: it decides whose definition
// wins.
std::vector<std::string> ScriptNames(const TShaderLibrary& Library) {
  std::vector<std::string> Names;
  for (const TShaderScript& S : Library.Scripts()) Names.push_back(S.Name);
  return Names;
}

// Gives a readable text for a missing shader, so a comparison fails with a message and not on a
// null pointer.
std::string FromOf(const TShaderLibrary& Library, const std::string& Name) {
  const TShader* S = Library.Find(Name);
  return S ? S->From : "(none)";
}

}  // namespace

// Loads one library three times: from an archive, from the same stack with a folder on top, and
// from an empty stack. Each time the order of the scripts decides which definition of a name is
// found.
TEST(ShaderLibrary, LaterFilesInLowerCasedOrderReplaceEarlierDefinitions) {
  // Lower-cased, "_x" < "a" < "b"; as spelled, "B" < "_x" < "a".
  TDataFiles Files;
  ASSERT_TRUE(Files.AddArchive(
      "pak0.pk3",
      sample::EncodeZip({Script("B.shader", "models/x/one { cull back }\nmodels/x/two { }"),
                         Script("_x.shader", "Models/X/One { cull none }\nmodels/x/three { }"),
                         Script("a.shader", "/models/x/one { surfaceparm nodraw }"),
                         Script("notes.txt", "models/x/notes { }"), Script("old.shader.bak", "models/x/bak { }"),
                         Script("sub/c.shader", "models/x/sub { }"), Script("sub.shader/d.txt", "models/x/d { }"),
                         {"shaders/e.shader", Bytes("models/x/e { }"), 8},
                         Script("UPPER.SHADER", "models/x/upper { }")})));
  TShaderLibrary Library;
  Library.Load(Files);
  // Four of the nine entries count: those directly in scripts/ whose names end in .shader, in any
  // case.
  EXPECT_EQ(ScriptNames(Library), (std::vector<std::string>{"pak0.pk3:scripts/_x.shader", "pak0.pk3:scripts/a.shader",
                                                            "pak0.pk3:scripts/B.shader",
                                                            "pak0.pk3:scripts/UPPER.SHADER"}));
  // The shaders one, two, three and upper. The three definitions of one are held as a single
  // shader.
  EXPECT_EQ(Library.Size(), 4u);
  const TShader* One = Library.Find("models/x/one");
  ASSERT_NE(One, nullptr);
  EXPECT_EQ(One->Name, "models/x/one");
  EXPECT_EQ(One->Cull, TCull::Back);
  // The definition from B.shader replaces the one from a.shader as a whole. Were they merged, the
  // nodraw set there would still show.
  EXPECT_FALSE(One->NoDraw);
  EXPECT_EQ(One->From, "pak0.pk3:scripts/B.shader");
  // Looking up a name ignores case and leading slashes and takes a backslash for a slash, so each
  // spelling leads to the same object.
  for (const char* Name : {"MODELS/X/ONE", "/models/x/One", "//models/x/one", "models\\x\\one", "\\Models\\x/one"})
    EXPECT_EQ(Library.Find(Name), One) << Name;
  // Find does not drop an extension. A path from a skin has to go through ShaderNameOfSkinPath
  // first, as on the next line.
  EXPECT_EQ(Library.Find("models/x/one.tga"), nullptr);
  EXPECT_EQ(Library.Find(ShaderNameOfSkinPath("/models/x/one.tga")), One);
  EXPECT_EQ(FromOf(Library, "models/x/three"), "pak0.pk3:scripts/_x.shader");
  EXPECT_EQ(FromOf(Library, "models/x/upper"), "pak0.pk3:scripts/UPPER.SHADER");
  for (const char* Name : {"models/x/notes", "models/x/bak", "models/x/sub", "models/x/d", "models/x/e"})
    EXPECT_EQ(Library.Find(Name), nullptr) << Name;
  EXPECT_TRUE(Library.ReportLines().empty());

  // A source on top replaces a whole file by its own copy (found in other
  // case), and the names it no longer defines come from the files before.
  TTempDir Dir;
  Dir.Write("top/scripts/b.shader", std::string("models/x/two { cull none }"));
  Files.AddFolder(Dir.File("top"));
  // The function passed here gives the names used in Scripts and From; without one, as above, they
  // are the archive and the path.
  Library.Load(Files, [](const TDataFile& File) { return "[" + File.Path + "]"; });
  EXPECT_EQ(ScriptNames(Library),
            (std::vector<std::string>{"[scripts/_x.shader]", "[scripts/a.shader]", "[scripts/b.shader]",
                                      "[scripts/UPPER.SHADER]"}));
  ASSERT_NE(Library.Find("models/x/one"), nullptr);
  // The new b.shader has no definition of one, so the last one left is that of a.shader, with its
  // nodraw.
  EXPECT_TRUE(Library.Find("models/x/one")->NoDraw);
  EXPECT_EQ(FromOf(Library, "models/x/one"), "[scripts/a.shader]");
  EXPECT_EQ(Library.Find("models/x/two")->Cull, TCull::None);

  // Loading again holds only what the new stack defines.
  TDataFiles Other;
  Library.Load(Other);
  EXPECT_EQ(Library.Size(), 0u);
  EXPECT_TRUE(Library.Scripts().empty());
  EXPECT_EQ(Library.Find("models/x/one"), nullptr);
}

// Each script but the last has a different defect. A script cut short keeps the shaders before the
// cut, a skipped one gives none, and neither stops the scripts after it.
TEST(ShaderLibrary, FilesCutShortOrSkippedGiveOneLineEach) {
  // One byte longer than the longest token the reader takes.
  const std::string Long(MaxTokenBytes + 1, 'x');
  TDataFiles Files;
  ASSERT_TRUE(Files.AddArchive(
      "pak3.pk3",
      sample::EncodeZip({Script("a.shader", "models/a/kept { }\nmodels/a/open {\n{ map x.tga }\n"),
                         Script("b.shader", "models/b/kept { }\n" + Long + "\nmodels/b/after { }"),
                         Script("c.shader", std::string(5u << 20, ' ')),  // deflates to a few KiB
                         Script("d.shader", "models/d/bz { }", 12),
                         Script("e.shader", "models/e/fine { }")})));
  TShaderLibrary Library;
  // Made after the archive is packed, so the 5 MiB of spaces built for c.shader do not count, only
  // what loading allocates.
  TAllocationWatch Watch;
  Library.Load(Files);
  EXPECT_LT(Watch.Largest(), std::size_t{1} << 20);  // the 5 MiB file was never inflated
  // Four lines for five scripts, in the order of the scripts: e.shader was read to its end and has
  // none.
  EXPECT_EQ(Library.ReportLines(),
            (std::vector<std::string>{
                "script pak3.pk3:scripts/a.shader: cut short at line 2, shader models/a/open is never closed (1 shader "
                "kept before it)",
                "script pak3.pk3:scripts/b.shader: cut short at line 2, a token longer than 1024 bytes (1 shader kept "
                "before it)",
                "script pak3.pk3:scripts/c.shader: skipped, 5242880 bytes is more than 4 MiB",
                "script pak3.pk3:scripts/d.shader: skipped (pak3.pk3:scripts/d.shader: refused, compression method 12 "
                "(only stored and deflated entries are read))",
            }));
  for (const char* Name : {"models/a/kept", "models/b/kept", "models/e/fine"}) EXPECT_NE(Library.Find(Name), nullptr) << Name;
  // In b.shader the long token ends the reading, so a sound shader behind it is not reached
  // either.
  for (const char* Name : {"models/a/open", "models/b/after", "models/d/bz"}) EXPECT_EQ(Library.Find(Name), nullptr) << Name;

  // A loose file over the bound is skipped too, by its size on disk.
  TTempDir Dir;
  std::string Big = "models/big/x { }";
  // The file starts with a valid shader and is one byte over the bound, so it can be missing from
  // the library only because of the size.
  Big.resize(MaxScriptBytes + 1, '\n');
  Dir.Write("data/scripts/big.shader", Big);
  TDataFiles Loose;
  Loose.AddFolder(Dir.File("data"));
  Library.Load(Loose, [](const TDataFile& File) { return File.Path; });
  EXPECT_EQ(Library.ReportLines(), std::vector<std::string>{"script scripts/big.shader: skipped, 4194305 bytes is more than 4 MiB"});
  EXPECT_EQ(Library.Size(), 0u);
}

TEST(ShaderLibrary, AtMost32768ShadersInAll) {
  // Nine files of 4096 new names: the ninth is cut short at its first new
  // name, after a definition that replaces one already held. A tenth file
  // still replaces names, up to its first new one.
  std::vector<sample::TZipEntry> Entries;
  // 32768 / 4096 + 1 = 9: eight files fill the library exactly and the ninth meets the bound.
  const std::size_t Files = MaxLibraryShaders / MaxShadersPerScript + 1;
  for (std::size_t F = 0; F < Files; ++F) {
    std::string Text = F + 1 == Files ? "n0_0 { cull back }\n" : "";
    // The ninth file has one new name fewer, as its first line already defines n0_0. That keeps it
    // at 4096 definitions, so the bound on a single script is not what stops it.
    for (std::size_t I = 0; I < MaxShadersPerScript - (F + 1 == Files); ++I)
      Text += "n" + std::to_string(F) + "_" + std::to_string(I) + " { }\n";
    Entries.push_back(Script("s" + std::to_string(F) + ".shader", Text));
  }
  // Sorted after s8.shader. The replacement of n1_0 is taken, the name new ends the script, and
  // n2_0 behind it is not reached.
  Entries.push_back(Script("t.shader", "n1_0 { cull none }\nnew { }\nn2_0 { cull none }\n"));
  TDataFiles Stack;
  ASSERT_TRUE(Stack.AddArchive("many.pk3", sample::EncodeZip(Entries)));
  TShaderLibrary Library;
  Library.Load(Stack);
  EXPECT_EQ(Library.Size(), MaxLibraryShaders);
  // Replaced while the library was already full: a definition of a held name needs no further
  // room.
  EXPECT_EQ(Library.Find("n0_0")->Cull, TCull::Back);
  EXPECT_EQ(Library.Find("n1_0")->Cull, TCull::None);
  // Still the cull of an empty definition, which shows that t.shader was left at its second line.
  EXPECT_EQ(Library.Find("n2_0")->Cull, TCull::Front);
  EXPECT_EQ(Library.Find("n8_0"), nullptr);
  EXPECT_EQ(Library.Find("new"), nullptr);
  EXPECT_EQ(Library.ReportLines(),
            (std::vector<std::string>{
                "script many.pk3:scripts/s8.shader: cut short at line 2, more than 32768 shaders in all (1 shader kept "
                "before it)",
                "script many.pk3:scripts/t.shader: cut short at line 2, more than 32768 shaders in all (1 shader kept "
                "before it)",
            }));
}

// ---------------------------------------------------------------- report lines

TEST(ShaderReport, LinesForShadersAndScripts) {
  // The first shader mixes directives that are used with ones that are not, and the last has a tab
  // in its quoted name. Between them stand one with a single stage and one with none.
  TDataFiles Files;
  ASSERT_TRUE(Files.AddArchive(
      "pak3.pk3", sample::EncodeZip({Script("x.shader",
                                            "models/players/x/hair {\n q3map_surfacelight 10\n surfaceparm trans\n"
                                            " deformVertexes wave 1 sin 0 1 0 1\n { map models/players/x/hair.tga }\n"
                                            " { map $whiteimage\n blendFunc add\n tcMod spin }\n}\n"
                                            "models/players/x/eyes { { map models/players/x/eyes.tga } }\n"
                                            "models/players/x/none { }\n"
                                            "\"models/players/x/t\tab\" { polygonOffset }\n")})));
  TShaderLibrary Library;
  Library.Load(Files);
  // Used is the line each shader has; Ignored stays empty for a shader whose every directive was
  // taken, as then there is no second line.
  const struct {
    const char* Name;
    std::string Used;
    std::optional<std::string> Ignored;
  } Cases[] = {
      {"models/players/x/hair", "shader models/players/x/hair: 2 stages, from pak3.pk3:scripts/x.shader",
       "shader models/players/x/hair: ignored q3map_surfacelight, surfaceparm trans, deformVertexes, tcMod (bad "
       "arguments)"},
      {"models/players/x/eyes", "shader models/players/x/eyes: 1 stage, from pak3.pk3:scripts/x.shader", std::nullopt},
      {"models/players/x/none", "shader models/players/x/none: 0 stages, from pak3.pk3:scripts/x.shader", std::nullopt},
      // Control bytes of a quoted name are not printed as they are.
      {"models/players/x/t\tab", "shader models/players/x/t?ab: 0 stages, from pak3.pk3:scripts/x.shader",
       "shader models/players/x/t?ab: ignored polygonOffset"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TShader* S = Library.Find(C.Name);
    // Stops before the pointer is followed in the checks below.
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(ShaderReportLine(*S), C.Used);
    EXPECT_EQ(ShaderIgnoredLine(*S), C.Ignored);
  }
  // A stage's line, counted from 1, its name and its text printable.
  EXPECT_EQ(ShaderStageLine(*Library.Find("models/players/x/hair"), 1, "image x/gl\x7fow.tga is missing"),
            "shader models/players/x/hair, stage 2: image x/gl?ow.tga is missing");
  // A line end in the text becomes a question mark as well, so the report stays at one line for
  // each stage.
  EXPECT_EQ(ShaderStageLine(*Library.Find("models/players/x/t\tab"), 0, "no map\n"),
            "shader models/players/x/t?ab, stage 1: no map?");

  // The lines of the reader's own ends; a script read to its end has none.
  std::string Many;
  for (std::size_t I = 0; I <= MaxShadersPerScript; ++I) Many += "s { }\n";
  std::string Big(MaxScriptBytes + 1, ' ');
  // Each text is read by itself, with no library around it, and Line is the whole report expected.
  // The kept count is 1 for a single shader and takes the plural for 0 as for 2.
  const struct {
    std::string Text, Line;
  } Scripts[] = {
      {"a { }\nb {\n", "script t.shader: cut short at line 2, shader b is never closed (1 shader kept before it)"},
      {"\n{\n", "script t.shader: cut short at line 2, a block is never closed (0 shaders kept before it)"},
      {"a { }\nb { }\n\"" + std::string(2000, 'x') + "\"",
       "script t.shader: cut short at line 3, a token longer than 1024 bytes (2 shaders kept before it)"},
      {Many, "script t.shader: cut short at line 4097, more than 4096 shaders in one file (4096 shaders kept before it)"},
      {Big, "script t.shader: skipped, 4194305 bytes is more than 4 MiB"},
      {"\"ctrl\x01\" {", "script t.shader: cut short at line 1, shader ctrl? is never closed (0 shaders kept before it)"},
  };
  for (const auto& C : Scripts) {
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(ScriptReportLine(Parse(C.Text)), C.Line);
  }
  // No value at all, and not an empty line, is what tells a caller that there is nothing to
  // report.
  EXPECT_EQ(ScriptReportLine(Parse("a { }")), std::nullopt);
}

