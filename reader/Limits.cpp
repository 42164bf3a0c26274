/*
 * Rejects a picture before reading when its width or height is below 1 or above MaxReadColumns or
 * MaxReadRows, naming the bad value in the Error it throws.
 */
#include "quintrel/Limits.h"

#include "quintrel/Error.h"

#include <string>

namespace quintrel {

void RequireReadableSize(std::int64_t Width, std::int64_t Height)
{
    if (Width < 1 || Height < 1)
        throw Error("the picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " pixels; it has nothing to read");
    if (Width > MaxReadColumns)
        throw Error("the picture is " + std::to_string(Width) + " columns wide; at most " +
                    std::to_string(MaxReadColumns) + " can be read");
    if (Height > MaxReadRows)
        throw Error("the picture is " + std::to_string(Height) + " rows high; at most " + std::to_string(MaxReadRows) +
                    " can be read");
}

} // namespace quintrel
