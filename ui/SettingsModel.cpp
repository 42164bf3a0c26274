/*
 * Turns a numeric field's text into a 32-bit value, which the caller may then bring into a range.
 * Text that fits 32 bits reads as is, a longer decimal saturates by its sign, and anything else
 * reads as the minimum.
 */
#include "SettingsModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace quintrel {

QStringList SymbologyNames()
{
    return {QStringLiteral("Interleaved 2 of 5"), QStringLiteral("Code 39"), QStringLiteral("PharmaCode")};
}

std::int32_t SpinValueFromText(const QString& Text, const SpinRange& Range)
{
    bool isNumber = false;
    const int value = Text.toInt(&isNumber, 10);
    if (isNumber) return value;
    // A number too long for 32 bits is still a number, on one side of the range.
    static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)[0-9]+\\s*$"));
    const QRegularExpressionMatch match = decimal.match(Text);
    if (!match.hasMatch()) return Range.Minimum;
    return match.captured(1) == u"-" ? std::numeric_limits<std::int32_t>::min()
                                     : std::numeric_limits<std::int32_t>::max();
}

std::int32_t NearestInRange(std::int64_t Value, const SpinRange& Range)
{
    // Value is 64-bit, so a sum such as text value plus steps cannot overflow before the clamp:
    // with range 1..100, 250 gives 100.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, Range.Minimum, Range.Maximum));
}

} // namespace quintrel
