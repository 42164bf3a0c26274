#pragma once

#include "engine/ScanTypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quintrel {

// The elapsed seconds in general decimal form (at most 15 significant digits, no
// trailing zeros, no separator for a whole number) with the locale's decimal
// separator, the digits 0 to 9 and no grouping: 47 ms give 0.047, 2000 ms give 2.
QString ElapsedSecondsText(std::uint32_t ElapsedMs, const QLocale& Locale);

// The lines the results box receives for a read that found codes.
QStringList ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs, const QLocale& Locale);

// The lines of the "No code found" box.
QStringList NoCodeFoundLines();

// The text of the "No code found" box: each line ended by line feed then carriage return.
QString NoCodeFoundText();

} // namespace quintrel
