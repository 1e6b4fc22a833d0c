// Fuzz target of the archive reader: the input is opened as a .pk3 archive
// in memory, every folder of it is listed and every entry found and read,
// and its players are listed. Refusals (a damaged archive, a refused entry)
// are expected outcomes; a crash, a leak or a sanitizer report is a finding.
#include "DataFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TDataFiles Files;
  Files.OnMessage = [](const std::string&) {};
  if (!Files.AddArchive("fuzz.pk3", std::vector<std::uint8_t>(Data, Data + Size))) return 0;
  std::vector<std::string> Folders{""};
  while (!Folders.empty()) {
    const std::string Folder = std::move(Folders.back());
    Folders.pop_back();
    for (const std::string& Entry : Files.List(Folder)) {
      const std::string Path = Folder + Entry;
      if (Entry.back() == '/') {
        Folders.push_back(Path);
        continue;
      }
      const auto Found = Files.Find(Path);
      if (!Found) __builtin_trap();  // a listed file must be found
      try {
        const std::vector<std::uint8_t> Bytes = Files.Read(*Found);
        if (Bytes.size() > MaxEntrySize) __builtin_trap();
      } catch (const Exception&) {
      }
      Files.FindImage(Path);
    }
  }
  Files.ListPlayers();
  return 0;
}
