#include "Batch.h"
#include "CliOptions.h"

#include <QGuiApplication>

#include <cstdio>

using namespace quintrel::cli;

namespace {

// Standard error carries one "PATH: message" line per failed file, which scripts read;
// Qt's own notes (such as a missing XDG_RUNTIME_DIR on a server) would break that.
void KeepOnlyQtFailures(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (Type == QtCriticalMsg || Type == QtFatalMsg) std::fprintf(stderr, "quintrel-read: %s\n", qPrintable(Message));
}

} // namespace

int main(int argc, char* argv[])
{
    // The words are kept as bytes: a file name need not be valid in any encoding.
    const ParsedCommandLine parsed = ParseCommandLine({argv + 1, argv + argc});
    switch (parsed.Action) {
    case CommandAction::ShowHelp: std::fputs(HelpText().c_str(), stdout); return 0;
    case CommandAction::ShowVersion: std::fputs(VersionText().c_str(), stdout); return 0;
    case CommandAction::RefuseUsage:
        std::fprintf(stderr, "quintrel-read: %s\nTry 'quintrel-read --help' for more information.\n",
                     parsed.Error.c_str());
        return esUsageError;
    case CommandAction::Read: break;
    }

    // Pictures are loaded and drawn on without any display, so that batches run on servers.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(KeepOnlyQtFailures);
    // Qt sees only the program's name: it would take words such as -platform out of the paths.
    int qtArgumentCount = 1;
    QGuiApplication application(qtArgumentCount, argv);
    return RunBatch(parsed.Options);
}
