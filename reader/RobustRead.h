#pragma once

#include "quintrel/Barcode.h"
#include "quintrel/ImageView.h"
#include "quintrel/ReaderOptions.h"

#include <vector>

namespace quintrel {

// The read for degraded scans, with clean results: bands closer together than the
// window's find the guards of codes; each guard's bars are followed up and down to learn
// their tilt and height, and the code is read along its own axis from lines averaged
// over most of its height, each character against widths of its own code's bars and
// spaces. A grey or colour picture is read in its grey levels throughout, edges placed
// between pixels, with no 1-bit copy: Binarize does not apply.
std::vector<Barcode> RobustRead(const ImageView& Picture, const ReaderOptions& Options);

} // namespace quintrel
