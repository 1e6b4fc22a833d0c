/*
 * Reads the central directory of a zip archive and refuses, with a reason, whatever it does not
 * read in a single clear way. WalkDirectory finds the end record, takes the zip64 values where
 * there are any, checks that directory and end records adjoin, and hands over the entries through
 * ReadRecord. ListZipDirectory collects their facts; TZipDirectory::Read keeps just names and
 * record offsets, sorted for binary search, and Facts goes back to the archive for the rest.
 * TArchiveBytes gives them the bytes, from memory or a file, and has to outlast the calls that
 * read through it.
 */
#include "ZipDirectory.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t RecordSignature = 0x02014b50;
constexpr std::uint64_t EndSize = 22, Zip64EndSize = 56, Zip64LocatorSize = 20, RecordSize = 46;
// The end record with the longest comment, and the zip64 locator before it.
constexpr std::uint64_t TailSize = 65535 + EndSize + Zip64LocatorSize;
// The largest value of a 16-bit or 32-bit field says that the real one stands in a zip64 record or
// field.
constexpr std::uint16_t Max16 = 0xFFFF;
constexpr std::uint32_t Max32 = 0xFFFFFFFFu;
constexpr std::uint16_t Zip64Field = 0x0001, UnicodeNameField = 0x7075;
constexpr std::uint16_t WinZipAES = 99;

// Zip numbers are little-endian; putting them together byte by byte works on any host and at any
// alignment.
std::uint16_t U16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
// The upper half is widened before the shift: as a plain int, a value of 0x8000 or more would be
// shifted into the sign bit. U64 does the same one size up.
std::uint32_t U32(const std::uint8_t* P) { return U16(P) | static_cast<std::uint32_t>(U16(P + 2)) << 16; }
std::uint64_t U64(const std::uint8_t* P) { return U32(P) | static_cast<std::uint64_t>(U32(P + 4)) << 32; }

// Only A to Z change, whatever the locale, and a byte stays a byte: lower-cased names keep their
// length, which TZipDirectory::Read builds on.
unsigned char Lower(char C) {
  const auto U = static_cast<unsigned char>(C);
  return U >= 'A' && U <= 'Z' ? static_cast<unsigned char>(U - 'A' + 'a') : U;
}

// A's lower-cased bytes against B's (already lower-case): below 0, 0, above.
int CompareLower(std::string_view A, std::string_view LowerB) {
  const std::size_t Common = std::min(A.size(), LowerB.size());
  for (std::size_t I = 0; I < Common; ++I) {
    // Compared as unsigned bytes, as string_view compares them too. The search must order names
    // above ASCII just as the sort in TZipDirectory::Read does, or it would miss entries.
    const unsigned char X = Lower(A[I]), Y = static_cast<unsigned char>(LowerB[I]);
    if (X != Y) return X < Y ? -1 : 1;
  }
  return A.size() == LowerB.size() ? 0 : (A.size() < LowerB.size() ? -1 : 1);
}

// Both lower-cased.
int CompareBothLower(std::string_view A, std::string_view B) {
  const std::size_t Common = std::min(A.size(), B.size());
  for (std::size_t I = 0; I < Common; ++I) {
    const unsigned char X = Lower(A[I]), Y = Lower(B[I]);
    if (X != Y) return X < Y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool SeekTo(std::FILE* File, std::uint64_t Offset) {
  // Past this the cast to a signed offset would come out negative.
  if (Offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
#ifdef _WIN32
  return _fseeki64(File, static_cast<__int64>(Offset), SEEK_SET) == 0;
#else
  return fseeko(File, static_cast<off_t>(Offset), SEEK_SET) == 0;
#endif
}

std::string Number(std::uint64_t Value) { return std::to_string(Value); }

// Whether text flagged as UTF-8 reads as UTF-8 by libzip's rule: printable
// ASCII, tabs and line ends, and sequences of a lead byte and its
// continuation bytes; libzip refuses an archive with a name or a comment
// flagged so that does not.
bool ReadsAsUtf8(const std::uint8_t* Text, std::size_t Size) {
  for (std::size_t I = 0; I < Size; ++I) {
    const std::uint8_t C = Text[I];
    if ((C > 31 && C < 128) || C == '\r' || C == '\n' || C == '\t') continue;
    // The lead byte tells how many bytes follow: 0xC3 matches 110xxxxx and calls for 1, 0xE2 for
    // 2, 0xF0 for 3. A stray continuation byte such as 0x80 gives 0 and is refused.
    const std::size_t More = (C & 0xE0) == 0xC0 ? 1 : (C & 0xF0) == 0xE0 ? 2 : (C & 0xF8) == 0xF0 ? 3 : 0;
    // The last continuation byte would lie at I + More, so a sequence cut off by the end of the
    // text is refused before it is read.
    if (More == 0 || I + More >= Size) return false;
    for (std::size_t J = 1; J <= More; ++J)
      if ((Text[I + J] & 0xC0) != 0x80) return false;
    I += More;
  }
  return true;
}

// One record of the directory, at At of Directory; its length in Length.
// The reason when it is refused.
std::optional<std::string> ReadRecord(std::span<const std::uint8_t> Directory, std::size_t At, TZipEntryFacts& Facts,
                                      std::size_t& Length) {
  // The subtraction needs At to be no larger than the directory's size. WalkDirectory keeps to
  // that, since it moves on only by lengths accepted here.
  if (Directory.size() - At < RecordSize) return "its record runs past the central directory";
  const std::uint8_t* R = Directory.data() + At;
  if (U32(R) != RecordSignature) return "no record signature where its record should begin";
  const std::uint16_t NameSize = U16(R + 28), ExtraSize = U16(R + 30), CommentSize = U16(R + 32);
  // The fixed part and three variable ones: a 10-byte name with no extra fields or comment makes
  // 46 + 10 = 56. Three 16-bit sizes cannot overflow the sum.
  Length = RecordSize + NameSize + ExtraSize + CommentSize;
  if (Directory.size() - At < Length) return "its record runs past the central directory";
  if (U16(R + 34) != 0) return "it lies on another disk";
  Facts.Flags = U16(R + 8);
  Facts.Method = U16(R + 10);
  // Its real method and its encryption lie in a field of their own:
  // libzip reads them.
  if (Facts.Method == WinZipAES) return "it is encrypted by WinZip's AES method";
  Facts.Checksum = U32(R + 16);
  Facts.CompressedSize = U32(R + 20);
  Facts.Size = U32(R + 24);
  Facts.LocalOffset = U32(R + 42);
  Facts.Name.assign(reinterpret_cast<const char*>(R + RecordSize), NameSize);
  // Done before the UTF-8 check and before any caller sees the name, so names compared later have
  // all had their zero bytes turned into spaces.
  std::replace(Facts.Name.begin(), Facts.Name.end(), '\0', ' ');
  constexpr std::uint16_t Utf8Flag = 1 << 11;
  if ((Facts.Flags & Utf8Flag) &&
      (!ReadsAsUtf8(reinterpret_cast<const std::uint8_t*>(Facts.Name.data()), Facts.Name.size()) ||
       !ReadsAsUtf8(R + RecordSize + NameSize + ExtraSize, CommentSize)))
    return "its name or comment is flagged as UTF-8 and is not";
  const std::uint8_t* Extra = R + RecordSize + NameSize;
  const std::uint8_t* Zip64 = nullptr;
  std::size_t Zip64Size = 0;
  for (std::size_t Pos = 0; Pos < ExtraSize;) {
    // An extra field is an id and a size of 2 bytes each, then its data. The 4 bytes are checked
    // first, so that the size can be read and the subtraction cannot wrap. With 9 bytes in all, a
    // field of 5 fits exactly (9 - 0 - 4) and one of 6 is refused.
    if (ExtraSize - Pos < 4 || U16(Extra + Pos + 2) > ExtraSize - Pos - 4) return "its extra fields run past their space";
    const std::uint16_t Id = U16(Extra + Pos), Size = U16(Extra + Pos + 2);
    // A name of its own in UTF-8 replaces the name when its checksum
    // matches: libzip reads it.
    if (Id == UnicodeNameField) return "it has a name field of its own";
    // The first zip64 field counts; a later one is stepped over.
    if (Id == Zip64Field && !Zip64) {
      Zip64 = Extra + Pos + 4;
      Zip64Size = Size;
    }
    Pos += 4 + std::size_t{Size};
  }
  // 8 bytes for each value that the record leaves to the zip64 field. If Size and LocalOffset are
  // at the maximum and CompressedSize is not, the field must have 16 bytes: the first 8 go to
  // Size, the next 8 to LocalOffset.
  const std::size_t Wanted = 8u * ((Facts.Size == Max32) + (Facts.CompressedSize == Max32) + (Facts.LocalOffset == Max32));
  if (Wanted > 0) {
    if (!Zip64 || Zip64Size != Wanted) return "its zip64 field is missing or not of the size its record calls for";
    std::size_t Pos = 0;
    // The order of this list is the order of the values in the field, where those not called for
    // are left out and take no space.
    for (std::uint64_t* Value : {&Facts.Size, &Facts.CompressedSize, &Facts.LocalOffset})
      if (*Value == Max32) {
        *Value = U64(Zip64 + Pos);
        Pos += 8;
      }
  }
  // Keeps the values within a signed 64-bit integer, as the file offsets of SeekTo must be.
  constexpr auto Most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (Facts.Size > Most || Facts.CompressedSize > Most || Facts.LocalOffset > Most)
    return "it states a size or an offset beyond 8 EiB";
  return std::nullopt;
}

// Reads the directory, telling Each of every record in order (its offset
// from the directory's start). The directory's start in Start; the reason
// when it is refused.
std::optional<std::string> WalkDirectory(TArchiveBytes& Bytes, std::uint64_t& Start,
                                         const std::function<void(std::uint32_t, TZipEntryFacts&)>& Each) {
  const std::uint64_t Size = Bytes.Size();
  if (Size < EndSize) return "too short for an end record";
  const std::uint64_t Window = std::min(Size, TailSize);
  // Kept from one archive to the next: a folder of a thousand archives
  // would otherwise take the heap's memory and give it back a thousand
  // times.
  thread_local std::vector<std::uint8_t> Tail, Directory;
  Tail.resize(static_cast<std::size_t>(Window));
  if (!Bytes.Read(Size - Window, Tail.data(), Tail.size())) return "its end could not be read";
  // Exactly one end record in reach of the end, whose comment runs to the
  // file's end: a second one (in a comment, say) leaves which one counts
  // to libzip.
  std::optional<std::size_t> Found;
  // The last place where a whole end record still fits. Size is at least EndSize here, so this
  // does not point before Tail.
  const std::uint8_t* const Last = Tail.data() + (Tail.size() - EndSize);
  for (const std::uint8_t* At = Tail.data(); At <= Last; ++At) {
    // Jumps to the next byte that could begin the signature, whose lowest byte, 0x50, is stored
    // first. The search stops at Last, so the 22 bytes of a record found are inside Tail.
    At = static_cast<const std::uint8_t*>(std::memchr(At, 0x50, static_cast<std::size_t>(Last - At) + 1));
    if (!At) break;
    if (U32(At) != EndSignature) continue;
    if (Found) return "more than one end record in its last 64 KiB";
    Found = static_cast<std::size_t>(At - Tail.data());
  }
  if (!Found) return "no end record in its last 64 KiB";
  const std::uint8_t* End = &Tail[*Found];
  // From a place in Tail to one in the file: of 100000 bytes the window is the last 65577 and
  // starts at 34423, so a record found at 65555 lies at 99978, and 99978 + 22 with no comment is
  // the file's end.
  const std::uint64_t EndAt = Size - Window + *Found;
  if (EndAt + EndSize + U16(End + 20) != Size)
    return "its end record's comment of " + Number(U16(End + 20)) + " bytes does not end where the file ends";
  if (U16(End + 4) != 0 || U16(End + 6) != 0) return "it spans several disks";
  if (U16(End + 8) != U16(End + 10)) return "its end record's two counts of entries differ";
  std::uint64_t Count = U16(End + 10), DirectorySize = U32(End + 12), DirectoryOffset = U32(End + 16);
  std::uint64_t DirectoryEnd = EndAt;
  std::uint8_t Locator[Zip64LocatorSize];
  // The locator would be the 20 bytes right before the end record. They are taken from Tail when
  // it holds them; the comma expression copies them and gives true. Whether they are a locator at
  // all is told by the signature below.
  const bool HasLocator = *Found >= Zip64LocatorSize
                              ? (std::memcpy(Locator, End - Zip64LocatorSize, sizeof Locator), true)
                              : EndAt >= Zip64LocatorSize && Bytes.Read(EndAt - Zip64LocatorSize, Locator, sizeof Locator);
  if (HasLocator && U32(Locator) == Zip64LocatorSignature) {
    if (U32(Locator + 4) != 0 || U32(Locator + 16) != 1) return "it spans several disks";
    const std::uint64_t At = U64(Locator + 8);
    // The first test keeps the subtraction in the second from wrapping: the end record must have
    // at least 20 + 56 = 76 bytes before it.
    if (EndAt < Zip64LocatorSize + Zip64EndSize || At != EndAt - Zip64LocatorSize - Zip64EndSize)
      return "its zip64 end record is not just before its locator, where the locator says";
    std::uint8_t Record[Zip64EndSize];
    if (!Bytes.Read(At, Record, sizeof Record) || U32(Record) != Zip64EndSignature)
      return "no zip64 end record where its locator says";
    // The record states its size without its first 12 bytes, so 56 - 12 = 44 is the one value
    // taken; a record with further data at its end is refused.
    if (U64(Record + 4) != Zip64EndSize - 12) return "its zip64 end record states " + Number(U64(Record + 4)) + " bytes";
    if (U32(Record + 16) != 0 || U32(Record + 20) != 0) return "it spans several disks";
    if (U64(Record + 24) != U64(Record + 32)) return "its zip64 end record's two counts of entries differ";
    const std::uint64_t Count64 = U64(Record + 32), Size64 = U64(Record + 40), Offset64 = U64(Record + 48);
    // A field of the end record either holds its maximum, which leaves the value to the zip64
    // record, or must state the same value as that record.
    if ((Count != Max16 && Count != Count64) || (DirectorySize != Max32 && DirectorySize != Size64) ||
        (DirectoryOffset != Max32 && DirectoryOffset != Offset64))
      return "its zip64 end record and its end record disagree";
    Count = Count64, DirectorySize = Size64, DirectoryOffset = Offset64;
    // The directory now has to end at the zip64 end record, which lies before the locator and the
    // end record.
    DirectoryEnd = At;
  } else if (Count == Max16 || DirectorySize == Max32 || DirectoryOffset == Max32) {
    // Without a locator a maximum is not taken at its word, so an archive of exactly 65535 entries
    // and no zip64 record ends here too.
    return "its end record calls for a zip64 end record that is not there";
  }
  // Has to come before the next check, whose subtraction would otherwise wrap.
  if (DirectorySize > DirectoryEnd)
    return "its central directory of " + Number(DirectorySize) + " bytes is larger than the file before its end";
  // No gap and no overlap: with the end at 1000 and a size of 200 the offset must be 800. An
  // archive with other data put before it, its offsets left as they were, fails here.
  if (DirectoryOffset != DirectoryEnd - DirectorySize)
    return "its central directory at " + Number(DirectoryOffset) + " does not end where its end record begins";
  // A record takes at least 46 bytes, so 460 bytes hold 10 entries at most. Dividing avoids the
  // overflow that multiplying a huge Count could bring.
  if (Count > DirectorySize / RecordSize)
    return Number(Count) + " entries do not fit in a central directory of " + Number(DirectorySize) + " bytes";
  // Offsets of records within the directory are handed on as 32-bit numbers, and so are the places
  // in the name pool of TZipDirectory::Read.
  if (DirectorySize > Max32) return "its central directory is larger than 4 GiB";
  // Sized now that the file holds it.
  std::span<const std::uint8_t> Records;
  // A directory that lies wholly in the window needs no second read. With the window starting at
  // 34423, one at 90000 begins at 55577 of Tail.
  if (DirectoryOffset >= Size - Window) {
    Records = std::span<const std::uint8_t>(Tail).subspan(static_cast<std::size_t>(DirectoryOffset - (Size - Window)),
                                                          static_cast<std::size_t>(DirectorySize));
  } else {
    Directory.resize(static_cast<std::size_t>(DirectorySize));
    if (!Bytes.Read(DirectoryOffset, Directory.data(), Directory.size())) return "its central directory could not be read";
    Records = Directory;
  }
  Start = DirectoryOffset;
  std::size_t At = 0;
  TZipEntryFacts Facts;
  for (std::uint64_t I = 0; I < Count; ++I) {
    // Tells a directory that ends too early, at the border of a record, from a record that is
    // itself broken, which ReadRecord names.
    if (At == Records.size())
      return "its central directory ends after " + Number(I) + " of its " + Number(Count) + " entries";
    std::size_t Length = 0;
    if (auto Refused = ReadRecord(Records, At, Facts, Length)) return "entry " + Number(I + 1) + ": " + *Refused;
    // Facts is used again for the next record, so Each has to copy what it keeps. It must not
    // start another walk on this thread either: Records looks into buffers which that walk would
    // overwrite.
    Each(static_cast<std::uint32_t>(At), Facts);
    At += Length;
  }
  // The count and the size have to agree exactly; bytes left over after the last entry refuse the
  // archive.
  if (At != Records.size()) return "its central directory holds more than its " + Number(Count) + " entries";
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- bytes

TArchiveBytes::TArchiveBytes(std::span<const std::uint8_t> Bytes) : Memory_(Bytes), Size_(Bytes.size()), Ok_(true) {}

// A file that cannot be opened or measured leaves Ok_ unset, and Read then fails, so a caller need
// not check before reading.
TArchiveBytes::TArchiveBytes(const std::string& FileName) {
  File_ = OpenUtf8(FileName, "rb");
  if (!File_) return;
#ifdef _WIN32
  const bool AtEnd = _fseeki64(File_, 0, SEEK_END) == 0;
  const std::int64_t End = AtEnd ? _ftelli64(File_) : -1;
#else
  const bool AtEnd = fseeko(File_, 0, SEEK_END) == 0;
  const std::int64_t End = AtEnd ? static_cast<std::int64_t>(ftello(File_)) : -1;
#endif
  if (End < 0) return;
  Size_ = static_cast<std::uint64_t>(End);
  Ok_ = true;
}

TArchiveBytes::~TArchiveBytes() {
  if (File_) std::fclose(File_);
}

bool TArchiveBytes::Read(std::uint64_t Offset, void* Into, std::size_t Count) {
  // Offset is checked first so that Size_ - Offset cannot wrap. Of 100 bytes, 10 can be read at 90
  // and 11 cannot; a read past the end fails whole and is not cut short.
  if (!Ok_ || Offset > Size_ || Count > Size_ - Offset) return false;
  if (Count == 0) return true;
  if (!File_) {
    std::memcpy(Into, Memory_.data() + Offset, Count);
    return true;
  }
  // Seeks before each read, so reads may come in any order. They share the file's position, so two
  // threads must not read through one object at once. After a failure Into may be partly written.
  return SeekTo(File_, Offset) && std::fread(Into, 1, Count, File_) == Count;
}

// ---------------------------------------------------------------- the directory

TZipListing ListZipDirectory(TArchiveBytes& Bytes) {
  TZipListing Listing;
  std::uint64_t Start = 0;
  if (auto Refused = WalkDirectory(Bytes, Start, [&](std::uint32_t, TZipEntryFacts& Facts) { Listing.Entries.push_back(Facts); })) {
    // Entries read before the refusal are dropped: a caller gets the whole list or a reason, not a
    // part.
    Listing.Entries.clear();
    Listing.Refused = *Refused;
  }
  return Listing;
}

std::optional<std::string> TZipDirectory::Read(TArchiveBytes& Bytes, const std::function<bool(std::string_view)>& Keep) {
  // Emptied before the walk, so a refused archive leaves a directory without entries and not the
  // ones of an earlier Read.
  Names_.clear();
  Entries_.clear();
  // The names as they come, then sorted into the pool.
  struct TRead {
    // Name and Size mark the same stretch in Pool and in Lowered, which grow side by side.
    std::uint32_t Name, Size, Record;
  };
  thread_local std::vector<TRead> Read;
  thread_local std::string Pool, Lowered;
  Read.clear();
  Pool.clear();
  Lowered.clear();
  std::uint64_t Start = 0;
  const auto Refused = WalkDirectory(Bytes, Start, [&](std::uint32_t Record, TZipEntryFacts& Facts) {
    if (!Keep(Facts.Name)) return;
    const std::size_t At = Pool.size();
    // The 32 bits are enough: the names are parts of a directory that WalkDirectory has held to 4
    // GiB.
    Read.push_back({static_cast<std::uint32_t>(At), static_cast<std::uint32_t>(Facts.Name.size()), Record});
    Pool += Facts.Name;
    Lowered += Facts.Name;
    // Only the name just added is lower-cased; what lies before At was done when it came.
    std::transform(Lowered.begin() + static_cast<std::ptrdiff_t>(At), Lowered.end(), Lowered.begin() + static_cast<std::ptrdiff_t>(At),
                   [](char C) { return static_cast<char>(Lower(C)); });
  });
  if (Refused) return Refused;
  auto NameOf = [&](const TRead& R) { return std::string_view(Pool).substr(R.Name, R.Size); };
  auto LowerOf = [&](const TRead& R) { return std::string_view(Lowered).substr(R.Name, R.Size); };
  // LowerBound needs the order by lower-cased name. The exact name comes next, so "A.tga" goes
  // before "a.tga", and then the record, so that of equal names the one earlier in the directory
  // is found first.
  std::sort(Read.begin(), Read.end(), [&](const TRead& A, const TRead& B) {
    if (const int Order = LowerOf(A).compare(LowerOf(B))) return Order < 0;
    if (const int Order = NameOf(A).compare(NameOf(B))) return Order < 0;
    return A.Record < B.Record;
  });
  Names_.reserve(Pool.size());
  Entries_.reserve(Read.size());
  // An entry keeps where its name starts and no length, so the names are laid end to end in the
  // order of the entries.
  for (const TRead& R : Read) {
    Entries_.push_back({static_cast<std::uint32_t>(Names_.size()), R.Record});
    Names_ += NameOf(R);
  }
  Start_ = Start;
  // Says that the Record numbers are offsets into a central directory, which Facts needs before it
  // may read there.
  Own_ = true;
  return std::nullopt;
}

// Fills the directory from a list made elsewhere, in the same order as Read so that the searches
// work on it alike. Its numbers are the caller's own, so Own_ is cleared and Facts gives nothing
// for them.
void TZipDirectory::Assign(std::vector<std::pair<std::string, std::uint32_t>> Names) {
  std::sort(Names.begin(), Names.end(), [](const auto& A, const auto& B) {
    if (const int Order = CompareBothLower(A.first, B.first)) return Order < 0;
    if (A.first != B.first) return A.first < B.first;
    return A.second < B.second;
  });
  Names_.clear();
  Entries_.clear();
  Entries_.reserve(Names.size());
  for (const auto& [Name, Place] : Names) {
    Entries_.push_back({static_cast<std::uint32_t>(Names_.size()), Place});
    Names_ += Name;
  }
  Names_.shrink_to_fit();
  Start_ = 0;
  Own_ = false;
}

// The first entry whose lower-cased name is not below Lower, or the number of entries when there
// is none; Lower must be lower-case already. For "b" among "a", "b", "b", "c" it looks at 2, then
// 1, then 0, and gives 1, the first of the equal ones.
std::size_t TZipDirectory::LowerBound(std::string_view Lower) const {
  std::size_t From = 0, Count = Entries_.size();
  while (Count > 0) {
    const std::size_t Half = Count / 2;
    if (CompareLower(Name(From + Half), Lower) < 0) {
      From += Half + 1;
      Count -= Half + 1;
    } else {
      Count = Half;
    }
  }
  return From;
}

// The length is tested first, as a shorter entry cannot start with Lower. Entries with a common
// start are neighbours, so a caller can go on from LowerBound until this is false.
bool TZipDirectory::LowerStartsWith(std::size_t I, std::string_view Lower) const {
  const std::string_view Entry = Name(I);
  return Entry.size() >= Lower.size() && CompareLower(Entry.substr(0, Lower.size()), Lower) == 0;
}

// The exact spelling goes first, whatever its place among names equal but for case. Failing that,
// IgnoringCase takes the first of them: with "Foo.TGA" and "foo.tga" there, "FOO.tga" gives
// "Foo.TGA", as 'F' sorts before 'f'.
std::optional<std::size_t> TZipDirectory::Find(std::string_view Name, bool IgnoringCase) const {
  std::string Lowered(Name);
  for (char& C : Lowered) C = static_cast<char>(Lower(C));
  const std::size_t First = LowerBound(Lowered);
  for (std::size_t I = First; I < Entries_.size() && CompareLower(this->Name(I), Lowered) == 0; ++I)
    if (this->Name(I) == Name) return I;
  if (IgnoringCase && First < Entries_.size() && CompareLower(this->Name(First), Lowered) == 0) return First;
  return std::nullopt;
}

std::optional<TZipEntryFacts> TZipDirectory::Facts(std::size_t I, TArchiveBytes& Bytes) const {
  if (!Own_ || I >= Entries_.size()) return std::nullopt;
  const std::uint64_t At = Start_ + Entries_[I].Record;
  // Two reads: the fixed 46 bytes tell the lengths of the name, the extra fields and the comment,
  // and the second read takes the whole record.
  std::uint8_t Fixed[RecordSize];
  if (!Bytes.Read(At, Fixed, sizeof Fixed)) return std::nullopt;
  std::vector<std::uint8_t> Record(RecordSize + U16(Fixed + 28) + U16(Fixed + 30) + U16(Fixed + 32));
  if (!Bytes.Read(At, Record.data(), Record.size())) return std::nullopt;
  TZipEntryFacts Facts;
  std::size_t Length = 0;
  // ReadRecord gives a reason when it refuses, so a value here means failure. The name is compared
  // with the one kept, because the archive may have changed since the directory was read.
  if (ReadRecord(Record, 0, Facts, Length) || Facts.Name != Name(I)) return std::nullopt;
  return Facts;
}
