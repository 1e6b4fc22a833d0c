// The archives' central directory read by the program's own reader against libzip: lying directories and zip64.
#include "DataFiles.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ZipDirectory.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- the central directory

namespace {

using sample::GetUInt16;
using sample::GetUInt32;
using sample::PutUInt16;
using sample::PutUInt32;

// An archive of the tools' zip writer taken apart into its data, its
// directory's records and its end, so that a test can forge any of them
// and write the archive again (in zip64 form when asked).
struct TZipParts {
  // One entry's directory record. The three lengths inside Fixed are not kept in step with Name,
  // Extra and Comment while a test edits them; Write works them out afresh.
  struct TRecord {
    TBytes Fixed;  // the 46 bytes before the name
    std::string Name;
    TBytes Extra;
    std::string Comment;
  };
  // Holds the local headers too, and Write copies it as it is. A field forged in a record
  // therefore disagrees with the entry's local header.
  TBytes Data;  // everything before the directory
  std::vector<TRecord> Records;
  bool Zip64 = false;
  std::string Comment;

  // Finds the end record by stepping 22 bytes back from the file's end, which works only for an
  // archive without a comment. The directory's start is read at offset 16 of that record, and the
  // records are walked from there up to the end record. Zip64 and Comment keep their defaults.
  static TZipParts Of(const TBytes& Zip) {
    TZipParts Parts;
    const std::size_t End = Zip.size() - 22;
    EXPECT_EQ(GetUInt32(Zip, End), 0x06054b50u) << "an end record without a comment";
    const std::size_t Start = GetUInt32(Zip, End + 16);
    Parts.Data.assign(Zip.begin(), Zip.begin() + static_cast<std::ptrdiff_t>(Start));
    for (std::size_t At = Start; At < End;) {
      TRecord R;
      R.Fixed.assign(Zip.begin() + static_cast<std::ptrdiff_t>(At), Zip.begin() + static_cast<std::ptrdiff_t>(At + 46));
      // The lengths of the name, the extra field and the comment, which follow the 46 fixed bytes
      // in that order. Their sum with 46 is the step to the next record.
      const std::size_t N = GetUInt16(Zip, At + 28), M = GetUInt16(Zip, At + 30), K = GetUInt16(Zip, At + 32);
      auto Part = [&](std::size_t From, std::size_t Size) {
        return TBytes(Zip.begin() + static_cast<std::ptrdiff_t>(From), Zip.begin() + static_cast<std::ptrdiff_t>(From + Size));
      };
      const TBytes Name = Part(At + 46, N), Comment = Part(At + 46 + N + M, K);
      R.Name.assign(Name.begin(), Name.end());
      R.Extra = Part(At + 46 + N, M);
      R.Comment.assign(Comment.begin(), Comment.end());
      Parts.Records.push_back(std::move(R));
      At += 46 + N + M + K;
    }
    return Parts;
  }

  // Puts the archive together with lengths, counts, sizes and offsets that are true to the parts.
  // A lie about one of these must be forged in the bytes after this call, while the other fields
  // of Fixed go out as the test left them.
  TBytes Write() const {
    TBytes Out = Data;
    const std::uint64_t Start = Out.size();
    for (const TRecord& R : Records) {
      // A copy, since Write is const and the lengths are set only in what goes out.
      TBytes Fixed = R.Fixed;
      PutUInt16(Fixed, 28, static_cast<std::uint16_t>(R.Name.size()));
      PutUInt16(Fixed, 30, static_cast<std::uint16_t>(R.Extra.size()));
      PutUInt16(Fixed, 32, static_cast<std::uint16_t>(R.Comment.size()));
      Out.insert(Out.end(), Fixed.begin(), Fixed.end());
      Out.insert(Out.end(), R.Name.begin(), R.Name.end());
      Out.insert(Out.end(), R.Extra.begin(), R.Extra.end());
      Out.insert(Out.end(), R.Comment.begin(), R.Comment.end());
    }
    const std::uint64_t Size = Out.size() - Start, Count = Records.size();
    // Writes a 64-bit value as two 32-bit halves, the low one first. The tests rely on this when
    // they forge only the high half, at At + 4.
    auto Put64 = [&](TBytes& B, std::size_t At, std::uint64_t V) {
      PutUInt32(B, At, static_cast<std::uint32_t>(V));
      PutUInt32(B, At + 4, static_cast<std::uint32_t>(V >> 32));
    };
    // The zip64 end record (56 bytes) and its locator (20 bytes) stand between the directory and
    // the end record. Counted back from the end record, the locator is at -20 and the zip64 record
    // at -76, which is where the tests forge them.
    if (Zip64) {
      const std::uint64_t At = Out.size();
      TBytes Record(56, 0), Locator(20, 0);
      PutUInt32(Record, 0, 0x06064b50u);
      // The record's stated size leaves out its signature and this size field itself: 56 - 12 =
      // 44.
      Put64(Record, 4, 44);
      PutUInt16(Record, 12, 45);
      PutUInt16(Record, 14, 45);
      // The count is stated twice, for this disk and for the whole archive, then come the
      // directory's size and its offset.
      Put64(Record, 24, Count);
      Put64(Record, 32, Count);
      Put64(Record, 40, Size);
      Put64(Record, 48, Start);
      PutUInt32(Locator, 0, 0x07064b50u);
      // The locator gives the offset of the zip64 end record, taken before that record was
      // appended.
      Put64(Locator, 8, At);
      PutUInt32(Locator, 16, 1);
      Out.insert(Out.end(), Record.begin(), Record.end());
      Out.insert(Out.end(), Locator.begin(), Locator.end());
    }
    TBytes End(22, 0);
    PutUInt32(End, 0, 0x06054b50u);
    // In zip64 form the counts, the size and the offset are filled with ones, which tells a reader
    // to take the true values from the zip64 end record.
    PutUInt16(End, 8, Zip64 ? 0xFFFF : static_cast<std::uint16_t>(Count));
    PutUInt16(End, 10, Zip64 ? 0xFFFF : static_cast<std::uint16_t>(Count));
    PutUInt32(End, 12, Zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Size));
    PutUInt32(End, 16, Zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Start));
    PutUInt16(End, 20, static_cast<std::uint16_t>(Comment.size()));
    Out.insert(Out.end(), End.begin(), End.end());
    Out.insert(Out.end(), Comment.begin(), Comment.end());
    return Out;
  }
};

// A record's sizes and offset moved into a zip64 field, as writers do for
// large entries.
void MoveToZip64(TZipParts::TRecord& R) {
  // Four bytes of id and length, then three 64-bit values. The values come from 32-bit fields, so
  // their high halves stay zero.
  TBytes Field(4 + 24, 0);
  PutUInt16(Field, 0, 0x0001);
  PutUInt16(Field, 2, 24);
  // The order is fixed by the format: size, compressed size, local header offset. It is not the
  // order in the record, where the compressed size (20) comes before the size (24). The values
  // must be read before the next loop overwrites them.
  const std::uint32_t Values[] = {GetUInt32(R.Fixed, 24), GetUInt32(R.Fixed, 20), GetUInt32(R.Fixed, 42)};
  for (std::size_t I = 0; I < 3; ++I) PutUInt32(Field, 4 + 8 * I, Values[I]);
  for (std::size_t At : {24u, 20u, 42u}) PutUInt32(R.Fixed, At, 0xFFFFFFFFu);
  R.Extra.insert(R.Extra.end(), Field.begin(), Field.end());
}

// The archive that each case starts from, built once and taken apart into copies. It has three
// entries, the second one stored and the first deflated. Its directory is 3 * 46 bytes and 12 + 12
// + 16 bytes of names, 178 in all, the figure in the expected messages.
const TBytes& TwoEntries() {
  static const TBytes Zip = sample::EncodeZip({{"models/a.tga", TBytes(300, 'a')},
                                                {"Models/B.tga", TBytes{'b', 'b'}, 0},
                                                {"scripts/x.shader", TBytes(100, 'x')}});
  return Zip;
}

// The entries and their facts as the program's reader gives them and as
// libzip gives them, in the directory's order; "refused: ..." when refused.
std::vector<std::string> OwnListing(const TBytes& Zip) {
  TArchiveBytes Bytes(Zip);
  const TZipListing Listing = ListZipDirectory(Bytes);
  if (!Listing.Refused.empty()) return {"refused: " + Listing.Refused};
  std::vector<std::string> Lines;
  // The line's fields and their order must match those of LibzipListing, since the tests compare
  // the two as text.
  for (const TZipEntryFacts& E : Listing.Entries)
    Lines.push_back(E.Name + " " + std::to_string(E.Method) + " " + std::to_string(E.Encrypted()) + " " +
                    std::to_string(E.Size) + " " + std::to_string(E.CompressedSize) + " " + std::to_string(E.Checksum));
  return Lines;
}

// Opens the archive from memory and writes one line for each entry in the form OwnListing uses, or
// a single line with libzip's reason when it won't open.
std::vector<std::string> LibzipListing(const TBytes& Zip) {
  zip_error_t Error;
  zip_error_init(&Error);
  // The 0 leaves the buffer with the caller, so Zip must outlive the archive.
  zip_source_t* Source = zip_source_buffer_create(Zip.data(), Zip.size(), 0, &Error);
  zip_t* Archive = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
  if (!Archive) {
    // A failed open leaves the source with the caller, who must free it; a successful one hands it
    // to the archive. The reason is copied out before the error is released, as its text belongs
    // to the error.
    if (Source) zip_source_free(Source);
    const std::string Reason = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return {"libzip refused: " + Reason};
  }
  zip_error_fini(&Error);
  std::vector<std::string> Lines;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Archive, 0); ++I) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &Stat);
    // The raw flag gives the name's bytes without any conversion of their encoding. The name comes
    // as a C string and so ends at its first NUL byte.
    Lines.push_back(std::string(zip_get_name(Archive, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW)) + " " +
                    std::to_string(Stat.comp_method) + " " + std::to_string(Stat.encryption_method != ZIP_EM_NONE) + " " +
                    std::to_string(Stat.size) + " " + std::to_string(Stat.comp_size) + " " + std::to_string(Stat.crc));
  }
  // Closes the archive without writing anything and frees its source as well.
  zip_discard(Archive);
  return Lines;
}

// Adds the archive to a fresh stack through the chosen reader, then lists and reads the files
// under the two folders. What the stack reports is collected in Messages, so that both readers can
// be compared by files and by messages.
std::vector<std::string> StackListing(const TBytes& Zip, TDirectoryReader Reader, std::vector<std::string>& Messages) {
  TDataFiles Files;
  Files.OnMessage = [&](const std::string& Line) { Messages.push_back(Line); };
  if (!Files.AddArchive("lie.pk3", Zip, Reader)) return {"(not added)"};
  std::vector<std::string> Lines;
  for (const std::string Folder : {"models/", "scripts/"})
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      const auto Found = Files.Find(Path);
      std::string Read;
      try {
        Read = std::to_string(Files.Read(*Found).size()) + " bytes";
      } catch (const Exception& E) {
        // A failed read becomes part of the listing, so the two readers must agree on the wording
        // of the error too.
        Read = E.what();
      }
      Lines.push_back(Path + ": " + Read);
    }
  return Lines;
}

}  // namespace

// Directories that lie, each refused by the program's reader with its one
// line, before anything is sized from what it states; the stack then
// leaves the archive to libzip, which reads or refuses it exactly as it
// always has: one line when it refuses, the same files when it reads it.
// The same archives told truthfully in zip64 form read as libzip reads
// them.
TEST(ZipDirectory, LyingDirectoriesAreRefusedWithOneLine) {
  using TForge = std::function<void(TZipParts&)>;
  using TForgeBytes = std::function<void(TBytes&)>;
  // Where the end record begins, in an archive without a comment: the last two bytes are then the
  // comment's length, zero. Cases that set a comment reckon their offsets from the file's end
  // instead.
  auto EndAt = [](const TBytes& B) { return B.size() - 22 - GetUInt16(B, B.size() - 2); };
  auto Fake = [] {  // an end record whose comment runs to the file's end
    std::string End(22, '\0');
    End[0] = 'P', End[1] = 'K', End[2] = 5, End[3] = 6;
    return End;
  };
  // Forge changes the parts before Write, and ForgeBytes the finished bytes after it. Either may
  // be null, and a case may use both, such as zip64 form first and then a lie in its end record.
  struct Case {
    const char* Label;
    TForge Forge;
    TForgeBytes ForgeBytes;
    std::string Reason;  // the reader's; empty: read
  } Cases[] = {
      {"truthful", nullptr, nullptr, ""},
      {"truthful, with a comment", [](TZipParts& P) { P.Comment = "made for the tests"; }, nullptr, ""},
      {"truthful in zip64 form", [](TZipParts& P) {
         P.Zip64 = true;
         MoveToZip64(P.Records[0]);
       }, nullptr, ""},
      {"more entries than the directory can hold", nullptr,
       [&](TBytes& B) {
         // Both counts are changed together, or the check that they are equal would refuse the
         // archive first.
         PutUInt16(B, EndAt(B) + 8, 1000);
         PutUInt16(B, EndAt(B) + 10, 1000);
       },
       "1000 entries do not fit in a central directory of 178 bytes"},
      {"one entry more than there is", nullptr,
       [&](TBytes& B) {
         // Each record takes at least 46 bytes, so four need 184 and the 178 there are can't hold
         // them. This is the smallest count that the size alone rules out.
         PutUInt16(B, EndAt(B) + 8, 4);
         PutUInt16(B, EndAt(B) + 10, 4);
       },
       "4 entries do not fit in a central directory of 178 bytes"},
      {"one entry less than there is", nullptr,
       [&](TBytes& B) {
         PutUInt16(B, EndAt(B) + 8, 2);
         PutUInt16(B, EndAt(B) + 10, 2);
       },
       "its central directory holds more than its 2 entries"},
      {"the two counts differ", nullptr, [&](TBytes& B) { PutUInt16(B, EndAt(B) + 8, 1); },
       "its end record's two counts of entries differ"},
      {"on another disk", nullptr, [&](TBytes& B) { PutUInt16(B, EndAt(B) + 4, 1); }, "it spans several disks"},
      {"a directory larger than the file", nullptr, [&](TBytes& B) { PutUInt32(B, EndAt(B) + 12, 0x7FFFFFF0u); },
       "its central directory of 2147483632 bytes is larger than the file before its end"},
      {"a directory offset past the file", nullptr, [&](TBytes& B) { PutUInt32(B, EndAt(B) + 16, 0x7FFFFFF0u); },
       "its central directory at 2147483632 does not end where its end record begins"},
      {"a directory shorter than stated, starting inside a record", nullptr,
       [&](TBytes& B) {
         // The size shrinks by 10 as the offset grows by 10, so the directory still ends at the
         // end record. Its 168 bytes also still have room for three records, which leaves the
         // missing signature to be found.
         PutUInt32(B, EndAt(B) + 12, GetUInt32(B, EndAt(B) + 12) - 10);
         PutUInt32(B, EndAt(B) + 16, GetUInt32(B, EndAt(B) + 16) + 10);
       },
       "entry 1: no record signature where its record should begin"},
      {"a name length past the directory", nullptr,
       [&](TBytes& B) {
         // The second record starts after the first one's 46 bytes and its name; the first has no
         // extra field or comment to skip.
         const std::size_t Second = GetUInt32(B, EndAt(B) + 16) + 46 + GetUInt16(B, GetUInt32(B, EndAt(B) + 16) + 28);
         PutUInt16(B, Second + 28, 0xFFFF);
       },
       "entry 2: its record runs past the central directory"},
      {"a name flagged as UTF-8 that is not",
       [](TZipParts& P) {
         // 0x800 is the flag that marks the name as UTF-8. The byte 0x8c can only continue a UTF-8
         // sequence, and here it follows a plain letter.
         PutUInt16(P.Records[0].Fixed, 8, static_cast<std::uint16_t>(GetUInt16(P.Records[0].Fixed, 8) | 0x800));
         P.Records[0].Name[1] = '\x8c';
       },
       nullptr, "entry 1: its name or comment is flagged as UTF-8 and is not"},
      {"an extra field that runs past its record", [](TZipParts& P) { P.Records[0].Extra = {0x55, 0x54, 0x40, 0x00, 1, 2}; },
       nullptr, "entry 1: its extra fields run past their space"},
      {"a zip64 field missing", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 24, 0xFFFFFFFFu); }, nullptr,
       "entry 1: its zip64 field is missing or not of the size its record calls for"},
      {"a zip64 field too short", [](TZipParts& P) {
         MoveToZip64(P.Records[0]);
         // The length sits 26 bytes before the end of the 28-byte field. It is cut to 16 along
         // with the data, so the field is whole in itself but holds two values where the record
         // calls for three.
         PutUInt16(P.Records[0].Extra, P.Records[0].Extra.size() - 26, 16);
         P.Records[0].Extra.resize(P.Records[0].Extra.size() - 8);
       }, nullptr, "entry 1: its zip64 field is missing or not of the size its record calls for"},
      {"a zip64 count beyond the file", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) {
         // From the end record back over the locator (20) and the zip64 record (56). The writes at
         // 28 and 36 hit the high halves of the two counts: 0x100 there adds 2^40 to the true 3,
         // giving 1099511627779.
         const std::size_t Record = EndAt(B) - 20 - 56;
         PutUInt32(B, Record + 28, 0x100), PutUInt32(B, Record + 36, 0x100);  // 2^40 entries more
       },
       "1099511627779 entries do not fit in a central directory of 178 bytes"},
      {"a zip64 directory size beyond the file", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 - 56 + 44, 0x10); },
       "its central directory of 68719476914 bytes is larger than the file before its end"},
      {"a zip64 locator pointing elsewhere", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 + 8, 4); },
       "its zip64 end record is not just before its locator, where the locator says"},
      {"a zip64 end record without its signature", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt32(B, EndAt(B) - 20 - 56, 0x12345678u); }, "no zip64 end record where its locator says"},
      {"a zip64 end record that disagrees with the end record", [](TZipParts& P) { P.Zip64 = true; },
       [&](TBytes& B) { PutUInt16(B, EndAt(B) + 10, 7), PutUInt16(B, EndAt(B) + 8, 7); },
       "its zip64 end record and its end record disagree"},
      {"an end record that calls for zip64 without it", nullptr,
       [&](TBytes& B) { PutUInt32(B, EndAt(B) + 16, 0xFFFFFFFFu); },
       "its end record calls for a zip64 end record that is not there"},
      {"a comment longer than the file", [](TZipParts& P) { P.Comment = "short"; },
       [](TBytes& B) { PutUInt16(B, B.size() - 5 - 2, 500); },
       "its end record's comment of 500 bytes does not end where the file ends"},
      {"a comment that hides another end record", [&](TZipParts& P) { P.Comment = "x" + Fake(); }, nullptr,
       "more than one end record in its last 64 KiB"},
      {"a comment that hides the end record behind it", nullptr,
       [&](TBytes& B) {
         // The real end record's comment holds a false one that claims
         // the file's end for itself.
         PutUInt16(B, B.size() - 2, 22);
         const std::string F = Fake();
         B.insert(B.end(), F.begin(), F.end());
       },
       "more than one end record in its last 64 KiB"},
      {"no end record", nullptr, [](TBytes& B) { B.resize(B.size() - 22); }, "no end record in its last 64 KiB"},
      {"too short for an end record", nullptr, [](TBytes& B) { B.resize(12); }, "too short for an end record"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Label);
    // Taken apart anew for each case, so that no forgery carries over to the next.
    TZipParts Parts = TZipParts::Of(TwoEntries());
    ASSERT_EQ(Parts.Records.size(), 3u);
    if (C.Forge) C.Forge(Parts);
    TBytes Zip = Parts.Write();
    if (C.ForgeBytes) C.ForgeBytes(Zip);
    const std::vector<std::string> Own = OwnListing(Zip);
    if (C.Reason.empty()) {
      // Stops here on a refusal, whose listing has one line, as the next check reads Own[1].
      ASSERT_EQ(Own.size(), 3u) << Own[0];
      EXPECT_EQ(Own[1].substr(0, 13), "Models/B.tga ");
    } else {
      EXPECT_EQ(Own, (std::vector<std::string>{"refused: " + C.Reason}));
    }
    std::vector<std::string> OwnMessages, LibzipMessages;
    const std::vector<std::string> Stack = StackListing(Zip, TDirectoryReader::Own, OwnMessages);
    const std::vector<std::string> Libzip = StackListing(Zip, TDirectoryReader::Libzip, LibzipMessages);
    EXPECT_EQ(Stack, Libzip);
    EXPECT_EQ(OwnMessages, LibzipMessages);
    // Whether the archive is added doesn't follow from C.Reason: after a refusal by the program's
    // reader, libzip may still read it. So the branch goes by the outcome: exactly one message
    // when it was left out, none when it was added.
    if (Stack == std::vector<std::string>{"(not added)"}) {
      ASSERT_EQ(OwnMessages.size(), 1u);
      EXPECT_EQ(OwnMessages[0].rfind("lie.pk3: not a readable archive (", 0), 0u) << OwnMessages[0];
      EXPECT_EQ(OwnMessages[0].find('\n'), std::string::npos);
    } else {
      EXPECT_TRUE(OwnMessages.empty());
    }
    if (C.Reason.empty()) {
      // The second entry is stored as Models/B.tga and is expected under models/, so the stack's
      // folders are matched without regard to case.
      EXPECT_EQ(Stack, (std::vector<std::string>{"models/a.tga: 300 bytes", "models/B.tga: 2 bytes", "scripts/x.shader: 100 bytes"}));
      // What the reader states of each entry is what libzip states.
      EXPECT_EQ(Own, LibzipListing(Zip));
    }
  }
}

// Entries whose record and local header disagree, or whose data lies
// past the file: the directory reads, each entry is refused at its
// reading in the very line libzip's reading gives, or read as it reads it.
TEST(ZipDirectory, EntriesReadDirectlyAsLibzipReadsThem) {
  struct Case {
    const char* Label;
    std::function<void(TZipParts&)> Forge;
  } Cases[] = {
      {"a local header offset past the file", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 42, 0x00FFFFFFu); }},
      {"a local header offset into the data", [](TZipParts& P) { PutUInt32(P.Records[0].Fixed, 42, 10); }},
      {"a stored entry's compressed size past the file",
       [](TZipParts& P) { PutUInt32(P.Records[1].Fixed, 20, 0x00FFFFFFu); }},
      {"a deflated entry stating the stored method", [](TZipParts& P) { PutUInt16(P.Records[0].Fixed, 10, 0); }},
      {"a stored entry stating deflate", [](TZipParts& P) { PutUInt16(P.Records[1].Fixed, 10, 8); }},
      {"sizes in a zip64 field", [](TZipParts& P) { MoveToZip64(P.Records[0]), MoveToZip64(P.Records[1]); }},
      {"a zip64 field with a lie in it",
       [](TZipParts& P) {
         // The size is the field's first value, 24 bytes before its end. It now states 5 where the
         // entry has 2 bytes, while the compressed size stays true.
         MoveToZip64(P.Records[1]);
         PutUInt32(P.Records[1].Extra, P.Records[1].Extra.size() - 24, 5);  // the size
       }},
      {"a NUL byte in a name", [](TZipParts& P) { P.Records[2].Name[7] = '\0'; }},
      {"an encrypted flag", [](TZipParts& P) { PutUInt16(P.Records[0].Fixed, 8, 1); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Label);
    TZipParts Parts = TZipParts::Of(TwoEntries());
    C.Forge(Parts);
    const TBytes Zip = Parts.Write();
    EXPECT_EQ(OwnListing(Zip), LibzipListing(Zip));
    // Rules out that the two listings agree merely because both refused the directory.
    EXPECT_EQ(OwnListing(Zip).size(), 3u) << OwnListing(Zip)[0];
    std::vector<std::string> OwnMessages, LibzipMessages;
    const std::vector<std::string> Own = StackListing(Zip, TDirectoryReader::Own, OwnMessages);
    EXPECT_EQ(Own, StackListing(Zip, TDirectoryReader::Libzip, LibzipMessages));
    // The archive itself must be taken without a message; an entry that can't be read shows its
    // error in the listing. The last check keeps two empty listings from passing as agreement.
    EXPECT_TRUE(OwnMessages.empty());
    EXPECT_FALSE(Own.empty());
  }
}
