// The MD3 loader: frames, tags, meshes and shader records read in sequence or at the
// headers' offsets, cut and forged files, the bytes read as the file, names and normals.
#include "ImportMD3TestSupport.h"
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

using namespace md3test;

// ---------------------------------------------------------------- the loader

TEST(LoadModel, ReadsFramesTagsAndMeshes) {
  TTempDir Dir;
  TMD3Model M;
  // Two frames, two tags and two meshes of three vertices: expect 2 * 2 = 4 tag records and 2 * 3
  // = 6 vertices per mesh.
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(SmallModel(2, {"tag_torso", "tag_x"}, 2))));
  EXPECT_EQ(M.FileName, Dir.File("m.md3"));
  // The file says 2. The loader keeps the index of the last frame, which is also where the
  // animation ends.
  EXPECT_EQ(M.Header.NumFrames, 1) << "decreased by one";
  EXPECT_EQ(M.Anim.StartFrame, 0);
  EXPECT_EQ(M.Anim.EndFrame, 1);
  ASSERT_EQ(M.Frames.size(), 2u);
  ASSERT_EQ(M.Tags.size(), 4u);
  // Tags lie frame by frame, at frame * tags + tag. Index 1 is the second tag of frame 0, and
  // index 3 the same tag in frame 1.
  EXPECT_EQ(CharsToString(M.Tags[1].Name), "tag_x");
  EXPECT_EQ(M.Tags[2].Origin[0], 1.0f) << "tag 0 of frame 1 at index 2";
  EXPECT_EQ(M.Tags[3].Origin[2], 10.0f);
  // One link per tag, not per tag record: the four records share two links.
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
  // Vertices also lie frame by frame: 1 * 3 + 1 = 4.
  EXPECT_EQ(Mesh.Vertices[4].Vertex[2], 65) << "vertex 1 of frame 1";
  EXPECT_EQ(Mesh.Vertices[4].Normal[0], 1);
  // Decoded one for one: in model units, the normal the two bytes name.
  ASSERT_EQ(Mesh.Decoded.size(), 6u);
  // Raw coordinates are divided by 64, so 65 becomes 1.015625. Floats hold these quotients
  // exactly, which allows the comparison without a tolerance.
  EXPECT_EQ(Mesh.Decoded[4].Position, (std::array<float, 3>{1 / 64.0f, 1 / 64.0f, 65 / 64.0f}));
  EXPECT_EQ(Mesh.Decoded[4].Normal, NormalTable()[1][1]);
  // Vertex 4 has the same value in both normal bytes and could not show a swap of row and column;
  // this one, with 0 and 2, does.
  EXPECT_EQ(Mesh.Decoded[2].Normal, NormalTable()[0][2]) << "row, then column";
  EXPECT_FALSE(Mesh.HasPicture);
  EXPECT_EQ(Mesh.Picture, nullptr);
  // All blocks were read and the triangle's indices lie within the three vertices.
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
    // A value the file does not hold, set beforehand to show that loading keeps it, whether the
    // file is accepted or rejected.
    M.Anim.FPS = 7;
    LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
    EXPECT_EQ(!M.Meshes.empty(), C.Loaded) << C.Ident << " " << C.Version;
    EXPECT_EQ(!M.Frames.empty(), C.Loaded);
    EXPECT_EQ(!M.Tags.empty(), C.Loaded);
    EXPECT_EQ(!M.Links.empty(), C.Loaded);
    EXPECT_EQ(M.Anim.FPS, 7);
    if (!C.Loaded) {
      // The header is stored before ident and version are checked. Its counts can therefore be
      // non-zero while the arrays are empty, so later code has to go by the arrays.
      EXPECT_EQ(M.Header.NumMeshes, 1) << "the header of the rejected file stays";
      EXPECT_EQ(M.Header.NumFrames, 2) << "not decreased";
      EXPECT_EQ(M.Anim.EndFrame, 0);
      // Everything that follows sees no meshes and no tags.
      Q3Player P;
      // The header still counts the file's tags, but there are no records or links for them.
      // LinkModel must find nothing and leave Links empty.
      LinkModel(M, "tag_torso", P.Upper);
      EXPECT_TRUE(M.Links.empty());
    }
  }
}

TEST(LoadModel, BlocksAreReadInSequenceWhateverTheHeaderOffsetsSay) {
  TMD3Layout S = SmallModel(2, {"tag_a"}, 2);
  S.Meshes[0].Reordered = true;  // its own offsets tell where its blocks are
  TBytes File = sample::EncodeMD3(S);
  // None of the four forged offsets can be used, so frames, tags and meshes are read one after the
  // other from behind the header.
  sample::PutInt32(File, sample::MD3OfsFrames, 9999);
  sample::PutInt32(File, sample::MD3OfsTags, -5);
  sample::PutInt32(File, sample::MD3OfsMeshes, 3);
  sample::PutInt32(File, sample::MD3OfsEnd, 0);
  // The header of 108 bytes, two frames of 56 and two tag records of 112 put the first mesh at
  // 444.
  const std::size_t FirstMesh = 108 + 2 * 56 + 2 * 112;
  // Far behind the end of this mesh's block, so the records are taken from behind the mesh header.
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
  // With its blocks reordered, the first mesh need not be read up to its end last, so the next one
  // has to be found by OfsEnd and not by where reading stopped.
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
    // Names of its own let the checks tell which mesh's records were read.
    S.Meshes[1].Shaders = {"second_a", "second_b"};
    for (TMD3MeshLayout& Mesh : S.Meshes) Mesh.ShadersAfterTriangles = C.After;
    S.Meshes[1].Reordered = C.Reordered;
    TBytes File = sample::EncodeMD3(S);
    const std::size_t First = std::size_t(sample::GetInt32(File, sample::MD3OfsMeshes));
    // Offsets inside a mesh count from the start of its block, so the first mesh's OfsEnd is added
    // to where that mesh begins.
    const std::size_t Second = First + std::size_t(sample::GetInt32(File, First + sample::MeshOfsEnd));
    const std::int32_t End = sample::GetInt32(File, Second + sample::MeshOfsEnd);
    const std::int32_t At = sample::GetInt32(File, Second + sample::MeshOfsShaders);
    // These checks are on the writer: if it had not placed the records as the case says, the case
    // could pass without testing anything.
    if (C.After) {
      ASSERT_GT(At, sample::GetInt32(File, Second + sample::MeshOfsTriangles)) << C.What;
    } else {
      ASSERT_EQ(At, 108) << C.What;
    }
    if (C.Reordered) {
      // Two records of 68 bytes end exactly at OfsEnd, the last position that still fits.
      ASSERT_EQ(At + 2 * 68, End) << C.What;
    }
    // Counted from the end, -2 * 68 + 1 starts 135 bytes before OfsEnd, so the 136 bytes of
    // records run over by one.
    if (C.OfsShaders)
      sample::PutInt32(File, Second + sample::MeshOfsShaders, C.FromEnd ? End + *C.OfsShaders : *C.OfsShaders);
    // With OfsEnd at 5000 an offset of 4000 fits the block as declared, so only the file's size
    // can rule it out. No mesh follows this one, so nothing else hangs on the forged end.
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
      // Reading the records elsewhere must not shift the blocks that follow.
      EXPECT_EQ(Mesh.Triangles[0].Vertex[1], 1) << I;
      EXPECT_EQ(Mesh.Vertices[5].Vertex[2], 66) << I;
      EXPECT_TRUE(Mesh.Valid) << I;
    }
    // The single line shows that falling back to the records behind the header is not reported. It
    // counts vertices once, 2 * 3 = 6 whatever the frames, tags per frame, and the file's 2 frames
    // instead of the decreased header value.
    EXPECT_EQ(Report.Lines, (std::vector<std::string>{"model " + Dir.File("m.md3") +
                                                      ": 2 meshes, 6 vertices, 2 triangles, 2 frames, 1 tag"}));
  }
}

namespace {

// Compares records that have no operator==. It copies raw memory, so the elements must be plain
// data without pointers.
template <class T>
std::string BytesOf(const std::vector<T>& Array) {
  return std::string(reinterpret_cast<const char*>(Array.data()), Array.size() * sizeof(T));
}

// For a vector both templates fit and the more specialised one above is chosen; this one would
// take the vector's own pointers instead of its elements.
template <class T>
std::string BytesOf(const T& Record) {
  return std::string(reinterpret_cast<const char*>(&Record), sizeof(T));
}

// Compares what was read from the file, complete or partial. FileName, pictures and the section
// offsets in the model header are left out, so files laid out differently can still be equal.
// Callers set a SCOPED_TRACE to name the case.
void ExpectSameModel(const TMD3Model& A, const TMD3Model& B) {
  EXPECT_EQ(A.Header.NumFrames, B.Header.NumFrames);
  EXPECT_EQ(A.Header.NumTags, B.Header.NumTags);
  EXPECT_EQ(A.Anim.EndFrame, B.Anim.EndFrame);
  EXPECT_EQ(BytesOf(A.Frames), BytesOf(B.Frames));
  EXPECT_EQ(BytesOf(A.Tags), BytesOf(B.Tags));
  // Links point to other models, so only their number is compared.
  EXPECT_EQ(A.Links.size(), B.Links.size());
  // The loop indexes both arrays by A's size. ASSERT leaves only this function; the calling test
  // goes on.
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
  // Offsets inside a mesh count from its own block, so moving the whole section leaves the mesh
  // headers equal byte for byte.
  Usual.Meshes[1].Reordered = true;
  TMD3Layout Moved = Usual;
  Moved.MeshesFirst = true;
  const TBytes MovedFile = sample::EncodeMD3(Moved);
  // Makes sure the writer really changed the order; otherwise reading in sequence would pass as
  // well.
  ASSERT_EQ(sample::GetInt32(MovedFile, sample::MD3OfsMeshes), 108) << "header, meshes, tags, frames";
  ASSERT_GT(sample::GetInt32(MovedFile, sample::MD3OfsFrames), sample::GetInt32(MovedFile, sample::MD3OfsTags));
  TTempDir Dir;
  TMD3Model A, B;
  LoadModel(OnDisk(), A, Dir.Write("usual.md3", sample::EncodeMD3(Usual)));
  LoadModel(OnDisk(), B, Dir.Write("moved.md3", MovedFile));
  ASSERT_EQ(A.Meshes.size(), 2u);
  // Two models broken in the same way would also compare equal, so one is checked by itself.
  EXPECT_TRUE(A.Meshes[0].Valid && A.Meshes[1].Valid);
  ExpectSameModel(A, B);
}

TEST(LoadModel, AnOffsetOutsideTheFileMakesTheSectionsReadInSequence) {
  TMD3Layout Layout = SmallModel(3, {"tag_a", "tag_b"}, 2);
  Layout.MeshesFirst = true;
  const TBytes Moved = sample::EncodeMD3(Layout);
  const std::int32_t Size = static_cast<std::int32_t>(Moved.size());
  // A row spoils one section offset and leaves the other two right, and that alone must send all
  // sections back to sequence. Size - 100 lies in the file, but three frames of 56 bytes need 168.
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
    // In this file the meshes come straight after the header, so the 168 bytes taken as frames are
    // really mesh data. That proves the remaining offsets were not used either.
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
  // Kept is the index of the last frame: a single frame gives 0, 40 frames give 39.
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
  // The mesh has 2 frames in a model of 4, so 2 * 3 = 6 vertices are expected and not 12.
  S.Meshes[0] = SmallMesh("short", 2);
  TMD3Model M;
  LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
  EXPECT_EQ(M.Meshes[0].Vertices.size(), 6u);

  TMD3Model NoTags, NoMeshes;
  // A count of zero empties its own array only; the sections after it are still read.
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
  // Dir.File only names the path and writes nothing. LoadModel has to return without an exception
  // and before it stores the new name.
  LoadModel(OnDisk(), M, Dir.File("missing.md3"));
  EXPECT_EQ(M.FileName, "kept");
  EXPECT_TRUE(M.Meshes.empty());
}

TEST(LoadModel, CutAndForgedFilesRaiseWithoutLargeAllocations) {
  const TBytes Good = sample::EncodeMD3(SmallModel(2, {"tag_a"}, 1));
  // 108 + 112 + 224 = 444, as one tag in two frames makes two records.
  const std::size_t FirstMesh = 108 + 2 * 56 + 2 * 112;
  struct Case {
    const char* What;
    // Changes a copy of the good file, by cutting it or overwriting one or two of its fields.
    std::function<void(TBytes&)> Forge;
    // The German texts say: attempt to read past the end of the file, range check error, I/O error
    // 131. Negative counts give the second, counts larger than the file the first, and a position
    // before the file the third.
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
         // Zero frames times any number of tags is zero bytes of records, so checking that product
         // alone would let the count through. Links has one pointer per tag, and 0x10000000 of
         // them at 8 bytes would take 2 GiB.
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
    // Lives outside the lambda, so what was read before the exception can still be compared.
    TMD3Model M;
    TAllocationWatch Watch;
    EXPECT_EQ(ReasonOf([&] { LoadModel(OnDisk(), M, Dir.Write("f.md3", File)); }), C.Message) << C.What;
    // No single allocation may reach 1 MiB, so counts have to be checked against the file before
    // arrays are sized by them. 0x7FFFFFFF frames of 56 bytes would be about 120 GB.
    EXPECT_LT(Watch.Largest(), 1u << 20) << C.What;
    // The same bytes in memory: the same message and what was read before it.
    TMD3Model FromBytes;
    TAllocationWatch BytesWatch;
    // ParseModel hands its failure back as a result, where LoadModel throws; ReasonOf takes
    // either.
    EXPECT_EQ(ReasonOf(ParseModel(FromBytes, File, "f.md3")), C.Message) << C.What << ", from memory";
    EXPECT_LT(BytesWatch.Largest(), 1u << 20) << C.What << ", from memory";
    SCOPED_TRACE(C.What);
    ExpectSameModel(M, FromBytes);
  }
  // What was read before the failure stays.
  TBytes Cut = Good;
  // The vertices are the last block, so losing three bytes spoils only them and everything before
  // is complete.
  Cut.resize(Cut.size() - 3);
  TMD3Model M;
  EXPECT_EQ(ReasonOf([&] { LoadModel(OnDisk(), M, Dir.Write("cut.md3", Cut)); }), "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(M.Frames.size(), 2u);
  EXPECT_EQ(M.Tags.size(), 2u);
  // The partly read mesh stays in the array, so code walking the meshes has to look at Valid.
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
  // The fourth byte of the ident turns IDP3 into IDP2, a file that is rejected without an error.
  NoMD3[3] = '2';
  // The 200 bytes end inside the frames, which reach from 108 to 108 + 3 * 56 = 276. The empty
  // array covers input without even a header.
  const TBytes Cases[] = {sample::EncodeMD3(SmallModel(2, {"tag_torso"}, 1)), Larger, NoMD3, TBytes{},
                          TBytes(Larger.begin(), Larger.begin() + 200)};
  TTempDir Dir;
  for (const TBytes& Bytes : Cases) {
    const std::string Name = Dir.Write("m.md3", Bytes);
    TLoadContext Loading;
    TReportCapture Report(Loading);
    TMD3Model FromFile, FromBytes;
    const std::string FileError = ReasonOf([&] { LoadModel(Loading, FromFile, Name); });
    // The capture serves both runs, so the first run's lines are copied before it is cleared.
    const std::vector<std::string> FileLines = Report.Lines;
    Report.Lines.clear();
    // Gets the file's path as its name, because the name appears in the report and in FileName,
    // and both are compared.
    const std::string BytesError = ReasonOf(ParseModel(FromBytes, Bytes, Name, &Loading.Report));
    EXPECT_EQ(BytesError, FileError) << Bytes.size();
    EXPECT_EQ(Report.Lines, FileLines) << Bytes.size();
    // One line per load, also when the input is rejected, cut or empty.
    ASSERT_EQ(FileLines.size(), 1u);
    // rfind with position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(FileLines[0].rfind("model " + Name + ": ", 0), 0u) << FileLines[0];
    EXPECT_EQ(FromBytes.FileName, FromFile.FileName);
    SCOPED_TRACE(std::to_string(Bytes.size()) + " bytes");
    ExpectSameModel(FromFile, FromBytes);
  }
}

TEST(LoadModel, TriangleIndicesOutsideTheVerticesMakeTheMeshInvalid) {
  // With three vertices the indices 0 to 2 are valid: 3 is the first one too large, -1 lies below
  // the range and 1000000 far above it.
  for (std::int32_t Bad : {3, -1, 1000000}) {
    TMD3Layout S = SmallModel();
    S.Meshes.push_back(SmallMesh("good", 2));
    S.Meshes[0].Triangles = {{0, 1, Bad}};
    TTempDir Dir;
    TMD3Model M;
    // A bad index raises no error; it only marks its own mesh, and the next one loads as usual.
    LoadModel(OnDisk(), M, Dir.Write("m.md3", sample::EncodeMD3(S)));
    ASSERT_EQ(M.Meshes.size(), 2u);
    EXPECT_FALSE(M.Meshes[0].Valid) << Bad;
    EXPECT_TRUE(M.Meshes[1].Valid);
  }
}

TEST(CharsToString, StopsAtTheFirstNul) {
  const char WithNul[8] = {'t', 'a', 'g', '_', 'h', 0, 'x', 'y'};
  const char Empty[4] = {0, 'a', 'b', 'c'};
  // Without a NUL only the array's size can end the text; a search for the terminator would run
  // past the array.
  const char Full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(CharsToString(WithNul), "tag_h");
  EXPECT_EQ(CharsToString(Empty), "");
  EXPECT_EQ(CharsToString(Full), "abcd") << "no NUL: every character";
}

TEST(NormalTable, EntriesFollowTheTwoAngles) {
  EXPECT_EQ(&NormalTable(), &NormalTable()) << "built once";
  // The first index is the angle from the z axis, the second the turn around it. At 0 and 0 the
  // normal points straight along z.
  EXPECT_EQ(NormalTable()[0][0][0], 0.0f);
  EXPECT_EQ(NormalTable()[0][0][1], 0.0f);
  EXPECT_EQ(NormalTable()[0][0][2], 1.0f);
  // The angles are index * 2 pi / 255, so 64 is slightly more than a quarter turn: about 1.57696,
  // with sine 0.99998 and cosine -0.00616.
  EXPECT_NEAR(NormalTable()[64][0][0], 0.99998, 1e-5);
  EXPECT_EQ(NormalTable()[64][0][1], 0.0f);
  EXPECT_NEAR(NormalTable()[64][0][2], -0.00616, 1e-5);
  // Column 255 is a full turn and meets column 0, but the sine of a rounded 2 pi is not exactly
  // zero, hence the tolerance.
  for (int C = 0; C < 3; ++C) EXPECT_NEAR(NormalTable()[64][255][C], NormalTable()[64][0][C], 1e-6);
  // Computed in double and rounded to float only at the end. The comparisons below are exact, so
  // the table has to be built with the same steps.
  const double A = 2.0 * 100 * M_PI / 255, B = 2.0 * 30 * M_PI / 255;
  EXPECT_EQ(NormalTable()[100][30][0], static_cast<float>(std::cos(B) * std::sin(A)));
  EXPECT_EQ(NormalTable()[100][30][1], static_cast<float>(std::sin(B) * std::sin(A)));
  EXPECT_EQ(NormalTable()[100][30][2], static_cast<float>(std::cos(A)));
}
