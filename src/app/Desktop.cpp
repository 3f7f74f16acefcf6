#include "app/Desktop.h"

#include "app/Common.h"
#include "display/Canvas.h"
#include "output/PictureFile.h"

namespace sorvel {

std::unique_ptr<PictureFile> Desktop::NewPicture(const std::string&, int, int) { return nullptr; }

std::unique_ptr<Canvas> Desktop::NewSurface(int, int) { return nullptr; }

bool Desktop::SavePicture(const std::string& path, int width, int height, const std::function<void(Canvas&)>& draw,
                          std::string& error) {
  const std::string kind = PictureKind(path);
  if (kind.empty() || kind == "bmp") {
    error = "the file name must end in .png, .svg or .pdf";
    return false;
  }
  auto pic = NewPicture(kind, width, height);
  if (!pic) {
    error = "pictures cannot be written here";
    return false;
  }
  draw(pic->canvas());
  std::string bytes, why;
  if (!pic->Finish(bytes) || !WriteFileAtomically(path, bytes, &why)) {
    error = "the picture cannot be written there";
    return false;
  }
  return true;
}

}  // namespace sorvel
