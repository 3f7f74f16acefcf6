#include "FuzzApp.h"

#include <cmath>
#include <cstdint>

#include "FuzzBundle.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/StyleDialog.h"

namespace sorvel::fuzz {

ModalResult FuzzDesktop::ShowModal(DialogBase& dlg) {
  if (dlg.Kind() == "FT_Conditions") {
    static_cast<FTConditionsDialog&>(dlg).OKBtnClick();
    return ModalResult::OK;
  }
  return ModalResult::Cancel;
}

FuzzApp::FuzzApp(const std::string& exePath) {
  app = std::make_unique<App>(D, exePath);
  app->S.Bitmap = &canvas;
  app->mainWindow->FormCreate();
  if (app->mainWindow->Closed) return;
  // The surface laid out as the window lays out its client area.
  MainWindowLogic& F = *app->mainWindow;
  F.ClientWidth = canvas.width() + 3;
  F.ClientHeight = canvas.height() + 28;
  app->styleDialog->Reset_Image();
}

FuzzApp::~FuzzApp() {
  if (app) app->S.Bitmap = nullptr;
}

void CheckTrace(const App& app, const char* after) {
  const Session& S = app.S;
  const std::string where = std::string(" after ") + after;
  // A transformed trace may be zero-filled beyond the points acquired; an FID may not.
  if (S.points < 1 || S.points > MaxPoints || (S.status == status_type::FID && S.o_points < S.points))
    Finding("a trace of " + std::to_string(S.points) + " points" + where);
  if (S.todat < 1) Finding("a series of " + std::to_string(S.todat) + " FIDs" + where);
  if (!std::isfinite(S.fr) || S.fr <= 0) Finding("a spectral width of " + std::to_string(S.fr) + " Hz" + where);
  if (!std::isfinite(S.obsrf) || S.obsrf <= 0)
    Finding("an observe frequency of " + std::to_string(S.obsrf) + " MHz" + where);
  for (std::int32_t i = 1; i <= S.points; ++i)
    if (!std::isfinite(S.sigr[i]) || !std::isfinite(S.sigi[i]))
      Finding("a value that is not a number at point " + std::to_string(i) + where);
}

void OpenTransformAndStep(FuzzApp& f, const std::string& path) {
  App& A = *f.app;
  if (A.mainWindow->Closed) Finding("the program did not start");
  // A scratch session with small buffers: the open keeps a copy of the session to fall back on,
  // which would otherwise cost most of the run. Readers grow them as a trace needs (a missing
  // Reserve shows at once).
  constexpr std::size_t Small = 1024 + 1;
  auto shrink = [](auto& v) {
    if (v.size() > Small) {
      v.resize(Small);
      v.shrink_to_fit();
    }
  };
  Session& S = A.S;
  if (S.Capacity() + std::size_t{1} > Small) {
    shrink(S.sigr), shrink(S.sigi), shrink(S.yr), shrink(S.yp), shrink(S.ssigr), shrink(S.ssigi);
    // The trace that needed them is gone with them: nothing is on screen.
    S.status = status_type::none;
    S.points = S.o_points = 0;
    S.todat = S.datano = 1;
  }
  A.mainWindow->Droped_File(path);
  if (A.reader->File_error || A.S.status != status_type::FID) return;
  CheckTrace(A, "opening");
  const std::int32_t todat = A.S.todat;
  A.mainWindow->FT1Click();
  if (A.S.status == status_type::SPEC) CheckTrace(A, "the transform");
  // Further members of a series, as the window's stepping reads (and, after the transform,
  // processes) them; one past the end must be refused, never read as another FID.
  for (const std::int64_t n : {std::int64_t{2}, std::int64_t{todat}, std::int64_t{todat} + 1, std::int64_t{65537}}) {
    if (n < 1 || n > INT32_MAX) continue;
    A.mainWindow->GoBack(static_cast<int>(n));
    if (n > todat && A.S.datano == n) Finding("FID " + std::to_string(n) + " of " + std::to_string(todat) + " was read");
    CheckTrace(A, "stepping to a further FID");
  }
}

}  // namespace sorvel::fuzz
