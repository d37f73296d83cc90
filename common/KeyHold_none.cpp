#include "KeyHold.h"

namespace KeyHold {

void HoldEscape(quintptr, bool) { }

} // namespace KeyHold
