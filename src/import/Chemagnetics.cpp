// Chemagnetics CMX: text parameters (.cmp) and big-endian data (.cmd).
#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

void FidData::GETCMP() { File_error = true; Message("Not implemented yet"); }
void FidData::GETCMD(std::uint16_t nnn) { (void)nnn; File_error = true; Message("Not implemented yet"); }

}  // namespace sorvel
