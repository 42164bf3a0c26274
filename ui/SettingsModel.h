#pragma once

#include "quintrel/ReaderOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quintrel {

// The window's numeric settings have the library's ranges and defaults.
using SpinRange = SettingRange;

// The items of the "Type" group; an item's index is its Symbology value.
QStringList SymbologyNames();

// What a numeric field's text stands for: the text as a decimal integer, or the
// field's minimum when it is not one. A number beyond 32 bits saturates to the
// 32-bit bound on its side. The range is not applied here: a value typed outside
// it stands until the field is left.
std::int32_t SpinValueFromText(const QString& Text, const SpinRange& Range);

// The nearer bound for a value outside the range, else the value itself.
std::int32_t NearestInRange(std::int64_t Value, const SpinRange& Range);

// Whether "Read !" may be pressed. Only a one-bit picture can be read, and a read
// that finds a code marks the picture, so it is never read again until the next load.
class ReadAvailability {
public:
    void PictureLoaded(bool Monochrome) { enabled_ = Monochrome; }
    void CodeFound() { enabled_ = false; }
    bool Enabled() const { return enabled_; }

private:
    bool enabled_ = false;
};

} // namespace quintrel
