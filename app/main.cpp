/*
 * Names the Qt application and shows the main form until its event loop ends.
 */
#include "ui/MainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quintrel::NameApplication();
    quintrel::TForm1 window;
    window.show();
    return application.exec();
}
