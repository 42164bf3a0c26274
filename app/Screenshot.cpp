// Opens the window, loads a picture, reads it and saves a picture of the window, for
// the documentation. Usage: quintrel-screenshot PICTURE OUTPUT.png [TYPE]
// TYPE is the index of the "Type" item to choose: 0, 1 or 2 (default 0).
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace quintrel;

namespace {

void Fail(const QString& Message)
{
    std::fprintf(stderr, "quintrel-screenshot: %s\n", qPrintable(Message));
    QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    NameApplication();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: quintrel-screenshot PICTURE OUTPUT.png [TYPE]\n");
        return 2;
    }
    const QString picture = arguments[1];
    const QString output = arguments[2];
    const int type = arguments.value(3, QStringLiteral("0")).toInt();

    RunOpenDialog = [&](QFileDialog&) { return picture; };
    ShowErrorBox = Fail;
    ShowInformationBox = [](QWidget*, const QString&, const QString& Text) { Fail(Text); };

    TForm1 window;
    window.RadioGroupTipo->SetItemIndex(type);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        window.ButtonLoad->click();
        window.ButtonRead->click();
        if (window.grab().save(output))
            QCoreApplication::quit();
        else
            Fail(QStringLiteral("cannot write ") + output);
    });
    return application.exec();
}
