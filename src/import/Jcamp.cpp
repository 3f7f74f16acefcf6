// JCAMP-DX FIDs.
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETDX(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
