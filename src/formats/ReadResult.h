// What a reader from bytes made of a file. Every reader of this layer (the
// pictures BMP, TGA, JPEG and PNG, MD3 models, skin lines, animation.cfg,
// shader scripts) gives one and raises nothing: it may use exceptions
// inside, but whatever fails there, memory running out included, is its
// result. The loaders, which find the files and read them through the
// readers, raise the load error (ELoadError) for a broken file.
#pragma once

#include "RunTime.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

struct TReadResult {
  enum class TOutcome {
    // Taken whole.
    Read,
    // Not taken, or not all of it, in a way that fails nothing: a picture
    // of a kind the readers do not take or whose pixels are damaged (its
    // surfaces stay untextured), a model of another format, a skin line
    // naming no image, a script cut short (the shaders before the cut
    // stay). The load report says why.
    Rejected,
    // Broken in a way that fails the loading: a BMP or TGA that ends inside
    // its fixed header, a model cut off, a field of animation.cfg that is no
    // integer, memory running out. Reason is the run time's message.
    Broken,
  };
  TOutcome Outcome = TOutcome::Read;
  // Why, when not read: a few words for the load report (rejected), the run
  // time's message (broken).
  std::string Reason;
  // In a text file, the 1-based line a broken file failed at; else 0.
  std::int32_t Line = 0;

  static TReadResult Read() { return {}; }
  static TReadResult Rejected(std::string Why) { return {TOutcome::Rejected, std::move(Why), 0}; }
  static TReadResult Broken(std::string Why, std::int32_t Line = 0) { return {TOutcome::Broken, std::move(Why), Line}; }

  // True when the file was taken whole.
  explicit operator bool() const { return Outcome == TOutcome::Read; }
  bool IsRejected() const { return Outcome == TOutcome::Rejected; }
  bool IsBroken() const { return Outcome == TOutcome::Broken; }
};

// Runs a reader's work, which may raise as the run time does: what it
// raises becomes a broken result with its message (running out of memory
// with the run time's "Zu wenig Arbeitsspeicher"). Nothing leaves it.
template <class TWork>
TReadResult GuardRead(TWork&& Work) noexcept {
  TReadResult Result;
  Result.Outcome = TReadResult::TOutcome::Broken;
  try {
    try {
      return Work();
    } catch (const std::bad_alloc&) {
      Result.Reason = EOutOfMemory().Message();
    } catch (const std::exception& E) {
      Result.Reason = E.what();
    } catch (...) {
      Result.Reason = "unknown failure";
    }
  } catch (...) {
    // The reason itself found no memory: broken all the same.
  }
  return Result;
}
