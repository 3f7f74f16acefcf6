// Pictures of the plot as files: PNG (the default) or BMP copy the screen picture pixel for pixel;
// SVG and PDF draw the view afresh as vectors, with text kept as text. The desktop encodes
// (Desktop::NewPicture); the file is written atomically.
#pragma once

#include <string>

#include "display/Canvas.h"

namespace sorvel {

class App;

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

// Draws what the main window shows (the trace with its axis and baseline) on `C`, which has
// the size of the main surface.
void DrawViewOn(App& A, Canvas& C);

// Writes the main plot to `path` as a picture of kind `kind`. False with `error` set when the
// desktop cannot make such pictures or the file cannot be written; an existing file then stays.
bool SavePlotPicture(App& A, const std::string& path, const std::string& kind, std::string& error);

}  // namespace sorvel
