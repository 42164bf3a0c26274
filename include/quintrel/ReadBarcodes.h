#pragma once

#include "quintrel/Barcode.h"
#include "quintrel/ImageView.h"
#include "quintrel/ReaderOptions.h"

#include <vector>

namespace quintrel {

// Reads the codes of a picture, in the order found. With default options on a 1-bit
// view the results are the window's read of the same picture: the same texts, areas,
// checks, bands and order. A grey or colour view is made 1-bit first by
// Options.Binarize, except for the robust read, which reads its grey levels.
//
// Throws quintrel::Error, before any pixel is read, for options out of their ranges
// or a picture past the read's limits; std::bad_alloc when memory runs out. Reads of
// different pictures may run at once on different threads.
std::vector<Barcode> ReadBarcodes(const ImageView& Image, const ReaderOptions& Options = {});

} // namespace quintrel
