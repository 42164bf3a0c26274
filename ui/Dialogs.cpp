#include "Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace quintrel {

namespace {

// The file name field of Qt's own dialog; a native dialog has none.
QLineEdit* FileNameField(QFileDialog& Dialog)
{
    return Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// A path typed and confirmed with Return leaves the name completer's list open: a
// popup outlives the dialog that owns it and keeps the keyboard from the window.
void CloseCompletionLists(QFileDialog& Dialog)
{
    for (QCompleter* completer : Dialog.findChildren<QCompleter*>())
        if (completer->popup()->isVisible()) completer->popup()->hide();
}

// The dialog next opens in the chosen file's folder with its name selected, so that
// typing replaces it.
void OfferNextTime(QFileDialog& Dialog, const QString& Path)
{
    const QFileInfo file(Path);
    Dialog.setDirectory(file.absolutePath());
    Dialog.selectFile(file.fileName());
}

} // namespace

std::function<QString(QFileDialog&)> RunOpenDialog = [](QFileDialog& Dialog) {
    if (QLineEdit* field = FileNameField(Dialog)) field->selectAll();
    const bool chosen = Dialog.exec() == QDialog::Accepted;
    CloseCompletionLists(Dialog);
    if (QWidget* owner = Dialog.parentWidget()) owner->window()->activateWindow();
    if (!chosen) return QString();
    const QString path = Dialog.selectedFiles().value(0);
    OfferNextTime(Dialog, path);
    return path;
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
