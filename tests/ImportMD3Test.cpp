#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using sample::TMD3MeshLayout;
using sample::TMD3Layout;

namespace {

// A mesh of one triangle with NumVerts vertices over Frames frames;
// vertex v of frame f sits at (f, v, 64 f + v) in file units.
TMD3MeshLayout SmallMesh(const std::string& Name, int Frames, int Verts = 3) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = {"shader_a", "shader_b"};
  M.NumFrames = Frames;
  M.NumVerts = Verts;
  M.Triangles = {{0, 1, 2}};
  for (int V = 0; V < Verts; ++V) M.TexCoords.push_back({0.5f * V, 0.25f});
  for (int F = 0; F < Frames; ++F)
    for (int V = 0; V < Verts; ++V)
      M.Vertices.push_back({std::int16_t(F), std::int16_t(V), std::int16_t(64 * F + V), {std::uint8_t(F), std::uint8_t(V)}});
  return M;
}

TMD3Layout SmallModel(int Frames = 2, std::vector<std::string> TagNames = {"tag_torso"}, int Meshes = 1) {
  TMD3Layout S;
  S.NumFrames = Frames;
  for (int F = 0; F < Frames; ++F) {
    std::vector<sample::TMD3TagPose> Tags;
    for (const std::string& Name : TagNames) {
      sample::TMD3TagPose T;
      T.Name = Name;
      T.Origin[0] = float(F);
      T.Origin[2] = 10.0f * F;
      Tags.push_back(T);
    }
    S.Tags.push_back(Tags);
  }
  for (int M = 0; M < Meshes; ++M) S.Meshes.push_back(SmallMesh("mesh" + std::to_string(M), Frames));
  return S;
}

}  // namespace

// ---------------------------------------------------------------- the loader

TEST(LoadModel, ReadsFramesTagsAndMeshes) {
  TTempDir Dir;
  TMD3Model M;
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(SmallModel(2, {"tag_torso", "tag_x"}, 2))));
  EXPECT_EQ(M.FileName, Dir.File("m.md3"));
  EXPECT_EQ(M.Header.NumFrames, 1) << "decreased by one";
  EXPECT_EQ(M.Anim.StartFrame, 0);
  EXPECT_EQ(M.Anim.EndFrame, 1);
  ASSERT_EQ(M.Frames.size(), 2u);
  ASSERT_EQ(M.Tags.size(), 4u);
  EXPECT_EQ(CharsToString(M.Tags[1].Name), "tag_x");
  EXPECT_EQ(M.Tags[2].Origin[0], 1.0f) << "tag 0 of frame 1 at index 2";
  EXPECT_EQ(M.Tags[3].Origin[2], 10.0f);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, nullptr}));
  ASSERT_EQ(M.Meshes.size(), 2u);
  const TMesh& Mesh = M.Meshes[1];
  EXPECT_EQ(CharsToString(Mesh.Header.Name), "mesh1");
  ASSERT_EQ(Mesh.Shaders.size(), 2u);
  EXPECT_EQ(CharsToString(Mesh.Shaders[1].Name), "shader_b");
  ASSERT_EQ(Mesh.Triangles.size(), 1u);
  EXPECT_EQ(Mesh.Triangles[0].Vertex[2], 2);
  ASSERT_EQ(Mesh.TexCoords.size(), 3u);
  EXPECT_EQ(Mesh.TexCoords[2].S, 1.0f);
  ASSERT_EQ(Mesh.Vertices.size(), 6u);
  EXPECT_EQ(Mesh.Vertices[4].Vertex[2], 65) << "vertex 1 of frame 1";
  EXPECT_EQ(Mesh.Vertices[4].Normal[0], 1);
  // Decoded one for one: in model units, the normal the two bytes name.
  ASSERT_EQ(Mesh.Decoded.size(), 6u);
  EXPECT_EQ(Mesh.Decoded[4].Position, (std::array<float, 3>{1 / 64.0f, 1 / 64.0f, 65 / 64.0f}));
  EXPECT_EQ(Mesh.Decoded[4].Normal, NormalTable()[1][1]);
  EXPECT_EQ(Mesh.Decoded[2].Normal, NormalTable()[0][2]) << "row, then column";
  EXPECT_FALSE(Mesh.HasPicture);
  EXPECT_EQ(Mesh.Picture, nullptr);
  EXPECT_TRUE(Mesh.Valid);
}

TEST(LoadModel, IdentInAnyCaseAndOnlyVersion15) {
  struct Case {
    const char* Ident;
    std::int32_t Version;
    bool Loaded;
  } Cases[] = {{"IDP3", 15, true}, {"idp3", 15, true}, {"IdP3", 15, true},
               {"IDP2", 15, false}, {"IDP3", 16, false}, {"XXXX", 15, false}};
  TTempDir Dir;
  for (const Case& C : Cases) {
    TMD3Layout S = SmallModel();
    S.Ident = C.Ident;
    S.Version = C.Version;
    TMD3Model M;
    M.Anim.FPS = 7;
    LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
    EXPECT_EQ(!M.Meshes.empty(), C.Loaded) << C.Ident << " " << C.Version;
    EXPECT_EQ(!M.Frames.empty(), C.Loaded);
    EXPECT_EQ(!M.Tags.empty(), C.Loaded);
    EXPECT_EQ(!M.Links.empty(), C.Loaded);
    EXPECT_EQ(M.Anim.FPS, 7);
    if (!C.Loaded) {
      EXPECT_EQ(M.Header.NumMeshes, 1) << "the header of the rejected file stays";
      EXPECT_EQ(M.Header.NumFrames, 2) << "not decreased";
      EXPECT_EQ(M.Anim.EndFrame, 0);
      // Everything that follows sees no meshes and no tags.
      Q3Player P;
      LinkModel(M, "tag_torso", P.Upper);
      EXPECT_TRUE(M.Links.empty());
    }
  }
}

TEST(LoadModel, BlocksAreReadInSequenceWhateverTheHeaderOffsetsSay) {
  TMD3Layout S = SmallModel(2, {"tag_a"}, 2);
  S.Meshes[0].Reordered = true;  // its own offsets tell where its blocks are
  TBytes File = sample::EncodeMD3(S);
  sample::PutInt32(File, sample::MD3OfsFrames, 9999);
  sample::PutInt32(File, sample::MD3OfsTags, -5);
  sample::PutInt32(File, sample::MD3OfsMeshes, 3);
  sample::PutInt32(File, sample::MD3OfsEnd, 0);
  const std::size_t FirstMesh = 108 + 2 * 56 + 2 * 112;
  sample::PutInt32(File, FirstMesh + sample::MeshOfsShaders, 4000);
  TTempDir Dir;
  TMD3Model M;
  LoadModel(OnDisk(), M, Dir.Write("m.md3", File));
  ASSERT_EQ(M.Meshes.size(), 2u);
  EXPECT_EQ(CharsToString(M.Frames[1].Name), "frame1");
  EXPECT_EQ(CharsToString(M.Tags[1].Name), "tag_a");
  for (const TMesh& Mesh : M.Meshes) {
    EXPECT_EQ(CharsToString(Mesh.Shaders[0].Name), "shader_a") << "shaders follow the mesh header";
    EXPECT_EQ(Mesh.Triangles[0].Vertex[1], 1);
    EXPECT_EQ(Mesh.TexCoords[1].S, 0.5f);
    EXPECT_EQ(Mesh.Vertices[5].Vertex[2], 66);
    EXPECT_TRUE(Mesh.Valid);
  }
  EXPECT_EQ(CharsToString(M.Meshes[1].Header.Name), "mesh1") << "the second mesh at the first's OfsEnd";
}

// Shader records where the mesh's OfsShaders puts them, counted from the
// start of its block, when all of them fit inside the block there (after
// the mesh header, before its OfsEnd); anywhere else they are read straight
// after the mesh header. Each case forges the second mesh of two, whose
// records are not the first's, so that reading from the file's start or
// from the first mesh's block shows.
TEST(LoadModel, ShaderRecordsAtTheirOffsetWhenTheyFitInsideTheMeshBlock) {
  // The records where the writer put them (After: behind the triangles;
  // Reordered: last in the block) and the offsets forged, none at the
  // record's true place but the first three.
  struct TCase {
    const char* What;
    bool After, Reordered;
    std::optional<std::int32_t> OfsShaders, OfsEnd;  // forged; nothing: as written
    bool FromEnd = false;                            // OfsShaders counted back from OfsEnd
  } Cases[] = {
      {"after the triangles", true, false, {}, {}},
      {"last in the block, ending at OfsEnd", true, true, {}, {}},
      {"after the header", false, false, {}, {}},
      {"at 0", false, false, 0, {}},
      {"inside the mesh header", false, false, 107, {}},
      {"before the block", false, false, -68, {}},
      {"running past OfsEnd", false, false, -2 * 68 + 1, {}, true},
      {"far past the block", false, false, 0x7FFFFFFF, {}},
      {"inside a forged OfsEnd, past the file", false, false, 4000, 5000},
  };
  TTempDir Dir;
  for (const TCase& C : Cases) {
    TMD3Layout S = SmallModel(2, {"tag_a"}, 2);
    S.Meshes[1].Shaders = {"second_a", "second_b"};
    for (TMD3MeshLayout& Mesh : S.Meshes) Mesh.ShadersAfterTriangles = C.After;
    S.Meshes[1].Reordered = C.Reordered;
    TBytes File = sample::EncodeMD3(S);
    const std::size_t First = std::size_t(sample::GetInt32(File, sample::MD3OfsMeshes));
    const std::size_t Second = First + std::size_t(sample::GetInt32(File, First + sample::MeshOfsEnd));
    const std::int32_t End = sample::GetInt32(File, Second + sample::MeshOfsEnd);
    const std::int32_t At = sample::GetInt32(File, Second + sample::MeshOfsShaders);
    if (C.After) {
      ASSERT_GT(At, sample::GetInt32(File, Second + sample::MeshOfsTriangles)) << C.What;
    } else {
      ASSERT_EQ(At, 108) << C.What;
    }
    if (C.Reordered) {
      ASSERT_EQ(At + 2 * 68, End) << C.What;
    }
    if (C.OfsShaders)
      sample::PutInt32(File, Second + sample::MeshOfsShaders, C.FromEnd ? End + *C.OfsShaders : *C.OfsShaders);
    if (C.OfsEnd) sample::PutInt32(File, Second + sample::MeshOfsEnd, *C.OfsEnd);
    TMD3Model M;
    TLoadContext Loading;
    TReportCapture Report(Loading);
    LoadModel(Loading, M, Dir.Write("m.md3", File));
    SCOPED_TRACE(C.What);
    ASSERT_EQ(M.Meshes.size(), 2u);
    for (std::size_t I = 0; I < 2; ++I) {
      const TMesh& Mesh = M.Meshes[I];
      ASSERT_EQ(Mesh.Shaders.size(), 2u);
      EXPECT_EQ(CharsToString(Mesh.Shaders[0].Name), I == 0 ? "shader_a" : "second_a") << I;
      EXPECT_EQ(CharsToString(Mesh.Shaders[1].Name), I == 0 ? "shader_b" : "second_b") << I;
      EXPECT_EQ(Mesh.Triangles[0].Vertex[1], 1) << I;
      EXPECT_EQ(Mesh.Vertices[5].Vertex[2], 66) << I;
      EXPECT_TRUE(Mesh.Valid) << I;
    }
    EXPECT_EQ(Report.Lines, (std::vector<std::string>{"model " + Dir.File("m.md3") +
                                                      ": 2 meshes, 6 vertices, 2 triangles, 2 frames, 1 tag"}));
  }
}

namespace {

template <class T>
std::string BytesOf(const std::vector<T>& Array) {
  return std::string(reinterpret_cast<const char*>(Array.data()), Array.size() * sizeof(T));
}

template <class T>
std::string BytesOf(const T& Record) {
  return std::string(reinterpret_cast<const char*>(&Record), sizeof(T));
}

void ExpectSameModel(const TMD3Model& A, const TMD3Model& B) {
  EXPECT_EQ(A.Header.NumFrames, B.Header.NumFrames);
  EXPECT_EQ(A.Header.NumTags, B.Header.NumTags);
  EXPECT_EQ(A.Anim.EndFrame, B.Anim.EndFrame);
  EXPECT_EQ(BytesOf(A.Frames), BytesOf(B.Frames));
  EXPECT_EQ(BytesOf(A.Tags), BytesOf(B.Tags));
  EXPECT_EQ(A.Links.size(), B.Links.size());
  ASSERT_EQ(A.Meshes.size(), B.Meshes.size());
  for (std::size_t I = 0; I < A.Meshes.size(); ++I) {
    const TMesh &MA = A.Meshes[I], &MB = B.Meshes[I];
    EXPECT_EQ(BytesOf(MA.Header), BytesOf(MB.Header)) << I;
    EXPECT_EQ(BytesOf(MA.Shaders), BytesOf(MB.Shaders)) << I;
    EXPECT_EQ(BytesOf(MA.Triangles), BytesOf(MB.Triangles)) << I;
    EXPECT_EQ(BytesOf(MA.TexCoords), BytesOf(MB.TexCoords)) << I;
    EXPECT_EQ(BytesOf(MA.Vertices), BytesOf(MB.Vertices)) << I;
    EXPECT_EQ(MA.Valid, MB.Valid) << I;
  }
}

}  // namespace

TEST(LoadModel, SectionsInAnotherOrderAreReadAtTheHeadersOffsets) {
  TMD3Layout Usual = SmallModel(3, {"tag_a", "tag_b"}, 2);
  Usual.Meshes[1].Reordered = true;
  TMD3Layout Moved = Usual;
  Moved.MeshesFirst = true;
  const TBytes MovedFile = sample::EncodeMD3(Moved);
  ASSERT_EQ(sample::GetInt32(MovedFile, sample::MD3OfsMeshes), 108) << "header, meshes, tags, frames";
  ASSERT_GT(sample::GetInt32(MovedFile, sample::MD3OfsFrames), sample::GetInt32(MovedFile, sample::MD3OfsTags));
  TTempDir Dir;
  TMD3Model A, B;
  LoadModel(OnDisk(), A, Dir.Write("usual.md3", sample::EncodeMD3(Usual)));
  LoadModel(OnDisk(), B, Dir.Write("moved.md3", MovedFile));
  ASSERT_EQ(A.Meshes.size(), 2u);
  EXPECT_TRUE(A.Meshes[0].Valid && A.Meshes[1].Valid);
  ExpectSameModel(A, B);
}

TEST(LoadModel, AnOffsetOutsideTheFileMakesTheSectionsReadInSequence) {
  TMD3Layout Layout = SmallModel(3, {"tag_a", "tag_b"}, 2);
  Layout.MeshesFirst = true;
  const TBytes Moved = sample::EncodeMD3(Layout);
  const std::int32_t Size = static_cast<std::int32_t>(Moved.size());
  struct Case {
    const char* What;
    std::size_t Field;
    std::int32_t Value;
  } Cases[] = {
      {"frames at 0", sample::MD3OfsFrames, 0},
      {"frames inside the header", sample::MD3OfsFrames, 50},
      {"frames running past the end", sample::MD3OfsFrames, Size - 100},
      {"tags past the end", sample::MD3OfsTags, Size + 1},
      {"meshes before the file", sample::MD3OfsMeshes, -1},
      {"meshes at 0", sample::MD3OfsMeshes, 0},
      {"meshes far past the end", sample::MD3OfsMeshes, 0x7FFFFFFF},
  };
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes File = Moved;
    sample::PutInt32(File, C.Field, C.Value);
    TMD3Model M;
    MessageOf([&] { LoadModel(OnDisk(), M, Dir.Write("forged.md3", File)); });  // the meshes read as frames may not load
    ASSERT_EQ(M.Frames.size(), 3u) << C.What;
    EXPECT_EQ(BytesOf(M.Frames), std::string(File.begin() + 108, File.begin() + 108 + 3 * 56))
        << C.What << ": the frames are the bytes after the header";
  }
  // The usual order with the same forgeries loads as it always did.
  const TBytes Usual = sample::EncodeMD3(SmallModel(3, {"tag_a", "tag_b"}, 2));
  TMD3Model Want;
  LoadModel(OnDisk(), Want, Dir.Write("usual.md3", Usual));
  for (const Case& C : Cases) {
    TBytes File = Usual;
    sample::PutInt32(File, C.Field, C.Value);
    TMD3Model M;
    LoadModel(OnDisk(), M, Dir.Write("forged.md3", File));
    SCOPED_TRACE(C.What);
    ExpectSameModel(Want, M);
  }
}

TEST(LoadModel, FrameCountsCountsOfZeroAndTheMeshsOwnFrames) {
  TTempDir Dir;
  struct Case {
    int Frames;
    std::int32_t Kept;
  } Cases[] = {{1, 0}, {40, 39}};
  for (const Case& C : Cases) {
    TMD3Model M;
    LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(SmallModel(C.Frames))));
    EXPECT_EQ(M.Header.NumFrames, C.Kept);
    EXPECT_EQ(M.Anim.EndFrame, C.Kept);
  }
  // The vertex array follows the mesh's frame count, not the model's.
  TMD3Layout S = SmallModel(4);
  S.Meshes[0] = SmallMesh("short", 2);
  TMD3Model M;
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
  EXPECT_EQ(M.Meshes[0].Vertices.size(), 6u);

  TMD3Model NoTags, NoMeshes;
  LoadModel(OnDisk(), NoTags, Dir.Write("t.md3", sample::EncodeMD3(SmallModel(2, {}, 1))));
  EXPECT_TRUE(NoTags.Tags.empty());
  EXPECT_TRUE(NoTags.Links.empty());
  EXPECT_EQ(NoTags.Meshes.size(), 1u);
  LoadModel(OnDisk(), NoMeshes, Dir.Write("n.md3", sample::EncodeMD3(SmallModel(2, {"tag_a"}, 0))));
  EXPECT_TRUE(NoMeshes.Meshes.empty());
  EXPECT_EQ(NoMeshes.Tags.size(), 2u);
}

TEST(LoadModel, AMissingFileLeavesTheModelAlone) {
  TTempDir Dir;
  TMD3Model M;
  M.FileName = "kept";
  LoadModel(OnDisk(), M, Dir.File("missing.md3"));
  EXPECT_EQ(M.FileName, "kept");
  EXPECT_TRUE(M.Meshes.empty());
}

TEST(LoadModel, CutAndForgedFilesRaiseWithoutLargeAllocations) {
  const TBytes Good = sample::EncodeMD3(SmallModel(2, {"tag_a"}, 1));
  const std::size_t FirstMesh = 108 + 2 * 56 + 2 * 112;
  struct Case {
    const char* What;
    std::function<void(TBytes&)> Forge;
    const char* Message;
  } Cases[] = {
      {"cut inside the header", [](TBytes& F) { F.resize(50); }, "Versuch hinter dem Dateiende zu lesen"},
      {"cut inside the vertices", [](TBytes& F) { F.resize(F.size() - 3); }, "Versuch hinter dem Dateiende zu lesen"},
      {"negative frames", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumFrames, -1); }, "Fehler bei Bereichsprüfung"},
      {"negative tags", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumTags, -3); }, "Fehler bei Bereichsprüfung"},
      {"negative meshes", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumMeshes, -1); }, "Fehler bei Bereichsprüfung"},
      {"negative vertices",
       [&](TBytes& F) { sample::PutInt32(F, FirstMesh + sample::MeshNumVerts, -2); }, "Fehler bei Bereichsprüfung"},
      {"huge frames", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumFrames, 0x7FFFFFFF); },
       "Versuch hinter dem Dateiende zu lesen"},
      {"huge tags", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumTags, 0x40000000); },
       "Versuch hinter dem Dateiende zu lesen"},
      {"huge tags without frames",
       [](TBytes& F) {
         sample::PutInt32(F, sample::MD3NumFrames, 0);
         sample::PutInt32(F, sample::MD3NumTags, 0x10000000);
       },
       "Versuch hinter dem Dateiende zu lesen"},
      {"huge meshes", [](TBytes& F) { sample::PutInt32(F, sample::MD3NumMeshes, 50000000); },
       "Versuch hinter dem Dateiende zu lesen"},
      {"huge triangles",
       [&](TBytes& F) { sample::PutInt32(F, FirstMesh + sample::MeshNumTriangles, 0x7FFFFFFF); },
       "Versuch hinter dem Dateiende zu lesen"},
      {"huge vertex frames",
       [&](TBytes& F) { sample::PutInt32(F, FirstMesh + sample::MeshNumFrames, 0x7FFFFFFF); },
       "Versuch hinter dem Dateiende zu lesen"},
      {"offset before the file",
       [&](TBytes& F) { sample::PutInt32(F, FirstMesh + sample::MeshOfsTriangles, -100000); }, "E/A-Fehler 131"},
  };
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes File = Good;
    C.Forge(File);
    TMD3Model M;
    TAllocationWatch Watch;
    EXPECT_EQ(ReasonOf([&] { LoadModel(OnDisk(), M, Dir.Write("f.md3", File)); }), C.Message) << C.What;
    EXPECT_LT(Watch.Largest(), 1u << 20) << C.What;
    // The same bytes in memory: the same message and what was read before it.
    TMD3Model FromBytes;
    TAllocationWatch BytesWatch;
    EXPECT_EQ(ReasonOf(ParseModel(FromBytes, File, "f.md3")), C.Message) << C.What << ", from memory";
    EXPECT_LT(BytesWatch.Largest(), 1u << 20) << C.What << ", from memory";
    SCOPED_TRACE(C.What);
    ExpectSameModel(M, FromBytes);
  }
  // What was read before the failure stays.
  TBytes Cut = Good;
  Cut.resize(Cut.size() - 3);
  TMD3Model M;
  EXPECT_EQ(ReasonOf([&] { LoadModel(OnDisk(), M, Dir.Write("cut.md3", Cut)); }), "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(M.Frames.size(), 2u);
  EXPECT_EQ(M.Tags.size(), 2u);
  ASSERT_EQ(M.Meshes.size(), 1u);
  EXPECT_EQ(M.Meshes[0].Triangles.size(), 1u);
  EXPECT_FALSE(M.Meshes[0].Valid) << "a mesh read only in part is never drawn";
  EXPECT_EQ(M.Header.NumFrames, 2) << "not decreased after a failure";
}

TEST(ParseModel, TheBytesReadAsTheFileWithTheSameReport) {
  TMD3Layout Reordered = SmallModel(3, {"tag_torso", "tag_head"}, 2);
  Reordered.Meshes[1].Reordered = true;
  const TBytes Larger = sample::EncodeMD3(Reordered);
  TBytes NoMD3 = Larger;
  NoMD3[3] = '2';
  const TBytes Cases[] = {sample::EncodeMD3(SmallModel(2, {"tag_torso"}, 1)), Larger, NoMD3, TBytes{},
                          TBytes(Larger.begin(), Larger.begin() + 200)};
  TTempDir Dir;
  for (const TBytes& Bytes : Cases) {
    const std::string Name = Dir.Write("m.md3", Bytes);
    TLoadContext Loading;
    TReportCapture Report(Loading);
    TMD3Model FromFile, FromBytes;
    const std::string FileError = ReasonOf([&] { LoadModel(Loading, FromFile, Name); });
    const std::vector<std::string> FileLines = Report.Lines;
    Report.Lines.clear();
    const std::string BytesError = ReasonOf(ParseModel(FromBytes, Bytes, Name, &Loading.Report));
    EXPECT_EQ(BytesError, FileError) << Bytes.size();
    EXPECT_EQ(Report.Lines, FileLines) << Bytes.size();
    ASSERT_EQ(FileLines.size(), 1u);
    EXPECT_EQ(FileLines[0].rfind("model " + Name + ": ", 0), 0u) << FileLines[0];
    EXPECT_EQ(FromBytes.FileName, FromFile.FileName);
    SCOPED_TRACE(std::to_string(Bytes.size()) + " bytes");
    ExpectSameModel(FromFile, FromBytes);
  }
}

TEST(LoadModel, TriangleIndicesOutsideTheVerticesMakeTheMeshInvalid) {
  for (std::int32_t Bad : {3, -1, 1000000}) {
    TMD3Layout S = SmallModel();
    S.Meshes.push_back(SmallMesh("good", 2));
    S.Meshes[0].Triangles = {{0, 1, Bad}};
    TTempDir Dir;
    TMD3Model M;
    LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
    ASSERT_EQ(M.Meshes.size(), 2u);
    EXPECT_FALSE(M.Meshes[0].Valid) << Bad;
    EXPECT_TRUE(M.Meshes[1].Valid);
  }
}

TEST(CharsToString, StopsAtTheFirstNul) {
  const char WithNul[8] = {'t', 'a', 'g', '_', 'h', 0, 'x', 'y'};
  const char Empty[4] = {0, 'a', 'b', 'c'};
  const char Full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(CharsToString(WithNul), "tag_h");
  EXPECT_EQ(CharsToString(Empty), "");
  EXPECT_EQ(CharsToString(Full), "abcd") << "no NUL: every character";
}

TEST(NormalTable, EntriesFollowTheTwoAngles) {
  EXPECT_EQ(&NormalTable(), &NormalTable()) << "built once";
  EXPECT_EQ(NormalTable()[0][0][0], 0.0f);
  EXPECT_EQ(NormalTable()[0][0][1], 0.0f);
  EXPECT_EQ(NormalTable()[0][0][2], 1.0f);
  EXPECT_NEAR(NormalTable()[64][0][0], 0.99998, 1e-5);
  EXPECT_EQ(NormalTable()[64][0][1], 0.0f);
  EXPECT_NEAR(NormalTable()[64][0][2], -0.00616, 1e-5);
  for (int C = 0; C < 3; ++C) EXPECT_NEAR(NormalTable()[64][255][C], NormalTable()[64][0][C], 1e-6);
  const double A = 2.0 * 100 * M_PI / 255, B = 2.0 * 30 * M_PI / 255;
  EXPECT_EQ(NormalTable()[100][30][0], static_cast<float>(std::cos(B) * std::sin(A)));
  EXPECT_EQ(NormalTable()[100][30][1], static_cast<float>(std::sin(B) * std::sin(A)));
  EXPECT_EQ(NormalTable()[100][30][2], static_cast<float>(std::cos(A)));
}

// ---------------------------------------------------------------- skins

namespace {

class Skins : public ::testing::Test {
protected:
  TGLTestContext GL;
  TTempDir Dir;
  std::string Folder = Dir.Path().string() + "/";
  TMD3Model Model;
  void SetUp() override {
    TMD3Layout S = SmallModel(1, {"tag_head"}, 0);
    for (const char* Name : {"h_head", "H_Head", "h_visor", "TAG_x"}) S.Meshes.push_back(SmallMesh(Name, 1));
    LoadModel(OnDisk(), Model, Dir.Write("head.md3", sample::EncodeMD3(S)));
    sample::TPicture P{2, 2, TBytes(12, 90)};
    for (const char* Image : {"head.tga", "Torso.Tga", "skin.jpg.bak", "visor.jpg", "tag.jpg", "head.png", "x.jpg"})
      Dir.Write(Image, std::string(Image).find("tga") != std::string::npos || std::string(Image).find("Tga") != std::string::npos
                           ? sample::EncodeTGA(P)
                           : sample::EncodeJPEG(P));
  }
  std::vector<bool> Textured(const std::string& Skin) {
    for (TMesh& M : Model.Meshes) {
      M.Picture.reset();
      M.HasPicture = false;
    }
    LoadSkin(OnDisk(), Model, Folder, Dir.Write("s.skin", Skin).substr(Folder.size()));
    std::vector<bool> Result;
    for (const TMesh& M : Model.Meshes) Result.push_back(M.HasPicture);
    return Result;
  }
};

}  // namespace

TEST_F(Skins, LinesMatchMeshesByNameIgnoringCase) {
  struct Case {
    const char* Skin;
    std::vector<bool> Textured;  // h_head, H_Head, h_visor, TAG_x
  } Cases[] = {
      {"h_head,models/players/x/head.tga\r\n", {true, true, false, false}},
      {"H_HEAD,models/players/x/Torso.Tga", {true, true, false, false}},
      {"h_visor,a/skin.jpg.bak\n", {false, false, true, false}},
      {"tag_head,\r\n", {false, false, false, false}},
      {"tag_head,models/players/x/head.tga", {false, false, false, false}},
      {"TAG_x,models/players/x/head.tga", {false, false, false, true}},
      {"h_head,head.tga", {false, false, false, false}},
      {"h_head,models/x/head.png", {true, true, false, false}},
      {"h_head,ab", {false, false, false, false}},
      {"h_head,a", {false, false, false, false}},
      {"", {false, false, false, false}},
      {"\r\n\r\n\r\ntag_head,\r\ntag_torso,\r\n", {false, false, false, false}},
      {"h_head/x.jpg", {false, false, false, false}},
      {"h_head,..\\x.jpg", {false, false, false, false}},
      {"h_head,models/c:x.jpg", {false, false, false, false}},
      {"h_head,models/players/x/head.tga\nh_visor,p/visor.jpg\n", {true, true, true, false}},
  };
  for (const Case& C : Cases) EXPECT_EQ(Textured(C.Skin), C.Textured) << C.Skin;
}

TEST_F(Skins, EachMatchingMeshGetsItsOwnTextureFromTheFolder) {
  WearSkinFile(OnDisk(), Model, Folder, Dir.Write("s.skin", std::string("h_head,models/players/x/head.tga\n")).substr(Folder.size()));
  ASSERT_NE(Model.Meshes[0].Picture, nullptr);
  ASSERT_NE(Model.Meshes[1].Picture, nullptr);
  EXPECT_NE(Model.Meshes[0].Picture.get(), Model.Meshes[1].Picture.get());
  EXPECT_NE(TextureOf(Model.Meshes[0])->TextureID, 0u);
  EXPECT_NE(TextureOf(Model.Meshes[0])->TextureID, TextureOf(Model.Meshes[1])->TextureID);
  EXPECT_EQ(Model.Meshes[0].Picture->Width, 2);
  GLfloat Anisotropy = 0, Maximum = 0;
  glGetFloatv(0x84FF, &Maximum);
  TextureOf(Model.Meshes[0])->Bind();
  glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &Anisotropy);
  EXPECT_EQ(Anisotropy, Maximum) << "skins upload with anisotropic filtering";

  // A later line for the same mesh replaces the texture; a missing image
  // still marks the mesh as textured.
  const GLuint First = TextureOf(Model.Meshes[0])->TextureID;
  WearSkinFile(OnDisk(), Model, Folder, Dir.Write("t.skin", std::string("h_head,p/missing.jpg\n")).substr(Folder.size()));
  EXPECT_TRUE(Model.Meshes[0].HasPicture);
  EXPECT_EQ(TextureOf(Model.Meshes[0])->TextureID, 0u);
  EXPECT_FALSE(glIsTexture(First)) << "the replaced texture object is deleted";
}

TEST_F(Skins, AMissingSkinFileChangesNothing) {
  LoadSkin(OnDisk(), Model, Folder, "no.skin");
  for (const TMesh& M : Model.Meshes) EXPECT_FALSE(M.HasPicture);
}

// ---------------------------------------------------------------- animation.cfg

namespace {

std::string Line(int First, int Count, int Looping, int FPS, const std::string& Rest = "\t\t// x") {
  return std::to_string(First) + "\t" + std::to_string(Count) + "\t" + std::to_string(Looping) + "\t" +
         std::to_string(FPS) + Rest + "\r\n";
}

}  // namespace

TEST(Animations, WhichLinesAreRead) {
  struct Case {
    std::string Line;
    bool Read;
  } Cases[] = {
      {"1\t2\t3\t4\t// comment", true},
      {"1\t2\t3\t4\t\t\t// comment", true},
      {"1\t2\t3\t4", false},                       // no comment
      {"// 1\t2\t3\t4\t", false},                  // a comment line
      {"sex\tm  // 1\t2\t3\t4\t//", false},        // settings lines
      {"1\t2\t3\t4\theadoffset //", false},
      {"1\t2\t3\t4\tfootsteps //", false},
      {"", false},
      {"1\t2\t//\t4", false},                      // "//" at position 5
      {"1\t2\t3//\t4\t", true},                    // position 6: read, and field 3 is no integer
  };
  for (const Case& C : Cases) {
    Q3Player P;
    TTempDir Dir;
    std::string Error = MessageOf([&] { LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", C.Line + "\n")); });
    const bool Read = P.Animations[0].FirstFrame == 1 || Error != "(no error)";
    EXPECT_EQ(Read, C.Read) << C.Line << " / " << Error;
  }
  // The shortest line read: "//" right after the fourth field's TAB.
  Q3Player P;
  TTempDir Dir;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", std::string("7\t2\t3\t4\t//\n")));
  EXPECT_EQ(P.Animations[0].FirstFrame, 7);
  EXPECT_EQ(P.Animations[0].FPS, 4);
}

TEST(Animations, FieldsCountsAndTheLegsShift) {
  std::string Cfg = "sex m\r\n// a comment\r\n\r\n";
  for (int R = 0; R < 25; ++R) {
    int First = R == 6 ? 90 : R == 13 ? 153 : 1000 + R;
    int Count = R == 2 ? 30 : R == 3 ? 0 : R == 4 ? -4 : 5;
    Cfg += Line(First, Count, R, 10 + R);
  }
  TTempDir Dir;
  Q3Player P;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Cfg));
  EXPECT_EQ(P.Animations[6].FirstFrame, 90);
  EXPECT_EQ(P.Animations[13].FirstFrame, 90) << "row 13 starts where row 6 started";
  for (int R = 14; R < 25; ++R) EXPECT_EQ(P.Animations[R].FirstFrame, 1000 + R - 63) << R;
  EXPECT_EQ(P.Animations[25].FirstFrame, -63) << "row 25 moves too, though no line filled it";
  EXPECT_EQ(P.Animations[5].FirstFrame, 1005) << "rows before 13 stay";
  EXPECT_EQ(P.Animations[2].NumFrames, 29);
  EXPECT_EQ(P.Animations[3].NumFrames, 0);
  EXPECT_EQ(P.Animations[4].NumFrames, -4);
  EXPECT_EQ(P.Animations[7].LoopingFrames, 7);
  EXPECT_EQ(P.Animations[7].FPS, 17);

  SetAnimation(P, 2);
  EXPECT_EQ(P.Lower.Anim.EndFrame, 1002 + 29);
  SetAnimation(P, 3);
  EXPECT_EQ(P.Upper.Anim.EndFrame, P.Upper.Anim.StartFrame) << "a row of 0 frames plays its first frame only";
}

TEST(Animations, ANonIntegerFieldRaisesAndKeepsWhatWasConverted) {
  struct Case {
    std::string Line;
    std::string Message;
    TAnimation Row;
  } Cases[] = {
      {"1 2 3 4 // blanks", "'' ist kein gültiger Integerwert", {0, 0, 0, 0}},
      {"5\t6\t7\t8 // no tab", "'8 // no tab' ist kein gültiger Integerwert", {5, 6, 7, 0}},
      {"5\t6\tx\t8\t// bad", "'x' ist kein gültiger Integerwert", {5, 6, 0, 0}},
  };
  for (const Case& C : Cases) {
    TTempDir Dir;
    Q3Player P;
    EXPECT_EQ(ReasonOf([&] { LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Line(1, 2, 3, 4) + C.Line + "\n")); }),
              C.Message);
    const TAnimation& R = P.Animations[1];
    EXPECT_EQ(R.FirstFrame, C.Row.FirstFrame) << C.Line;
    EXPECT_EQ(R.NumFrames, C.Row.NumFrames) << C.Line;
    EXPECT_EQ(R.LoopingFrames, C.Row.LoopingFrames) << C.Line;
    EXPECT_EQ(R.FPS, C.Row.FPS) << C.Line;
    EXPECT_EQ(P.Animations[0].NumFrames, 2) << "no count adjustment after the failure";
  }
}

TEST(Animations, LinesBeyondTheTableAreIgnored) {
  std::string Cfg;
  for (int R = 0; R < 40; ++R) Cfg += Line(R, 2, 0, 10);
  TTempDir Dir;
  Q3Player P;
  P.LegsAnimation = 77;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Cfg));
  EXPECT_EQ(P.Animations[25].NumFrames, 1);
  EXPECT_EQ(P.Animations[25].FirstFrame, 25 - (13 - 6)) << "the 26th line fills row 25, shifted";
  EXPECT_EQ(P.LegsAnimation, 77) << "nothing after the table was written";
}

TEST(Animations, TheBytesReadAsTheFileWithTheSameReport) {
  std::string Table = "sex m\r\n// a comment\r\n";
  for (int R = 0; R < 25; ++R) Table += Line(100 + 10 * R, 3 + R % 4, R % 2, 15);
  std::string Long;
  for (int R = 0; R < 40; ++R) Long += Line(R, 2, 0, 10);
  std::string Word = Table;
  Word.replace(Word.find("230\t"), 3, "abc");  // the data line of row 13
  const std::string Cases[] = {Table, Long, Word, Table.substr(0, 200) + "\x1a" + Table.substr(200), "", "// none\n"};
  TTempDir Dir;
  for (const std::string& Cfg : Cases) {
    const std::string Name = Dir.Write("animation.cfg", Cfg);
    const TBytes Bytes(Cfg.begin(), Cfg.end());
    TLoadContext Loading;
    TReportCapture Report(Loading);
    Q3Player FromFile, FromBytes;
    // The file's failure raised by its loader; the same, from the bytes,
    // given by the reader.
    TLoadPlace FileAt;
    std::string FileError = "(no error)";
    try {
      LoadAnimationRows(Loading, FromFile.Animations, Name);
    } catch (const ELoadError& E) {
      FileError = E.Reason;
      FileAt = E.Place;
    }
    const std::vector<std::string> FileLines = Report.Lines;
    Report.Lines.clear();
    const TReadResult Bytes_ = ParseAnimations(FromBytes.Animations, Bytes, Name, &Loading.Report);
    SCOPED_TRACE(Cfg.substr(0, 40));
    EXPECT_EQ(Bytes_.IsBroken() ? Bytes_.Reason : std::string("(no error)"), FileError);
    EXPECT_EQ(Report.Lines, FileLines);
    ASSERT_EQ(FileLines.size(), 1u);
    EXPECT_EQ(TLoadPlace(Name, Bytes_.Line).Describe(), FileAt.FileName.empty() ? Name : FileAt.Describe());
    for (std::size_t R = 0; R < AnimationRows; ++R) {
      const TAnimation &A = FromFile.Animations[R], &B = FromBytes.Animations[R];
      EXPECT_TRUE(A.FirstFrame == B.FirstFrame && A.NumFrames == B.NumFrames && A.LoopingFrames == B.LoopingFrames &&
                  A.FPS == B.FPS)
          << R;
    }
  }
}

TEST(Animations, AMissingFileKeepsTheTable) {
  TTempDir Dir;
  Q3Player P;
  P.Animations[13].FirstFrame = 50;
  P.Animations[2].NumFrames = 9;
  LoadAnimations(OnDisk(), P, Dir.File("animation.cfg"));
  EXPECT_EQ(P.Animations[13].FirstFrame, 50);
  EXPECT_EQ(P.Animations[2].NumFrames, 9);
}

// ---------------------------------------------------------------- selection and stepping

TEST(SetAnimationTest, TheRowRanges) {
  Q3Player P;
  for (std::size_t R = 0; R < AnimationRows; ++R)
    P.Animations[R] = {std::int32_t(100 + R), 4, 0, std::int32_t(R)};
  auto Reset = [&] {
    for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) M->Anim = {1, 2, 3, 4, 5, 0.5f, 6.0f};
    P.LegsAnimation = P.TorsoAnimation = -1;
  };
  const TAnimState Untouched{1, 2, 3, 4, 5, 0.5f, 6.0f};
  auto Same = [](const TAnimState& A, const TAnimState& B) {
    return A.CurrentFrame == B.CurrentFrame && A.StartFrame == B.StartFrame && A.EndFrame == B.EndFrame &&
           A.NextFrame == B.NextFrame && A.FPS == B.FPS && A.Interpolation == B.Interpolation &&
           A.LastTime == B.LastTime;
  };
  for (std::uint32_t Row : {0u, 3u, 5u}) {
    Reset();
    SetAnimation(P, Row);
    for (const TAnimState* S : {&P.Lower.Anim, &P.Upper.Anim})
      EXPECT_TRUE(Same(*S, TAnimState{1, int(100 + Row), int(104 + Row), 4, int(Row), 0.5f, 6.0f})) << Row;
    EXPECT_EQ(P.LegsAnimation, int(Row));
    EXPECT_EQ(P.TorsoAnimation, int(Row));
  }
  for (std::uint32_t Row : {6u, 11u, 12u}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Upper.Anim, TAnimState{1, int(100 + Row), int(104 + Row), int(100 + Row), int(Row), 0.5f, 6.0f}));
    EXPECT_TRUE(Same(P.Lower.Anim, Untouched));
    EXPECT_EQ(P.TorsoAnimation, int(Row));
    EXPECT_EQ(P.LegsAnimation, -1);
  }
  for (std::uint32_t Row : {13u, 22u, 24u}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Lower.Anim, TAnimState{1, int(100 + Row), int(104 + Row), int(100 + Row), int(Row), 0.5f, 6.0f}));
    EXPECT_TRUE(Same(P.Upper.Anim, Untouched));
    EXPECT_EQ(P.LegsAnimation, int(Row));
    EXPECT_EQ(P.TorsoAnimation, -1);
  }
  for (std::uint32_t Row : {25u, 100u, static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-20)}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Lower.Anim, Untouched) && Same(P.Upper.Anim, Untouched)) << Row;
    EXPECT_EQ(P.LegsAnimation, -1);
  }
  Reset();
  SetAnimation(P, 14);
  EXPECT_TRUE(Same(P.Head.Anim, Untouched)) << "the head is never given an animation";
}

TEST(AdvanceFrameTest, SteppingOverTime) {
  TAnimState S{0, 10, 12, 11, 20, 0, 1.0f};
  AdvanceFrame(S, 1.04f);
  EXPECT_EQ(S.Interpolation, 1.04f - 1.0f);
  EXPECT_EQ(S.CurrentFrame, 0) << "0.04 s is no more than 1/20 s: no step";
  EXPECT_EQ(S.LastTime, 1.0f);
  AdvanceFrame(S, 1.06f);
  EXPECT_EQ(S.CurrentFrame, 11);
  EXPECT_EQ(S.NextFrame, 12);
  EXPECT_EQ(S.LastTime, 1.06f);
  EXPECT_EQ(S.Interpolation, 0.0f) << "the time since the step just made";
  AdvanceFrame(S, 1.06f);  // the same time again: no step
  EXPECT_EQ(S.CurrentFrame, 11);
  EXPECT_EQ(S.Interpolation, 0.0f);
  // From the end frame the count wraps to the start.
  AdvanceFrame(S, 1.2f);
  EXPECT_EQ(S.CurrentFrame, 12);
  EXPECT_EQ(S.NextFrame, 10);
  // No catching up: one step however long the gap.
  AdvanceFrame(S, 100.0f);
  EXPECT_EQ(S.CurrentFrame, 10);
  EXPECT_EQ(S.NextFrame, 11);
  // A time before the last step: negative, and no step until it passes
  // the last step plus 1/FPS again.
  AdvanceFrame(S, 50.0f);
  EXPECT_LT(S.Interpolation, 0.0f);
  EXPECT_EQ(S.CurrentFrame, 10);
  AdvanceFrame(S, 100.04f);
  EXPECT_EQ(S.CurrentFrame, 10);
  AdvanceFrame(S, 100.06f);
  EXPECT_EQ(S.CurrentFrame, 11);
}

TEST(AdvanceFrameTest, TheIntervalIsComparedInExtendedPrecision) {
  // 0.05f lies just above 1/20: strictly more than the interval has passed.
  // (With the interval rounded to a single, 0.05f would equal it.)
  TAnimState S{0, 0, 5, 1, 20, 0, 0};
  AdvanceFrame(S, 0.05f);
  EXPECT_EQ(S.CurrentFrame, 1);
  EXPECT_EQ(S.LastTime, 0.05f);
}

TEST(StepFrameTest, PastTheLastFrameACounterHoldsTheTwoStepsPart) {
  constexpr std::int32_t Last = std::numeric_limits<std::int32_t>::max();
  struct TCase {
    TAnimState Before;
    TFrameOverflow Overflow;
    std::int32_t Next;  // after the step
  } Cases[] = {
      {{0, 10, 12, 11, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 12},
      {{0, 10, 12, 11, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, 12},
      {{0, 10, 12, 12, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 10},
      {{0, 10, 12, 12, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, 10},
      // The clock's step counts on in 64 bits: the row starts over.
      {{0, 5, Last, Last, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 5},
      // The single step counts in 32 bits: it wraps, and goes on from there.
      {{0, 5, Last, Last, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, std::numeric_limits<std::int32_t>::min()},
  };
  for (const TCase& C : Cases) {
    TAnimState S = C.Before;
    StepFrame(S, 2.5f, C.Overflow);
    EXPECT_EQ(S.CurrentFrame, C.Before.NextFrame);
    EXPECT_EQ(S.NextFrame, C.Next) << C.Before.NextFrame << " " << int(C.Overflow);
    EXPECT_EQ(S.StartFrame, C.Before.StartFrame);
    EXPECT_EQ(S.EndFrame, C.Before.EndFrame);
    EXPECT_EQ(S.FPS, C.Before.FPS);
    EXPECT_EQ(S.LastTime, 2.5f);
    EXPECT_EQ(S.Interpolation, 0.0f);
  }
  // The clock steps as StartOver does.
  TAnimState S{0, 5, Last, Last, 20, 0, 1.0f};
  AdvanceFrame(S, 2.0f);
  EXPECT_EQ(S.CurrentFrame, Last);
  EXPECT_EQ(S.NextFrame, 5);
}

TEST(AdvanceFrameTest, ZeroAndNegativeFramesPerSecond) {
  TAnimState Still{3, 0, 9, 4, 0, 0, 0};
  for (float T : {0.5f, 10.0f, 100000.0f}) AdvanceFrame(Still, T);
  EXPECT_EQ(Still.CurrentFrame, 3) << "0 frames per second never steps";
  EXPECT_EQ(Still.Interpolation, 100000.0f);
  TAnimState Eager{3, 0, 9, 4, -5, 0, 0};
  AdvanceFrame(Eager, 0.001f);
  AdvanceFrame(Eager, 0.001f);
  EXPECT_EQ(Eager.CurrentFrame, 5) << "a negative rate steps on every call";
  // The first step after start-up: LastTime 0, the row's first frame.
  TAnimState First{0, 90, 105, 90, 10, 0, 0};
  AdvanceFrame(First, 2.5f);
  EXPECT_EQ(First.CurrentFrame, 90);
  EXPECT_EQ(First.NextFrame, 91);
}

// The pose at a time: the key frames and the blend computed here from the
// time in whole milliseconds, in integers, against PoseAt's from the time
// in seconds.
TEST(PoseAtTest, TheKeyFrameAndBlendAtATime) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max(), Min = std::numeric_limits<std::int32_t>::min();
  struct TCase {
    std::int32_t Start, End, FPS;
    std::int64_t Ms;  // the time
  } Cases[] = {
      {46, 53, 18, 0},          // 8 frames at 18 fps (a legs row, shifted): at 0, the first
      {46, 53, 18, 300},        // 5.4 steps
      {46, 53, 18, 600},        // 10.8: past the wrap
      {46, 53, 18, 2200},       // 39.6: the last frame, blending toward the first
      {61, 76, 10, 2200},       // 16 frames at 10 fps: 22 steps, past the last frame
      {61, 76, 10, 1550},       // the last frame, halfway to the first
      {61, 76, 10, 1600},       // a whole loop: the first again
      {5, 7, 1, 500},           // 1 fps
      {5, 7, 1, 2999},
      {5, 7, 1, 3000},
      {5, 7, 1, 1000000000},    // the option's largest time, a million seconds
      {0, 9, 25, 1160},         // 29 steps, though 1.16 * 25 is 28.999999999999996 in doubles
      {0, 9, 25, 2280},         // 57 steps, likewise
      {0, 99, 60, 2050},        // 123 steps, likewise
      {0, 15, 20, 999999950},   // 19999999 steps, at the top of the range
      {0, 15, 1000, 999999999}, // a thousand frames a second, a millisecond short of the top
      {Min, Max, 30, 999999999},  // the widest row a state holds
      {Max - 2, Max, 10, 250},  // the last frame a counter holds, next the first
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Start << "-" << C.End << " at " << C.FPS << " fps, " << C.Ms << " ms");
    const std::int64_t Frames = std::int64_t{C.End} - C.Start + 1;
    const std::int64_t Steps = C.Ms * C.FPS / 1000;
    const double Weight = double(C.Ms * C.FPS % 1000) / 1000;
    const std::int64_t Key = C.Start + Steps % Frames;
    const std::int64_t Next = Key == C.End ? C.Start : Key + 1;
    TAnimState S{12345, C.Start, C.End, 678, C.FPS, 0.7f, 3.0f};
    PoseAt(S, double(C.Ms) / 1000);
    EXPECT_EQ(S.CurrentFrame, Key);
    EXPECT_EQ(S.NextFrame, Next);
    EXPECT_NEAR(BlendWeight(S), Weight, 1e-6);
    EXPECT_EQ(S.StartFrame, C.Start);
    EXPECT_EQ(S.EndFrame, C.End);
    EXPECT_EQ(S.FPS, C.FPS);
    // The last step was made Steps / FPS from the start.
    EXPECT_NEAR(S.LastTime, double(Steps) / C.FPS, std::max(1e-6, double(Steps) / C.FPS * 1e-7));
  }
}

TEST(PoseAtTest, RowsWithoutARateOrFramesAndTheClockAfterThePose) {
  struct TCase {
    std::int32_t Start, End, FPS;
    std::int32_t Current, Next;  // after PoseAt
    bool Blends;                 // the fraction of a step left blends (toward the same frame, in a row of one)
  } Cases[] = {
      {20, 29, 0, 20, 21, false},    // no rate: the first frame, unblended
      {20, 29, -15, 20, 21, false},  // a negative one too
      {20, 20, 10, 20, 20, true},    // a row of one frame (a count of 0 or 1 in the file)
      {20, 17, 10, 20, 20, true},    // a negative count: the first frame alone, as the clock plays it
  };
  for (const TCase& C : Cases)
    for (double T : {0.0, 0.37, 1e6}) {
      SCOPED_TRACE(::testing::Message() << C.Start << "-" << C.End << " at " << C.FPS << " fps, " << T << " s");
      TAnimState S{7, C.Start, C.End, 8, C.FPS, 0.5f, 1.0f};
      PoseAt(S, T, 2.0);
      EXPECT_EQ(S.CurrentFrame, C.Current);
      EXPECT_EQ(S.NextFrame, C.Next);
      EXPECT_NEAR(BlendWeight(S), C.Blends && T == 0.37 ? 0.7 : 0.0, 1e-6);
      EXPECT_TRUE(std::isfinite(S.Interpolation) && std::isfinite(S.LastTime));
    }
  // A row started later: its first frame at its start, the pose counted
  // from there, and the last step at the time it was made.
  TAnimState S{0, 10, 13, 0, 10, 0, 0};
  PoseAt(S, 0, 7.5);
  EXPECT_EQ(S.CurrentFrame, 10);
  EXPECT_EQ(S.NextFrame, 11);
  EXPECT_EQ(S.Interpolation, 0.0f);
  EXPECT_EQ(S.LastTime, 7.5f);
  // The clock goes on from a pose without a jump: at 0.33 s of 10 fps the
  // fourth step (0.3 s) was made and the fifth (0.4 s) comes after 0.07 s
  // more.
  PoseAt(S, 0.33);
  EXPECT_EQ(S.CurrentFrame, 13);
  EXPECT_EQ(S.NextFrame, 10);
  AdvanceFrame(S, 0.33f);
  EXPECT_EQ(S.CurrentFrame, 13) << "no step at the time of the pose";
  EXPECT_NEAR(BlendWeight(S), 0.3, 1e-5);
  AdvanceFrame(S, 0.39f);
  EXPECT_EQ(S.CurrentFrame, 13);
  AdvanceFrame(S, 0.41f);
  EXPECT_EQ(S.CurrentFrame, 10) << "the next step once its time has passed";
  EXPECT_EQ(S.NextFrame, 11);
}

// ---------------------------------------------------------------- assembly

TEST(LinkModelTest, FirstMatchingTagOfFrameZero) {
  TTempDir Dir;
  TMD3Model M, Child;
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(SmallModel(2, {"tag_weapon", "tag_head", "tag_head"}))));
  LinkModel(M, "tag_Head", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, nullptr, nullptr})) << "compared with case";
  LinkModel(M, "tag_missing", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, nullptr, nullptr}));
  LinkModel(M, "tag_head", Child);
  EXPECT_EQ(M.Links, (std::vector<TMD3Model*>{nullptr, &Child, nullptr}));

  TMD3Model NoFrames;  // tags but no frames: nothing to match
  TBytes File = sample::EncodeMD3(SmallModel(0, {}));
  sample::PutInt32(File, sample::MD3NumTags, 1);
  LoadModel(OnDisk(), NoFrames, Dir.Write("n.md3", File));
  LinkModel(NoFrames, "tag_head", Child);
  EXPECT_EQ(NoFrames.Links, (std::vector<TMD3Model*>{nullptr}));
}

TEST(LoadPlayerTest, TheSamplePlayer) {
  TGLTestContext GL;
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  Q3Player P;
  LoadPlayer(OnDisk(), P, Dir.Path().string() + "/md3/", "default");
  EXPECT_EQ(NormalTable()[0][0][2], 1.0f);
  for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) {
    EXPECT_FALSE(M->Meshes.empty());
    for (const TMesh& Mesh : M->Meshes) {
      EXPECT_TRUE(Mesh.Valid);
      EXPECT_TRUE(Mesh.HasPicture) << CharsToString(Mesh.Header.Name);
      ASSERT_NE(Mesh.Picture, nullptr);
      EXPECT_NE(TextureOf(Mesh)->TextureID, 0u) << CharsToString(Mesh.Header.Name);
    }
  }
  EXPECT_EQ(P.Head.Meshes[1].Picture->BitsPerPixel, 32) << "the visor is a TGA with alpha";
  ASSERT_EQ(P.Lower.Links.size(), 1u);
  EXPECT_EQ(P.Lower.Links[0], &P.Upper);
  ASSERT_EQ(P.Upper.Links.size(), 2u);
  EXPECT_EQ(P.Upper.Links[0], &P.Head);
  EXPECT_EQ(P.Upper.Links[1], nullptr);
  // LoadPlayer selects rows 11 and 14; start-up then selects 22 and 11.
  EXPECT_EQ(P.TorsoAnimation, 11);
  EXPECT_EQ(P.LegsAnimation, 14);
  EXPECT_EQ(P.Lower.Anim.StartFrame, P.Animations[14].FirstFrame);
  EXPECT_EQ(P.Animations[13].FirstFrame, P.Animations[6].FirstFrame);
  EXPECT_EQ(P.Head.Anim.StartFrame, 0);
  EXPECT_EQ(P.Head.Anim.EndFrame, 0);
  SetAnimation(P, 22);
  SetAnimation(P, 11);
  EXPECT_GT(P.Lower.Anim.EndFrame, P.Lower.Anim.StartFrame);
  EXPECT_LE(P.Lower.Anim.EndFrame, P.Lower.Header.NumFrames) << "the idle row lies inside the legs' frames";
  EXPECT_LE(P.Upper.Anim.EndFrame, P.Upper.Header.NumFrames);
  EXPECT_GT(P.Lower.Anim.FPS, 0);
}
