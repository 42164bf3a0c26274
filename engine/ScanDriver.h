#pragma once

#include "ScanHost.h"
#include "Sweep.h"

namespace quintrel {

// Told of each code the moment the window's read records it, before it joins the list.
class FoundCodeObserver {
public:
    virtual ~FoundCodeObserver() = default;

    virtual void CodeRecorded(const CodeBand& Band, const TRect& Area, const DecodedCode& Code) = 0;
};

// The sweep of the window's read over the rows of a 1-bit picture: the codes go into
// Codes in the order found, a candidate that overlaps a code already found is skipped,
// and the read stops at MaxCodes.
void WindowSweep(const BitRows& Rows, std::uint8_t BarBit, const ScanSettings& Settings, FoundCodeList& Codes,
                 FoundCodeObserver& Observer);

// One whole read: from the first tick count to the report. Any exception ends the read
// and leaves this function.
void ScanRead(ScanHost& Host);

} // namespace quintrel
