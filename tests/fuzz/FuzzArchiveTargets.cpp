// The fuzz targets of the archives: one read through the stack, and its central directory read two ways.
#include "FuzzHarness.h"

#include "ImageFiles.h"
#include "PlayerFiles.h"
#include "ZipDirectory.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <zip.h>

namespace fuzz {

namespace {

// The entries as libzip lists them, as the reader's listing gives them;
// nothing when libzip refuses the archive.
std::optional<std::vector<TZipEntryFacts>> LibzipEntries(TInput Input) {
  zip_error_t Error;
  zip_error_init(&Error);
  // The zero tells libzip not to free the buffer: the source only points into Input, so Input has
  // to stay alive until zip_discard below.
  zip_source_t* Source = zip_source_buffer_create(Input.data(), Input.size(), 0, &Error);
  zip_t* Archive = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
  zip_error_fini(&Error);
  // A successful open hands the source over to the archive, and zip_discard later frees both.
  // After a failed open the source still belongs to the caller, hence the free here. A null Source
  // means that there is nothing to free.
  if (!Archive) {
    if (Source) zip_source_free(Source);
    return std::nullopt;
  }
  std::vector<TZipEntryFacts> Entries;
  const zip_int64_t Count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    TZipEntryFacts Facts;
    if (zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &Stat) == 0) {
      // The raw flag gives the name's bytes as stored. Without it libzip may convert them to
      // UTF-8, and names outside ASCII would differ from the reader's.
      const char* Name = zip_get_name(Archive, static_cast<zip_uint64_t>(I), ZIP_FL_ENC_RAW);
      Facts.Name = Name ? Name : "(no name)";
      Facts.Method = Stat.comp_method;
      // Only 1 or 0 is kept here, not the entry's whole flag word. RunDirectory reduces the
      // reader's flags in the same way before comparing.
      Facts.Flags = Stat.encryption_method != ZIP_EM_NONE;
      Facts.Size = Stat.size;
      Facts.CompressedSize = Stat.comp_size;
      Facts.Checksum = Stat.crc;
    }
    Entries.push_back(std::move(Facts));
  }
  zip_discard(Archive);
  return Entries;
}

// The text is both the comparison and the message: RunDirectory takes two entries as equal when
// their descriptions are. A fact left out here is therefore not compared.
std::string Described(const TZipEntryFacts& F) {
  return F.Name + " (method " + std::to_string(F.Method) + (F.Encrypted() ? ", encrypted" : "") + ", " +
         std::to_string(F.Size) + " bytes, " + std::to_string(F.CompressedSize) + " compressed, crc " +
         std::to_string(F.Checksum) + ")";
}

// Every file that the stack lists, folders walked depth first, with what
// Find gives for its path.
void EachListedFile(const TDataFiles& Files,
                    const std::function<void(const std::string& Path, const std::optional<TDataFile>& Found)>& Visit) {
  // Folder paths keep their closing slash, so that joining is plain concatenation: "" and "a/"
  // give "a/", then "a/" and "b.tga" give "a/b.tga". A folder's own files are visited before its
  // subfolders, and the subfolder listed last is walked first.
  std::vector<std::string> Folders{""};
  while (!Folders.empty()) {
    const std::string Folder = std::move(Folders.back());
    Folders.pop_back();
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      if (!Entry.empty() && Entry.back() == '/')
        Folders.push_back(Path);
      else
        Visit(Path, Files.Find(Path));
    }
  }
}

// Every file of a stack with what reading it gives: its size told, its
// bytes or the line refusing it.
std::vector<std::string> ReadEverything(const TDataFiles& Files) {
  std::vector<std::string> Lines;
  EachListedFile(Files, [&](const std::string& Path, const std::optional<TDataFile>& Found) {
    if (!Found) {
      Lines.push_back(Path + ": listed, not found");
      return;
    }
    const std::optional<std::uint64_t> Size = Files.Size(*Found);
    std::string Read;
    try {
      const std::vector<std::uint8_t> Bytes = Files.Read(*Found);
      std::uint32_t Sum = 0;
      // The sum depends on the order of the bytes and wraps at 32 bits: bytes 1, 2 give 1 * 31 + 2
      // = 33, while 2, 1 give 63.
      for (std::uint8_t B : Bytes) Sum = Sum * 31 + B;
      Read = std::to_string(Bytes.size()) + " bytes, sum " + std::to_string(Sum);
    } catch (const Exception& E) {
      // The refusal's text becomes part of the line, so two stacks agree only if they refuse a
      // file in the same words.
      Read = E.what();
    }
    Lines.push_back(Found->Path + " (size " + (Size ? std::to_string(*Size) : std::string("unknown")) + "): " + Read);
  });
  return Lines;
}

}  // namespace

// Two comparisons on the same input: the reader's listing against libzip's, entry by entry, then
// two whole stacks, one for each directory reader, by messages and by what their files give. An
// archive that the reader refuses and libzip accepts is not a violation in the first comparison;
// the second still sees such a difference.
TOutcome RunDirectory(TInput Input) {
  TOutcome Outcome;
  TArchiveBytes Bytes(Input);
  const TZipListing Own = ListZipDirectory(Bytes);
  if (Own.Refused.empty()) {
    if (CheckIsOn("directory read by libzip alike")) {
      const auto Libzip = LibzipEntries(Input);
      if (!Libzip) {
        Outcome.Violations.push_back("the reader reads a directory that libzip refuses");
      } else if (Libzip->size() != Own.Entries.size()) {
        Outcome.Violations.push_back("the reader reads " + std::to_string(Own.Entries.size()) + " entries, libzip " +
                                     std::to_string(Libzip->size()));
      } else {
        for (std::size_t I = 0; I < Own.Entries.size(); ++I) {
          TZipEntryFacts Mine = Own.Entries[I];
          Mine.Flags = Mine.Encrypted();
          if (Described(Mine) != Described((*Libzip)[I]))
            Outcome.Violations.push_back("entry " + std::to_string(I + 1) + ": the reader reads " + Described(Mine) +
                                         ", libzip " + Described((*Libzip)[I]));
        }
      }
    }
  } else if (Own.Refused.find('\n') != std::string::npos || !Own.Entries.empty()) {
    // A refusal has to be a single line and come with an empty list, so that no caller can take
    // half a directory for a whole one.
    Outcome.Violations.push_back("a refusal of more than one line, or with entries: " + Own.Refused);
  }
  // Index 0 is the program's own directory reader, index 1 is libzip.
  std::vector<std::string> Lines[2];
  std::vector<std::string> Messages[2];
  for (int Way = 0; Way < 2; ++Way) {
    TDataFiles Files;
    // Set before AddArchive, so that what the stack says while opening is collected too.
    Files.OnMessage = [&](const std::string& Line) { Messages[Way].push_back(Line); };
    if (Files.AddArchive("fuzz.pk3", std::vector<std::uint8_t>(Input.begin(), Input.end()),
                         Way == 0 ? TDirectoryReader::Own : TDirectoryReader::Libzip))
      Lines[Way] = ReadEverything(Files);
    else
      Lines[Way] = {"(refused)"};
  }
  if (CheckIsOn("directory read by the stack alike")) {
    if (Messages[0] != Messages[1])
      Outcome.Violations.push_back("the two stacks say different things: " + (Messages[0].empty() ? "" : Messages[0][0]) +
                                   " / " + (Messages[1].empty() ? "" : Messages[1][0]));
    // Runs to the end of the longer list; "(none)" stands in for the lines that the shorter one
    // lacks.
    for (std::size_t I = 0; I < std::max(Lines[0].size(), Lines[1].size()); ++I) {
      const std::string A = I < Lines[0].size() ? Lines[0][I] : "(none)", B = I < Lines[1].size() ? Lines[1][I] : "(none)";
      if (A != B) {
        Outcome.Violations.push_back("read directly: " + A + "; by libzip: " + B);
        // Only the first difference is told: one file more on one side shifts every line after it.
        break;
      }
    }
  }
  return Outcome;
}

TOutcome RunArchive(TInput Input) {
  TOutcome Outcome;
  TDataFiles Files;
  Files.OnMessage = [](const std::string&) {};  // a damaged archive is a correct outcome
  if (!Files.AddArchive("fuzz.pk3", std::vector<std::uint8_t>(Input.begin(), Input.end()))) return Outcome;
  EachListedFile(Files, [&](const std::string& Path, const std::optional<TDataFile>& Found) {
    if (!Found) {
      Outcome.Violations.push_back("the listed file " + Path + " is not found");
      return;
    }
    // Reading and unpacking are guarded apart, so that an error raised by the first does not skip
    // the second.
    Guard(Outcome, [&] {
      if (Files.Read(*Found).size() > MaxEntrySize)
        Outcome.Violations.push_back("the entry " + Path + " read more than the entry bound");
      ++Outcome.Pictures;
    });
    // As a worker reads it: fetched here, unpacked there; what it gives
    // is what Read gives, or nothing.
    Guard(Outcome, [&] {
      const std::optional<TFetchedEntry> Fetched = Files.Fetch(*Found);
      // Nothing from Fetch or from UnpackEntry is allowed and ends the step; only bytes that were
      // really unpacked are held against Read.
      if (!Fetched) return;
      const std::optional<std::vector<std::uint8_t>> Unpacked = UnpackEntry(*Fetched);
      if (!Unpacked) return;
      std::vector<std::uint8_t> Read;
      // Caught here and not left to Guard, which would record the refusal as a correct outcome.
      // After a successful unpacking it is a disagreement between the two ways.
      try {
        Read = Files.Read(*Found);
      } catch (const ELoadError&) {  // refused
        Outcome.Violations.push_back("the entry " + Path + " unpacked for a worker, refused by Read");
        return;
      }
      if (*Unpacked != Read) Outcome.Violations.push_back("the entry " + Path + " unpacked for a worker differs from Read");
    });
    // Called outside Guard, as is ListPlayers below: an exception from either leaves the target
    // and counts as a finding.
    FindImage(Files, Path);
  });
  ListPlayers(Files);
  return Outcome;
}

}  // namespace fuzz
