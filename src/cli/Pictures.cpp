#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "PictureCanvas.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"

namespace sorvel::cli {

namespace {

using Entry = bool (*)(const std::string* kind, int w, int h, const double* dpi, const std::string* title,
                       const std::function<void(Canvas&)>* draw, const std::string* path, std::string* error);

// The picture module: beside the executable in a build tree, in the library folder when installed.
struct Loaded {
  Entry write = nullptr;
  bool (*prepare)() = nullptr;
  std::string why;
  Loaded() {
    const std::string dir = ExtractFileDir(ExecutablePath());
    for (const std::string& at : {dir + "/libsorvel-pictures.so", dir + "/" SORVEL_PICTURES_DIR "/libsorvel-pictures.so"}) {
      void* h = ::dlopen(at.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!h) {
        if (why.empty()) why = ::dlerror();
        continue;
      }
      write = reinterpret_cast<Entry>(::dlsym(h, "sorvel_write_picture"));
      prepare = reinterpret_cast<bool (*)()>(::dlsym(h, "sorvel_prepare_pictures"));
      if (write && prepare) return;
      why = ::dlerror();
      write = nullptr;
    }
  }
};

// Loaded once, whichever thread asks first.
const Loaded& Module(std::string& error) {
  static const Loaded loaded;
  if (!loaded.write) error = "pictures cannot be drawn: " + loaded.why;
  return loaded;
}

bool Write(const std::string& kind, int w, int h, const double* dpi, const std::string& title,
           const std::function<void(Canvas&)>& draw, const std::string& path, std::string& error) {
  const Entry e = Module(error).write;
  return e && e(&kind, w, h, dpi, &title, &draw, &path, &error);
}

}  // namespace

bool PreparePictures(std::string& error) {
  const Loaded& m = Module(error);
  return m.write && m.prepare();
}

std::string ExecutablePath() {
  std::string p(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", p.data(), p.size());
  return n > 0 ? p.substr(0, static_cast<std::size_t>(n)) : std::string();
}

bool WritePicture(const std::string& out, int w, int h, const std::string& title,
                  const std::function<void(Canvas&)>& draw, std::string& error) {
  const std::string ext = ToLower(ExtractFileExt(out));
  return Write(ext.empty() ? ext : ext.substr(1), w, h, nullptr, title, draw, out, error);
}

bool WritePicture(const std::string& kind, int w, int h, double dpi, const std::function<void(Canvas&)>& draw,
                  const std::string& path, std::string& error) {
  return Write(kind, w, h, &dpi, "Sorvel", draw, path, error);
}

}  // namespace sorvel::cli
