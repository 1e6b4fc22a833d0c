/*
 * Takes a picture of the window in two steps: TakeAskedScreenshot reads the pixels while the
 * context is current, and WriteAskedScreenshot later puts them into a PNG file under a free name.
 * Empty Pixels between the two mean there is nothing to write.
 */
#include "WindowScreenshot.h"

#include "OpenGL12.h"
#include "Screenshot.h"
#include "Utf8.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

std::vector<std::uint8_t> ReadPicture(int Width, int Height) {
  std::vector<std::uint8_t> Pixels(std::size_t(Width) * std::size_t(Height) * 4);
  // The buffer has no room for row padding: at an alignment of 8, rows of 3 pixels would take 16
  // bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  for (std::size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = 255;
  return Pixels;
}

std::string FreeScreenshotName(const std::string& Folder) {
  // symlink_status sees a link itself, so even a dangling one counts as taken; the largest number
  // ends the search before Number wraps to 0.
  for (unsigned Number = 1;; ++Number) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "kelvarin-%04u.png", Number);
    std::error_code Error;
    const std::filesystem::path Path = Folder.empty() ? Utf8Path(Name) : Utf8Path(Folder) / Utf8Path(Name);
    // A name whose place cannot even be asked about is taken as free: the
    // writer then says what is wrong with it.
    if (!std::filesystem::exists(std::filesystem::symlink_status(Path, Error)) || Number == 0xFFFFFFFFu) return Name;
  }
}

TAskedScreenshot TakeAskedScreenshot(TScene& Scene, int Width, int Height) {
  if (!Scene.Viewer.ScreenshotWanted) return {};
  // The request is cleared before the size is checked, so a window without area drops it instead
  // of keeping it for later.
  Scene.Viewer.ScreenshotWanted = false;
  if (Width <= 0 || Height <= 0) return {};
  return TAskedScreenshot{Width, Height, ReadPicture(Width, Height)};
}

void WriteAskedScreenshot(const TScene& Scene, const TAskedScreenshot& Shot) {
  if (Shot.Pixels.empty()) return;
  const std::string& Folder = Scene.ViewerOptions.ScreenshotFolder;
  const std::string Name = FreeScreenshotName(Folder);
  const std::string File = Folder.empty() ? Name : Utf8Name(Utf8Path(Folder) / Utf8Path(Name));
  try {
    WritePNG(File, Shot.Width, Shot.Height, Shot.Pixels);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kelvarin: cannot write \"%s\": %s\n", File.c_str(), E.what());
    return;
  }
  std::printf("screenshot: %s\n", Name.c_str());
  std::fflush(stdout);
}
