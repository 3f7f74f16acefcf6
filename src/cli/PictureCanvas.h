// Pictures of the command-line tool. They are drawn by a module loaded at the first picture, so
// that commands writing none start without Qt and its libraries.
#pragma once

#include <functional>
#include <string>

namespace sorvel {
class Canvas;
}

namespace sorvel::cli {

// Writes a picture file drawn by `draw` on a w × h canvas: PNG, SVG or PDF by the extension of
// `out`, under a temporary name renamed at the end, so a failure leaves no half-written file.
bool WritePicture(const std::string& out, int w, int h, const std::string& title,
                  const std::function<void(Canvas&)>& draw, std::string& error);

// The same for a picture of kind "png", "svg" or "pdf" written to `path`, with the resolution
// `dpi` given to the drawing (dash lengths and line widths follow it).
bool WritePicture(const std::string& kind, int w, int h, double dpi, const std::function<void(Canvas&)>& draw,
                  const std::string& path, std::string& error);

// Loads the picture module and makes what it draws with on this thread, which must be the
// program's first: needed before pictures are drawn on other threads. False with the reason.
bool PreparePictures(std::string& error);

// The running executable's path, links resolved.
std::string ExecutablePath();

}  // namespace sorvel::cli
