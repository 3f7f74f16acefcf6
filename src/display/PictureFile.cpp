/*
 * Picture format from a path's lowercased extension: png, bmp, svg or pdf, otherwise empty.
 */
#include "display/PictureFile.h"

#include "basics/Paths.h"
#include "basics/TextFormat.h"

namespace sorvel {

std::string PictureKind(const std::string& path) {
  const std::string ext = ToLower(ExtractFileExt(path));
  for (const char* k : {"png", "bmp", "svg", "pdf"})
    if (ext == std::string(".") + k) return k;
  return "";
}

}  // namespace sorvel
