#pragma once

#include "../engine/ScanTypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quintrel {

// The elapsed seconds in general decimal form with the locale's decimal separator.
QString ElapsedSecondsText(std::uint32_t ElapsedMs, const QLocale& Locale);

// The lines the results box receives for a read that found codes.
QStringList ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs, const QLocale& Locale);

// The text of the "No code found" box, each line ended by line feed and carriage return.
QString NoCodeFoundText();

} // namespace quintrel
