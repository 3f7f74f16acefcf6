#include "app/Desktop.h"

#include "display/Canvas.h"
#include "output/PictureFile.h"

namespace sorvel {

std::unique_ptr<PictureFile> Desktop::NewPicture(const std::string&, int, int) { return nullptr; }

std::unique_ptr<Canvas> Desktop::NewSurface(int, int) { return nullptr; }

}  // namespace sorvel
