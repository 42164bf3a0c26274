/*
 * Turns a finished FileRead into the window's report text. The codes are copied into a
 * FoundCodeList for ReportLines, and each returned line is ended with a line feed.
 */
#include "TextReport.h"

#include "../ui/Report.h"

#include <QLocale>

#include <memory>

namespace quintrel::cli {
namespace {

std::unique_ptr<FoundCodeList> ToFoundCodeList(const std::vector<ReadCode>& Codes)
{
    auto list = std::make_unique<FoundCodeList>();
    for (const ReadCode& read : Codes) list->Items[static_cast<std::size_t>(list->Count++)] = read.Code;
    return list;
}

std::string LinesText(const QStringList& Lines)
{
    std::string text;
    for (const QString& line : Lines) text += line.toStdString() + "\n";
    return text;
}

} // namespace

std::string ReportText(const FileRead& Read)
{
    // This check makes ElapsedMs certain to be set where it is dereferenced below.
    if (!Read.Reported()) return {};
    if (Read.Codes.empty()) {
        QString advice = NoCodeFoundText();
        return advice.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).toStdString();
    }
    return LinesText(ReportLines(*ToFoundCodeList(Read.Codes), *Read.ElapsedMs, QLocale::c()));
}

} // namespace quintrel::cli
