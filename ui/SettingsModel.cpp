#include "SettingsModel.h"

#include <algorithm>

namespace quintrel {

QStringList SymbologyNames()
{
    return {QStringLiteral("Interleaved 2 of 5"), QStringLiteral("Code 39"), QStringLiteral("PharmaCode")};
}

std::int32_t SpinValueFromText(const QString& Text, const SpinRange& Range)
{
    bool isNumber = false;
    const int value = Text.toInt(&isNumber, 10);
    return isNumber ? value : Range.Minimum;
}

std::int32_t NearestInRange(std::int64_t Value, const SpinRange& Range)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, Range.Minimum, Range.Maximum));
}

} // namespace quintrel
