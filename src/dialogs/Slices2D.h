// The main window's side of a 2D set: t1 interferograms between the two transforms, F1 and F2
// traces of the 2D spectrum afterwards (the series panel steps through them), and opening a
// saved 2D spectrum.
#pragma once

#include <cstdint>
#include <string>

namespace sorvel {

class App;

// Shows the t1 interferogram at F2 point n as an FID.
void ShowT1Slice(App& A, std::int32_t n);
// Shows slice n on the main screen: a t1 interferogram before the t1 transform, afterwards the
// F1 trace at F2 column n (an F1 trace on screen) or the F2 trace at F1 row n, the 2D window's
// cursor bar following. The series panel (">", "<", the index box) comes here through
// MainWindowLogic::GoBack once the t2 pass is done.
void GoBack2D(App& A, std::int32_t n);
// The F1 trace through the largest point of the 2D spectrum.
void ShowMaxF1Trace(App& A);
// A double click on a side trace of the 2D window: that trace on the main screen.
void ShowTraceInMainWindow(App& A, bool f1, std::int32_t n);
// Opens a saved 2D spectrum (".2dp" with its ".2dd") in the 2D window; on failure the message
// is shown and the session stays as it was.
bool Open_Saved_2D(App& A, const std::string& path);
// A new reference of the trace on the main screen goes into its dimension's record (F1 while an
// F1 trace is shown, else F2), into the other one too when both share one reference, and onto
// the 2D window's axes.
void Store2DReference(App& A);

}  // namespace sorvel
