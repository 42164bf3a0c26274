#include "ui/MainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setApplicationDisplayName(QLatin1String(quintrel::ApplicationTitle));
    quintrel::TForm1 window;
    window.show();
    return application.exec();
}
