// The data-file stack's bounds: entries refused for their size, encryption or lying headers, and damaged archives.
#include "DataFiles.h"
#include "DataFilesSupport.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace datafilestest;

namespace {

// Field positions in a one-member archive written by libzip: the local
// header at 0, the central directory entry after the data.
constexpr std::uint32_t CentralSignature = 0x02014b50;
std::size_t CentralEntry(const TBytes& Bytes) {
  for (std::size_t I = 0; I + 4 <= Bytes.size(); ++I)
    if (Bytes[I] == 0x50 && Bytes[I + 1] == 0x4b && Bytes[I + 2] == 0x01 && Bytes[I + 3] == 0x02) return I;
  ADD_FAILURE() << "no central directory";
  return 0;
}
using sample::GetUInt16;
using sample::GetUInt32;
using sample::PutUInt16;
using sample::PutUInt32;

// The same field in the local header and the central entry (offsets of the
// local header; the central entry has it two bytes further on).
void Forge16(TBytes& Bytes, std::size_t LocalOffset, std::uint16_t V) {
  PutUInt16(Bytes, LocalOffset, V);
  PutUInt16(Bytes, CentralEntry(Bytes) + LocalOffset + 2, V);
}
void Forge32(TBytes& Bytes, std::size_t LocalOffset, std::uint32_t V) {
  PutUInt32(Bytes, LocalOffset, V);
  PutUInt32(Bytes, CentralEntry(Bytes) + LocalOffset + 2, V);
}
constexpr std::size_t FlagsField = 6, MethodField = 8, CrcField = 14, CompressedSizeField = 18,
                      UncompressedSizeField = 22;

}  // namespace

// ---------------------------------------------------------------- bounds

// Entries that would take much memory, encrypted ones and damaged ones are
// refused quickly, in one line naming archive and entry, without a large
// allocation; the archive's other entries still serve.
TEST(DataFiles, RefusedEntriesNameArchiveAndEntry) {
  const std::string Zeros(256 * 1024, '\0');
  struct Case {
    const char* Label;
    bool Stored;
    void (*Forge)(TBytes&);
    const char* Message;
    std::size_t MostAllocated;  // while refusing
  } Cases[] = {
      {"inflates beyond its size", false, [](TBytes& B) { Forge32(B, UncompressedSizeField, 100); },
       "f.pk3:models/x.tga: refused, it inflates to more than its stated 100 bytes", 4096},
      {"states more than 64 MiB", false, [](TBytes& B) { Forge32(B, UncompressedSizeField, 100u << 20); },
       "f.pk3:models/x.tga: refused, it states 104857600 bytes, more than 64 MiB", 4096},
      {"stored, states more than 64 MiB", true,
       [](TBytes& B) {
         Forge32(B, UncompressedSizeField, 0xFFFFFFF0u);
       },
       "f.pk3:models/x.tga: refused, it states 4294967280 bytes, more than 64 MiB", 4096},
      {"encrypted", false, [](TBytes& B) { Forge16(B, FlagsField, static_cast<std::uint16_t>(GetUInt16(B, FlagsField) | 1)); },
       "f.pk3:models/x.tga: refused, it is encrypted", 4096},
      {"unknown method", false, [](TBytes& B) { Forge16(B, MethodField, 7); },
       "f.pk3:models/x.tga: refused, compression method 7 (only stored and deflated entries are read)", 4096},
      {"stored, cut short", true, [](TBytes& B) { Forge32(B, CompressedSizeField, 100); },
       "f.pk3:models/x.tga: refused, cut off after 100 of 262144 bytes", Zeros.size() + 1},
      {"wrong checksum", false, [](TBytes& B) { Forge32(B, CrcField, 0x12345678); },
       "f.pk3:models/x.tga: refused, damaged entry (CRC error)", Zeros.size() + 1},
      {"wrong checksum, stored", true, [](TBytes& B) { Forge32(B, CrcField, 0x12345678); },
       "f.pk3:models/x.tga: refused, damaged entry (CRC error)", Zeros.size() + 1},
  };
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes Bytes = WriteArchive(Dir.File("f.pk3"), {{"models/x.tga", Zeros, C.Stored}, {"models/fine.tga", "fine"}});
    C.Forge(Bytes);
    TDataFiles Files;
    ASSERT_TRUE(Files.AddArchive("f.pk3", Bytes)) << C.Label;
    const auto Found = Files.Find("models/x.tga");
    ASSERT_TRUE(Found) << C.Label;
    TAllocationWatch Watch;
    EXPECT_EQ(MessageOf([&] { Files.Read(*Found); }), C.Message) << C.Label;
    EXPECT_THROW(Files.Read(*Found), ELoadError) << C.Label;
    EXPECT_LE(Watch.Largest(), C.MostAllocated) << C.Label;
    EXPECT_EQ(ReadText(Files, "models/fine.tga"), "fine") << C.Label;
  }
}

// Entries whose headers lie about the data they hold: the stated size
// (more or less than the entry inflates to), the checksum, the compressed
// size (short of the data, past it, past the archive), and damaged
// compressed data. Each is read from memory and from its file; the entries
// beside it still serve. A lie that leaves the data whole (a deflated
// entry whose compressed size runs past its end, or lacks only its last
// byte, which holds no data) reads as the intact entry; every other one is
// refused with its one line. The fields are forged in the local header and
// the central directory alike.
TEST(DataFiles, EntriesWhoseHeadersLieAreRefused) {
  // Text-like data that deflates to about a tenth, with no long runs.
  std::string Data;
  for (int Line = 0; Data.size() < 40000; ++Line)
    Data += "vertex " + std::to_string(Line * 7919 % 1000) + " " + std::to_string(Line % 37) + "\n";
  const auto Size = static_cast<std::uint32_t>(Data.size());
  const std::string S = std::to_string(Size);
  struct TFacts {
    std::uint32_t Size, Compressed, Crc, ArchiveSize, DataOffset;
  };
  using TForge = void (*)(TBytes&, const TFacts&);
  struct Case {
    const char* Label;
    bool Stored;
    TForge Forge;
    std::string Message;  // empty: read intact
  } Cases[] = {
      {"states one byte more", false, [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size + 1); },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"states four times as much", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size * 4); },
       "cut off after " + S + " of " + std::to_string(Size * 4) + " bytes"},
      {"states one byte less", false, [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size - 1); },
       "it inflates to more than its stated " + std::to_string(Size - 1) + " bytes"},
      {"states nothing", false, [](TBytes& B, const TFacts&) { Forge32(B, UncompressedSizeField, 0); },
       "it inflates to more than its stated 0 bytes"},
      {"stored, states one byte more", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size + 1); },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"stored, states one byte less", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, UncompressedSizeField, F.Size - 1); },
       "it inflates to more than its stated " + std::to_string(Size - 1) + " bytes"},
      {"checksum one bit off", false, [](TBytes& B, const TFacts& F) { Forge32(B, CrcField, F.Crc ^ 0x00010000u); },
       "damaged entry (CRC error)"},
      {"checksum zero", false, [](TBytes& B, const TFacts&) { Forge32(B, CrcField, 0); }, "damaged entry (CRC error)"},
      {"stored, checksum one bit off", true, [](TBytes& B, const TFacts& F) { Forge32(B, CrcField, F.Crc ^ 1u); },
       "damaged entry (CRC error)"},
      {"checksum and size both off", false,
       [](TBytes& B, const TFacts& F) {
         Forge32(B, CrcField, F.Crc ^ 1u);
         Forge32(B, UncompressedSizeField, F.Size + 1);
       },
       "cut off after " + S + " of " + std::to_string(Size + 1) + " bytes"},
      {"compressed size half", false, [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed / 2); },
       "cut off after 19661 of " + S + " bytes"},
      {"compressed size zero", false, [](TBytes& B, const TFacts&) { Forge32(B, CompressedSizeField, 0); },
       "cut off after 0 of " + S + " bytes"},
      {"compressed size one byte short", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed - 1); }, ""},
      {"compressed size past the data", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed + 40); }, ""},
      {"compressed size to the archive's end", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize - F.DataOffset); }, ""},
      {"compressed size past the archive", false,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize); }, ""},
      {"compressed size 4 GiB", false, [](TBytes& B, const TFacts&) { Forge32(B, CompressedSizeField, 0xFFFFFFF0u); }, ""},
      {"stored, compressed size one byte short", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed - 1); },
       "cut off after " + std::to_string(Size - 1) + " of " + S + " bytes"},
      {"stored, compressed size past the data", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.Compressed + 40); },
       "it inflates to more than its stated " + S + " bytes"},
      {"stored, compressed size past the archive", true,
       [](TBytes& B, const TFacts& F) { Forge32(B, CompressedSizeField, F.ArchiveSize); },
       "it inflates to more than its stated " + S + " bytes"},
      {"compressed data overwritten in the middle", false,
       [](TBytes& B, const TFacts& F) {
         for (std::uint32_t I = F.Compressed / 2; I < F.Compressed / 2 + 16; ++I) B[F.DataOffset + I] = 0xFF;
       },
       "damaged entry (Zlib error: data error)"},
      {"first block of an unknown type", false,
       [](TBytes& B, const TFacts& F) { B[F.DataOffset] = static_cast<std::uint8_t>(B[F.DataOffset] | 0x06); },
       "damaged entry (Zlib error: data error)"},
  };
  const TBytes Original(Data.begin(), Data.end());
  TTempDir Dir;
  for (const Case& C : Cases) {
    TBytes Bytes = sample::EncodeZip({{"models/x.md3", Original, C.Stored ? 0 : 8}, {"models/fine.tga", TBytes{'f', 'i', 'n', 'e'}}});
    const std::size_t Central = CentralEntry(Bytes);
    const TFacts Facts{GetUInt32(Bytes, Central + UncompressedSizeField + 2), GetUInt32(Bytes, Central + CompressedSizeField + 2),
                       GetUInt32(Bytes, Central + CrcField + 2), static_cast<std::uint32_t>(Bytes.size()),
                       30u + GetUInt16(Bytes, 26) + GetUInt16(Bytes, 28)};
    ASSERT_EQ(Facts.Size, Size) << C.Label;
    ASSERT_EQ(GetUInt32(Bytes, UncompressedSizeField), Size) << C.Label << ": the local header states the sizes";
    ASSERT_EQ(Facts.Compressed < Size / 4, !C.Stored) << C.Label;
    C.Forge(Bytes, Facts);
    Dir.Write("f.pk3", Bytes);
    for (const bool FromFile : {false, true}) {
      const std::string Where = std::string(C.Label) + (FromFile ? ", from the file" : ", in memory");
      TDataFiles Files;
      ASSERT_TRUE(FromFile ? Files.AddArchive(Dir.File("f.pk3")) : Files.AddArchive("f.pk3", Bytes)) << Where;
      const auto Found = Files.Find("models/x.md3");
      ASSERT_TRUE(Found) << Where;
      if (C.Message.empty()) {
        EXPECT_EQ(MessageOf([&] { EXPECT_EQ(Files.Read(*Found), Original) << Where; }), "(no error)") << Where;
      } else {
        EXPECT_EQ(MessageOf([&] { Files.Read(*Found); }), "f.pk3:models/x.md3: refused, " + C.Message) << Where;
        EXPECT_THROW(Files.Read(*Found), ELoadError) << Where;
      }
      // As fetched for a worker and unpacked there: the intact bytes or
      // nothing (the reading then names the fault), never other bytes.
      if (const std::optional<TFetchedEntry> Fetched = Files.Fetch(*Found)) {
        const std::optional<TBytes> Unpacked = UnpackEntry(*Fetched);
        if (Unpacked) {
          EXPECT_TRUE(C.Message.empty()) << Where << ": a refused entry unpacked";
          EXPECT_TRUE(*Unpacked == Original) << Where;
        }
      }
      EXPECT_EQ(ReadText(Files, "models/fine.tga"), "fine") << Where;
    }
  }
}

// A damaged archive gives one line naming it; the stack goes on with the
// other sources.
TEST(DataFiles, DamagedArchivesAreSkippedWithOneLine) {
  TTempDir Dir;
  const TBytes Good = WriteArchive(Dir.File("good.pk3"), {{"models/a.tga", "from good"}, {"models/b.tga", std::string(300, 'b')}});
  const std::size_t Central = CentralEntry(Good);
  auto Cut = [&](std::size_t Size) { return TBytes(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Size)); };
  TBytes FarDirectory = Good;  // the end record points past the file
  PutUInt32(FarDirectory, FarDirectory.size() - 6, 0x7FFFFFF0u);
  TBytes Garbage(200, 0x55);
  struct Case {
    const char* Label;
    TBytes Bytes;
  } Cases[] = {
      {"cut off in the central directory", Cut(Central + 10)},
      {"cut off before the central directory", Cut(Central)},
      {"cut off in the end record", Cut(Good.size() - 5)},
      {"central directory past the end", FarDirectory},
      {"no zip at all", Garbage},
      {"empty", {}},
  };
  for (const Case& C : Cases) {
    TTempDir Root;
    Root.Write("pak0.pk3", Good);
    Root.Write("pak1.pk3", C.Bytes);
    Root.Write("models/loose.tga", std::string("loose"));
    TDataFiles Files;
    std::vector<std::string> Messages;
    Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
    EXPECT_TRUE(Files.AddPack(Root.Path().string())) << C.Label;
    ASSERT_EQ(Messages.size(), 1u) << C.Label;
    EXPECT_EQ(Messages[0].rfind(Root.File("pak1.pk3") + ": not a readable archive (", 0), 0u) << Messages[0];
    EXPECT_EQ(Messages[0].find('\n'), std::string::npos);
    EXPECT_EQ(Files.SourceNames(), (std::vector<std::string>{"pak0.pk3", Root.Path().string()})) << C.Label;
    EXPECT_EQ(ReadText(Files, "models/a.tga"), "from good") << C.Label;
    EXPECT_EQ(ReadText(Files, "models/loose.tga"), "loose") << C.Label;
    // The same bytes from memory.
    EXPECT_FALSE(Files.AddArchive("memory.pk3", C.Bytes)) << C.Label;
    ASSERT_EQ(Messages.size(), 2u) << C.Label;
    EXPECT_EQ(Messages[1].rfind("memory.pk3: not a readable archive (", 0), 0u) << Messages[1];
  }
}

