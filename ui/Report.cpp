#include "Report.h"

namespace quintrel {
namespace {

QString AreaText(const TRect& Area)
{
    return QStringLiteral("%1,%2,%3,%4").arg(Area.Left).arg(Area.Top).arg(Area.Right).arg(Area.Bottom);
}

void AppendCodeLines(QStringList& Lines, const FoundCode& Code, std::int32_t Number)
{
    Lines << QStringLiteral("*** Code N. %1 ***").arg(Number)
          << QStringLiteral("Data: ") + QString::fromLatin1(Code.Data.data(), static_cast<qsizetype>(Code.Data.size()))
          << QStringLiteral("Area: ") + AreaText(Code.Area)
          << (Code.CheckValid ? QStringLiteral("Check: Valid") : QStringLiteral("Check: Not found or invalid"))
          << QString();
}

} // namespace

QString ElapsedSecondsText(std::uint32_t ElapsedMs, const QLocale& Locale)
{
    QLocale ungrouped = Locale;
    ungrouped.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
    return ungrouped.toString(ElapsedMs / 1000.0, 'g', 15);
}

QStringList ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs, const QLocale& Locale)
{
    QStringList lines;
    lines << QStringLiteral("Total Codes Found: %1").arg(Codes.Count)
          << QStringLiteral("Total Time Elapsed: ") + ElapsedSecondsText(ElapsedMs, Locale) + QStringLiteral(" s.")
          << QString();
    for (std::int32_t i = 0; i < Codes.Count; ++i) AppendCodeLines(lines, Codes.Items[static_cast<std::size_t>(i)], i + 1);
    return lines;
}

QStringList NoCodeFoundLines()
{
    return {QStringLiteral("No code found !"),
            QString(),
            QStringLiteral("You can try to:"),
            QString(),
            QStringLiteral("- Increase the Virtual Laser head size"),
            QStringLiteral("- Decrease the Virtual Laser moving step"),
            QStringLiteral("- Adjust the expected min and max code len"),
            QStringLiteral("- Verify the correct code type choice")};
}

QString NoCodeFoundText()
{
    QString text;
    for (const QString& line : NoCodeFoundLines()) text += line + QStringLiteral("\n\r");
    return text;
}

} // namespace quintrel
