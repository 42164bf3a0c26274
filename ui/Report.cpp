/*
 * Qt-side wrappers over the batch report text. Each passes the locale's decimal separator as a
 * UTF-8 string and turns the UTF-8 lines it gets back into QStrings.
 */
#include "Report.h"

#include "batch/ReportText.h"

namespace quintrel {
namespace {

QStringList FromUtf8Lines(const std::vector<std::string>& Lines)
{
    QStringList converted;
    for (const std::string& line : Lines) converted << QString::fromStdString(line);
    return converted;
}

} // namespace

QString ElapsedSecondsText(std::uint32_t ElapsedMs, const QLocale& Locale)
{
    return QString::fromStdString(ElapsedSecondsText(ElapsedMs, Locale.decimalPoint().toStdString()));
}

QStringList ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs, const QLocale& Locale)
{
    return FromUtf8Lines(ReportLines(Codes, ElapsedMs, Locale.decimalPoint().toStdString()));
}

QStringList NoCodeFoundLines() { return FromUtf8Lines(NoCodeFoundAdvice()); }

QString NoCodeFoundText()
{
    QString text;
    // Every line, the last one included, is followed by line feed then carriage return, so the
    // text ends with that pair.
    for (const QString& line : NoCodeFoundLines()) text += line + QStringLiteral("\n\r");
    return text;
}

} // namespace quintrel
