#pragma once

// The reader library: ReadBarcodes over pixels held in memory.
#include "quintrel/Barcode.h"
#include "quintrel/Error.h"
#include "quintrel/ImageView.h"
#include "quintrel/Limits.h"
#include "quintrel/MemoryBudget.h"
#include "quintrel/ReadBarcodes.h"
#include "quintrel/ReaderOptions.h"
#include "quintrel/Version.h"
