// A picture file being drawn through the one drawing interface: PNG or BMP (raster), SVG or PDF
// (vector, text kept as text). The desktop makes them (Desktop::NewPicture); whoever draws knows
// only this.
#pragma once

#include <string>

#include "display/Canvas.h"

namespace sorvel {

// A picture being drawn; Finish gives the bytes of its file.
class PictureFile {
 public:
  virtual ~PictureFile() = default;
  virtual Canvas& canvas() = 0;
  // Ends the drawing; false when the picture could not be encoded.
  virtual bool Finish(std::string& bytes) = 0;
};

// "png", "bmp", "svg" or "pdf" by the file's extension (any case); "" for any other extension.
std::string PictureKind(const std::string& path);

}  // namespace sorvel
