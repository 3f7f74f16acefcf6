/*
 * Builds the Note dialog on the App's desktop and keeps the App.
 */
#include "analysis/MemoPad.h"

#include "app/App.h"

namespace sorvel {

TNote::TNote(App& app) : DialogBase(app.D), A(app) { (void)A; }

}  // namespace sorvel
