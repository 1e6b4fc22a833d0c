// The zip writer: archives (.pk3) made by libzip in memory.
#include "SampleWriters.h"

#include <memory>
#include <stdexcept>
#include <zip.h>

namespace sample {

// Builds the archive in a growing libzip buffer and returns a copy of its bytes. Entries are only
// registered in the loop; zip_close compresses and writes them, so the buffer is read back after
// it. Every failure throws std::runtime_error, and while the archive is open it goes through
// Abandon, which discards the archive first.
TBytes EncodeZip(const std::vector<TZipEntry>& Entries) {
  auto Fail = [](const std::string& What, const std::string& Reason) {
    throw std::runtime_error("zip writer: " + What + " (" + Reason + ")");
  };
  // Copies the text before zip_error_fini, which frees the string it comes from.
  auto Reason = [](zip_error_t& Error) {
    std::string Text = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Text;
  };
  zip_error_t Error;
  zip_error_init(&Error);
  // The buffer source holds the archive once it is closed; kept past
  // zip_close so that its bytes can be read back.
  std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> Buffer(zip_source_buffer_create(nullptr, 0, 0, &Error),
                                                                zip_source_free);
  if (!Buffer) Fail("no buffer", Reason(Error));
  // Makes two references: Zip gives one up on close or discard, Buffer frees the other.
  zip_source_keep(Buffer.get());
  zip_t* Zip = zip_open_from_source(Buffer.get(), ZIP_TRUNCATE, &Error);
  if (!Zip) {
    zip_source_free(Buffer.get());  // the reference zip_open_from_source did not take
    Fail("cannot open", Reason(Error));
  }
  zip_error_fini(&Error);
  // The message belongs to Zip, so it is copied before the discard.
  auto Abandon = [&](const std::string& What) {
    const std::string Why = zip_strerror(Zip);
    zip_discard(Zip);
    Fail(What, Why);
  };
  for (const TZipEntry& M : Entries) {
    // The last argument 0 leaves the bytes with the caller: Entries must stay unchanged until
    // zip_close has read them.
    zip_source_t* Data = zip_source_buffer(Zip, M.Bytes.data(), M.Bytes.size(), 0);
    if (!Data) Abandon("cannot add " + M.Name);
    const zip_int64_t Index = zip_file_add(Zip, M.Name.c_str(), Data, ZIP_FL_ENC_RAW);
    if (Index < 0) {
      // A successful add hands Data to the archive; only a failed one leaves it to be freed here.
      zip_source_free(Data);
      Abandon("cannot add " + M.Name);
    }
    if (zip_set_file_compression(Zip, static_cast<zip_uint64_t>(Index), M.Method, 0) != 0)
      Abandon("cannot set the method of " + M.Name);
    if (!M.Password.empty() &&
        zip_file_set_encryption(Zip, static_cast<zip_uint64_t>(Index), ZIP_EM_TRAD_PKWARE, M.Password.c_str()) != 0)
      Abandon("cannot encrypt " + M.Name);
  }
  if (zip_close(Zip) != 0) Abandon("cannot close");
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  if (zip_source_stat(Buffer.get(), &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE) || zip_source_open(Buffer.get()) != 0)
    Fail("cannot read the archive back", zip_error_strerror(zip_source_error(Buffer.get())));
  TBytes Bytes(static_cast<std::size_t>(Stat.size));
  const zip_int64_t Got = Bytes.empty() ? 0 : zip_source_read(Buffer.get(), Bytes.data(), Bytes.size());
  zip_source_close(Buffer.get());
  if (Got < 0 || static_cast<std::size_t>(Got) != Bytes.size()) Fail("cannot read the archive back", "short read");
  return Bytes;
}

}  // namespace sample
