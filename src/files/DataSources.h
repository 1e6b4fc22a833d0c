// The sources of the data-file stack, inside the files layer: what each
// source gives (TDataFiles::TSource), and the plain folder's source
// (FolderSource.cpp); the archives' are DataFiles.cpp's.
#pragma once

#include "DataFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDataFiles::TSource {
public:
  explicit TSource(std::string Name) : Name(std::move(Name)) {}
  virtual ~TSource() = default;
  // The path as this source spells it; Path is a data path.
  virtual std::optional<std::string> Find(std::string_view Path) const = 0;
  // The file found by Find under the spelling it gave.
  virtual std::vector<std::uint8_t> Read(const std::string& Path) const = 0;
  // Its size as the source states it, without reading it.
  virtual std::optional<std::uint64_t> Size(const std::string& Path) const = 0;
  // An archive entry's bytes for UnpackEntry; nothing elsewhere.
  virtual std::optional<TFetchedEntry> Fetch(const std::string&) const { return std::nullopt; }
  // The entries of a folder ("" = root, else a data path), sub-folders
  // ending in '/'.
  virtual void List(std::string_view Folder, std::vector<std::string>& Entries) const = 0;
  // The place on disk of a file found by Find, for loose files.
  virtual std::optional<std::string> DiskPath(const std::string&) const { return std::nullopt; }
  // The file on disk that holds it: a loose file itself, or the archive.
  virtual std::optional<std::string> HoldingFile(const std::string& Path) const { return DiskPath(Path); }
  const std::string Name;
};

// A plain folder as a source. Lookups walk the path part by part, each part
// as written first, else the entries equal to it ignoring case in byte
// order; a symbolic link is followed only where it stays inside the folder,
// unless AnyLink. With a Mount (a data path) the folder's files appear
// under it. Name is what TDataFile::Source calls it (empty: the folder as
// given, "." for the working directory).
std::unique_ptr<TDataFiles::TSource> MakeFolderSource(const std::string& Folder, const std::string& Mount, bool AnyLink,
                                                      const std::string& Name = "");
