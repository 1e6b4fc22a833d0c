// The shader scripts read ahead on worker threads (TShaderScriptsAhead):
// a library built of them is the library read there and then, report and
// all, and one read ahead of a stack that has changed since is never used.
#include "SampleWriters.h"
#include "Shader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

sample::TZipEntry Script(const std::string& Name, const std::string& Text, int Method = 8,
                         const std::string& Password = "") {
  return {"scripts/" + Name, Bytes(Text), Method, Password};
}

// Everything a library says of what it read: each script with how it
// ended, its report lines, and each shader named in the fixtures with the
// file it came from and what it holds.
std::vector<std::string> Described(const TShaderLibrary& Library, const std::vector<std::string>& Names) {
  std::vector<std::string> Lines;
  for (const TShaderScript& S : Library.Scripts())
    Lines.push_back(S.Name + " end " + std::to_string(static_cast<int>(S.End)) + " kept " + std::to_string(S.Kept) +
                    " line " + std::to_string(S.Line) + " bytes " + std::to_string(S.Bytes) + " error " + S.Error);
  for (const std::string& Line : Library.ReportLines()) Lines.push_back("report " + Line);
  for (const std::string& Name : Names) {
    const TShader* S = Library.Find(Name);
    Lines.push_back(Name + (S ? " from " + S->From + ", " + std::to_string(S->Stages.size()) + " stages, cull " +
                                    std::to_string(static_cast<int>(S->Cull))
                              : std::string(" none")));
  }
  Lines.push_back("size " + std::to_string(Library.Size()));
  return Lines;
}

// The cull of a shader, or -1 when the library has none of that name.
int CullOf(const TShaderLibrary& Library, const std::string& Name) {
  const TShader* S = Library.Find(Name);
  return S ? static_cast<int>(S->Cull) : -1;
}

}  // namespace

// Scripts that read, that end early, that are too large, refused or
// encrypted, from an archive and from a folder over it: built of what was
// read ahead, the library, its scripts' order and ends, its report and
// what it found are those of the library read without it, whichever the
// workers got to first.
TEST(ShaderScriptsAhead, TheLibraryOfWhatWasReadAheadIsTheLibraryReadThen) {
  TTempDir Dir;
  Dir.Write("loose/scripts/b.shader", "models/b/one { cull back }\nmodels/b/loose { { map x.tga } }\n");
  Dir.Write("loose/scripts/g.SHADER", "models/g/open { { map y.tga }\n");
  std::string Big = "models/big/x { }";
  Big.resize(MaxScriptBytes + 1, '\n');
  Dir.Write("loose/scripts/h.shader", Big);
  TDataFiles Files;
  ASSERT_TRUE(Files.AddArchive(
      "pak0.pk3",
      sample::EncodeZip({Script("a.shader", "models/a/one { cull none }\nmodels/a/two { { map a.tga } { map b.tga } }"),
                         Script("b.shader", "models/b/one { }\nmodels/b/archived { }"),
                         Script("c.shader", "models/c/kept { }\nmodels/c/" + std::string(2000, 'x') + " { }"),
                         Script("d.shader", std::string(5u << 20, ' ')), Script("e.shader", "models/e/bz { }", 12),
                         Script("f.shader", "models/f/secret { }", 8, "pass"),
                         Script("i.shader", "models/a/one { cull back }\nmodels/i/stored { }", 0),
                         Script("readme.txt", "models/x/notes { }")})));
  Files.AddFolder(Dir.File("loose"));
  const std::vector<std::string> Names = {"models/a/one",  "models/a/two",    "models/b/one",    "models/b/loose",
                                          "models/b/archived", "models/c/kept", "models/e/bz",     "models/f/secret",
                                          "models/g/open", "models/i/stored", "models/x/notes"};
  const auto NameOf = [](const TDataFile& File) { return "[" + File.Name() + "]"; };
  TShaderLibrary Read;
  Read.Load(Files, NameOf);
  const std::vector<std::string> Expected = Described(Read, Names);
  ASSERT_EQ(Read.Scripts().size(), 9u);  // a, b (the folder's), c, d, e, f, g, h, i
  ASSERT_EQ(Read.ReportLines().size(), 6u);
  // Several times, as the workers may finish in any order.
  for (int Round = 0; Round < 5; ++Round) {
    SCOPED_TRACE(Round);
    TShaderScriptsAhead Ahead(Files, NameOf);
    EXPECT_EQ(Ahead.Scripts(), 9u);
    TShaderLibrary Library;
    Library.Load(Files, NameOf, &Ahead);
    EXPECT_EQ(Described(Library, Names), Expected);
    EXPECT_EQ(Ahead.Scripts(), 0u) << "a library takes what was read ahead once";
    // Spent, it gives a later loading nothing, which reads it all itself.
    Library.Load(Files, NameOf, &Ahead);
    EXPECT_EQ(Described(Library, Names), Expected);
  }
}

// What was read ahead is taken only from the stack as it stood: a source
// added since, the stack built anew of other archives under the same names
// and sizes, another stack altogether, or other names for the files, and
// the library reads the scripts as they are now. The stack read ahead may
// be gone by then.
TEST(ShaderScriptsAhead, WhatWasReadAheadOfAnotherStackIsNeverUsed) {
  const auto Archive = [](const char* Cull) {
    return sample::EncodeZip({Script("x.shader", std::string("models/x/one { cull ") + Cull + " }"), {"models/m.txt", Bytes("m")}});
  };
  TTempDir Dir;
  Dir.Write("top/scripts/x.shader", "models/x/one { cull back }");
  const struct {
    const char* Name;
    std::function<void(TDataFiles&)> Change;
    int Cull;
  } Cases[] = {
      {"a folder added on top", [&](TDataFiles& F) { F.AddFolder(Dir.File("top")); }, static_cast<int>(TCull::Back)},
      // "front" and "none " are of one length: the same name, path and size.
      {"built anew", [&](TDataFiles& F) {
         F.Clear();
         ASSERT_TRUE(F.AddArchive("pak0.pk3", Archive("front")));
       }, static_cast<int>(TCull::Front)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataFiles Files;
    ASSERT_TRUE(Files.AddArchive("pak0.pk3", Archive("none ")));
    TShaderScriptsAhead Ahead(Files);
    ASSERT_EQ(Ahead.Scripts(), 1u);
    C.Change(Files);
    TShaderLibrary Library;
    Library.Load(Files, {}, &Ahead);
    EXPECT_EQ(CullOf(Library, "models/x/one"), C.Cull);
    EXPECT_EQ(Ahead.Scripts(), 0u);
  }
  // Another stack of the same archive, the first one gone.
  TShaderLibrary Library;
  TDataFiles Other;
  ASSERT_TRUE(Other.AddArchive("pak0.pk3", Archive("front")));
  {
    auto Gone = std::make_unique<TDataFiles>();
    ASSERT_TRUE(Gone->AddArchive("pak0.pk3", Archive("none ")));
    TShaderScriptsAhead Ahead(*Gone);
    Gone.reset();
    Library.Load(Other, {}, &Ahead);
  }
  EXPECT_EQ(CullOf(Library, "models/x/one"), static_cast<int>(TCull::Front));
  // The same stack, the files named otherwise: the names From gives are
  // the loading's.
  TShaderScriptsAhead Ahead(Other);
  Library.Load(Other, [](const TDataFile& File) { return "<" + File.Path + ">"; }, &Ahead);
  ASSERT_NE(Library.Find("models/x/one"), nullptr);
  EXPECT_EQ(Library.Find("models/x/one")->From, "<scripts/x.shader>");
  // And the stack as it stood: what was read ahead is used (the archive
  // in memory holds its bytes; the result is the same).
  TShaderScriptsAhead Same(Other);
  Library.Load(Other, {}, &Same);
  EXPECT_EQ(CullOf(Library, "models/x/one"), static_cast<int>(TCull::Front));
  EXPECT_EQ(Library.Find("models/x/one")->From, "pak0.pk3:scripts/x.shader");
}
