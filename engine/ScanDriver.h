#pragma once

#include "ScanHost.h"

namespace quintrel {

// One whole read: from the first tick count to the report. Any exception other
// than a candidate's BarCodeException ends the read and leaves this function.
void ScanRead(ScanHost& Host);

} // namespace quintrel
