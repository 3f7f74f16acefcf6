#include "dialogs/Desktop.h"

#include "basics/Files.h"
#include "display/Canvas.h"
#include "display/PictureFile.h"

namespace sorvel {

PictureFault MakePictureFile(Desktop& D, const std::string& kind, int w, int h,
                             const std::function<void(Canvas&)>& draw, const std::string& path, std::string& why) {
  auto pic = D.NewPicture(kind, w, h);
  if (!pic) return PictureFault::Unsupported;
  draw(pic->canvas());
  std::string bytes;
  if (!pic->Finish(bytes)) return PictureFault::Encoding;
  if (!WriteFileAtomically(path, bytes, &why)) return PictureFault::Writing;
  return PictureFault::None;
}

std::unique_ptr<PictureFile> Desktop::NewPicture(const std::string&, int, int) { return nullptr; }

std::unique_ptr<Canvas> Desktop::NewSurface(int, int) { return nullptr; }

bool Desktop::SavePicture(const std::string& path, int width, int height, const std::function<void(Canvas&)>& draw,
                          std::string& error) {
  const std::string kind = PictureKind(path);
  if (kind.empty() || kind == "bmp") {
    error = "the file name must end in .png, .svg or .pdf";
    return false;
  }
  std::string why;
  switch (MakePictureFile(*this, kind, width, height, draw, path, why)) {
    case PictureFault::None: return true;
    case PictureFault::Unsupported: error = "pictures cannot be written here"; break;
    default: error = "the picture cannot be written there"; break;
  }
  return false;
}

}  // namespace sorvel
