/*
 * Defines Convert's constructor, which keeps a reference to the App, and conditioning, window and
 * replay methods whose bodies are empty and change no state.
 */
#include "processing/convert.h"

#include "app/App.h"

namespace sorvel {

Convert::Convert(App& app) : A(app) {}

void Convert::Cut_Point(std::int32_t) {}
void Convert::Dc_offset() {}
void Convert::Zero_Fill() {}
void Convert::Cut_End() {}
void Convert::Exp_Window() {}
void Convert::Gauss_Window() {}
void Convert::User_Window() {}
void Convert::Apply_Window(int) {}
void Convert::Replay(int, bool) {}
void Convert::ResetApplied() {}

}  // namespace sorvel
