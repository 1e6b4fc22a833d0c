/*
 * Reads a data file through one interface, whether it lies loose on disk or in an archive. The
 * constructor makes the choice once, and InMemory_ then sends each call to Disk_ or to Memory_.
 */
#include "DataReader.h"

TDataReader::TDataReader(const TDataFiles& Files, const TDataFile& File) : TDataReader(Files, File, std::nullopt) {}

TDataReader::TDataReader(const TDataFiles& Files, const TDataFile& File,
                         std::optional<std::vector<std::uint8_t>> Ready) {
  if (const auto Disk = Files.DiskPath(File)) {
    Disk_.Open(*Disk);
  } else {
    // Ready spares the read and inflating here; without it, Read raises for a refused entry.
    // Bytes_ is filled before Memory_ is made over it.
    Bytes_ = Ready ? std::move(*Ready) : Files.Read(File);
    Memory_ = TByteReader(Bytes_);
    InMemory_ = true;
  }
}

void TDataReader::BlockRead(void* Buffer, std::size_t Count) {
  if (!InMemory_) return Disk_.BlockRead(Buffer, Count);
  Memory_.BlockRead(Buffer, Count);
}

std::size_t TDataReader::ReadSome(void* Buffer, std::size_t Count) {
  return InMemory_ ? Memory_.ReadSome(Buffer, Count) : Disk_.ReadSome(Buffer, Count);
}

void TDataReader::Seek(std::int64_t Position) {
  if (!InMemory_) return Disk_.Seek(Position);
  Memory_.Seek(Position);
}

std::int64_t TDataReader::Position() { return InMemory_ ? Memory_.Position() : Disk_.Position(); }

std::int64_t TDataReader::Size() { return InMemory_ ? Memory_.Size() : Disk_.Size(); }

void TDataReader::Close() {
  if (!InMemory_) return Disk_.Close();
  Memory_.Close();
  Bytes_ = {};
}
