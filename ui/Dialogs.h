#pragma once

#include <QString>

#include <exception>
#include <functional>

class QFileDialog;
class QWidget;

namespace quintrel {

// The window's modal steps. Each is a function that tests replace, so that no test
// ever waits on a dialog.

// Runs the file-open dialog: the chosen file's full path, or an empty text when the
// user cancels. The file name field opens selected, so that typing replaces it; after
// a choice the dialog next opens in that file's folder with its name. When the dialog
// closes, none of its lists stays open and the window that owns it is active again.
extern std::function<QString(QFileDialog& Dialog)> RunOpenDialog;

// A modal box with an information icon, the title, the text and one "OK" button.
extern std::function<void(QWidget* Parent, const QString& Title, const QString& Text)> ShowInformationBox;

// The error box of the top-level handler: the message, titled with the application's name.
extern std::function<void(const QString& Message)> ShowErrorBox;

// The application's one top-level handler. Runs an event's handler; an exception it
// lets out ends it, and its message goes to ShowErrorBox while the program goes on.
// Qt's event dispatch is never unwound: Qt 6 leaves a slot's exception undefined.
template <typename Handler>
void RunHandler(Handler&& Run)
{
    try {
        Run();
    } catch (const std::exception& Error) {
        ShowErrorBox(QString::fromUtf8(Error.what()));
    }
}

} // namespace quintrel
