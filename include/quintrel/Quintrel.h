#pragma once

// The reader library: ReadBarcodes over pixels held in memory.
#include "Barcode.h"
#include "Error.h"
#include "ImageView.h"
#include "Limits.h"
#include "MemoryBudget.h"
#include "ReadBarcodes.h"
#include "ReaderOptions.h"
#include "Version.h"
