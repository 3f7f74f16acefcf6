// Picture files on Qt: PNG and BMP from the screen's raster, SVG and PDF as vector drawings.
#pragma once

#include <memory>
#include <string>

#include "display/PictureFile.h"

namespace sorvel::ui {

// A picture of w x h pixels of kind "png", "bmp", "svg" or "pdf"; null for any other kind.
std::unique_ptr<PictureFile> MakePicture(const std::string& kind, int w, int h);

}  // namespace sorvel::ui
