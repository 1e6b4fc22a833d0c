// The data-file stack's tests' shared helpers (DataFilesSupport.h).
#include "DataFilesSupport.h"

#include "SampleWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datafilestest {

// Builds archives on disk from plain name and text pairs and turns bytes back into text, so that
// tests can compare strings. WriteArchive encodes in memory, writes the file and returns those
// same bytes; ReadText looks a path up first, then reads it.
TBytes WriteArchive(const std::string& FileName, const std::vector<TMember>& Members) {
  std::vector<sample::TZipEntry> Entries;
  for (const TMember& M : Members) Entries.push_back({M.Name, TBytes(M.Data.begin(), M.Data.end()), M.Stored ? 0 : 8});
  const TBytes Bytes = sample::EncodeZip(Entries);
  sample::WriteFile(FileName, Bytes);
  return Bytes;
}

std::string Text(const std::vector<std::uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

std::string ReadText(const TDataFiles& Files, const std::string& Path) {
  const auto Found = Files.Find(Path);
  return Found ? Text(Files.Read(*Found)) : "(none)";
}

}  // namespace datafilestest
