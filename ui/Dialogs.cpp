#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace quintrel {

std::function<QString(QFileDialog&)> RunOpenDialog = [](QFileDialog& Dialog) {
    return Dialog.exec() == QDialog::Accepted ? Dialog.selectedFiles().value(0) : QString();
};

std::function<void(QWidget*, const QString&, const QString&)> ShowInformationBox =
    [](QWidget* Parent, const QString& Title, const QString& Text) {
        QMessageBox box(QMessageBox::Information, Title, Text, QMessageBox::Ok, Parent);
        box.exec();
    };

std::function<void(const QString&)> ShowErrorBox = [](const QString& Message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), Message);
};

} // namespace quintrel
