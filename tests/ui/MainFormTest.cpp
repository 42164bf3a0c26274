/*
 * Qt Test suite that drives the TForm1 window as a user would and checks what it shows. The global
 * dialog hooks are swapped for recorders: ShowInformationBox and ShowErrorBox once for the run,
 * RunOpenDialog before each test so it returns chosenFile_, and cleanupTestCase puts the saved
 * ones back. Each test gets a fresh form and temporary directory from init and writes BMP files
 * there with MonoPage, BmpBuilder or zint. It loads them through ButtonLoadClick or a click,
 * reads, then inspects the report lines in Memo1, the marks painted into Image1's picture, layout,
 * focus and zoom. main names the application before any test runs.
 */
#include "ui/Dialogs.h"
#include "ui/LinkLabel.h"
#include "ui/MainForm.h"
#include "ui/PictureBox.h"
#include "ui/PictureIO.h"
#include "ui/PictureView.h"
#include "ui/RadioGroup.h"
#include "ui/Report.h"
#include "ui/SpinEdit.h"
#include "ui/ZoomSteps.h"

#include "dibunit/Exception.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

using namespace quintrel;
using quintrel::testing::BmpBuilder;
using quintrel::testing::BmpLayout;
using quintrel::testing::MonoPage;

namespace {

// One call of the information-box hook, as the recorder caught it.
struct ShownBox {
    QString Title;
    QString Text;
};

// Every other field keeps its BmpLayout default, so the builder supplies the palette and the pixel
// bytes stay zero.
BmpLayout LayoutOf(std::int32_t Width, std::int32_t Height, std::uint16_t BitCount)
{
    BmpLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.BitCount = BitCount;
    return layout;
}

// Where a read measures a code drawn on white paper: from its first bar column to the
// column after its last, from the row above its bars (or row 0) to the row below them.
TRect ExpectedArea(const MonoPage& Page)
{
    // Starts inverted so the first black pixel sets all four sides; a blank page keeps Left at the
    // width and Right at -1.
    TRect area{Page.Width(), Page.Height(), -1, -1};
    for (int y = 0; y < Page.Height(); ++y)
        for (int x = 0; x < Page.Width(); ++x)
            if (Page.Black(x, y)) {
                area.Left = std::min(area.Left, x);
                area.Right = std::max(area.Right, x + 1);
                area.Top = std::min(area.Top, y);
                area.Bottom = std::max(area.Bottom, y + 1);
            }
    // Bars in rows 5 to 49 give Top 4 and Bottom 50.
    area.Top = std::max(area.Top - 1, 0);
    return area;
}

// Puts text in a field as a paste would, past any check of the characters.
void SetFieldText(SpinEdit* Field, const QString& Text)
{
    // The first line edit inside the SpinEdit, the one that holds its text.
    Field->findChild<QLineEdit*>()->setText(Text);
}

QStringList MemoLines(const TForm1& Form)
{
    const QString text = Form.Memo1->toPlainText();
    // QString::split on an empty string gives one empty line, so an empty report becomes an empty
    // list; a report ending in a line feed keeps a final empty entry.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QLineEdit* FileNameField(QFileDialog& Dialog)
{
    // Looked up by object name; null when the dialog has no child of that name.
    return Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// A pixel that stands out from the background: text, a line or a mark.
bool IsInk(QRgb Pixel, QRgb Background)
{
    // One channel more than 60 away is enough: pure blue on a (240, 240, 240) face is 240 away in
    // red.
    return std::max({std::abs(qRed(Pixel) - qRed(Background)), std::abs(qGreen(Pixel) - qGreen(Background)),
                     std::abs(qBlue(Pixel) - qBlue(Background))}) > 60;
}

bool IsBlue(QRgb Pixel)
{
    // Blue must beat red and green by more than 40 each: (0, 0, 255) passes, any grey fails.
    return qBlue(Pixel) > qRed(Pixel) + 40 && qBlue(Pixel) > qGreen(Pixel) + 40;
}

// The one-pixel lines of at least MinLength pixels of one colour, other than the
// background, across and down the picture.
QList<QRect> LongLines(const QImage& Image, QRgb Background, int MinLength)
{
    // Each run is compared with the pixel it began at, so a line is exactly one colour, and the
    // extra index at the width or height closes the last run. A 100-pixel dark row at y 10 from x
    // 5 gives QRect(5, 10, 100, 1); a lone dot gives nothing.
    QList<QRect> lines;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0, start = 0; x <= Image.width(); ++x)
            if (x == Image.width() || Image.pixel(x, y) != Image.pixel(start, y)) {
                if (x - start >= MinLength && Image.pixel(start, y) != Background) lines.append({start, y, x - start, 1});
                start = x;
            }
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0, start = 0; y <= Image.height(); ++y)
            if (y == Image.height() || Image.pixel(x, y) != Image.pixel(x, start)) {
                if (y - start >= MinLength && Image.pixel(x, start) != Background) lines.append({x, start, 1, y - start});
                start = y;
            }
    return lines;
}

// The rows of the first code's "Area: " line of the report.
QRect ReportedArea(const TForm1& Form)
{
    const QStringList lines = MemoLines(Form);
    // QStringList::indexOf with a regular expression needs the whole line to match, so only a line
    // starting with "Area: " counts; without one the result is a null QRect.
    const int index = lines.indexOf(QRegularExpression(QStringLiteral("Area: .*")));
    if (index < 0) return {};
    const QStringList values = lines[index].mid(6).split(u',');
    // The report's right and bottom are one past the code and QRect's two-point form is inclusive,
    // so 1 comes off: "Area: 10,4,110,60" becomes left 10, top 4, right 109, bottom 59, a width of
    // 100.
    return QRect(QPoint(values[0].toInt(), values[1].toInt()), QPoint(values[2].toInt() - 1, values[3].toInt() - 1));
}

// The rows from Top to Bottom whose pixel in column X is red, as the band's are.
int RedRowsIn(const QImage& Picture, int X, int Top, int Bottom)
{
    int red = 0;
    // Only exact pure red counts; Top and Bottom are both included.
    for (int y = Top; y <= Bottom; ++y) red += Picture.pixel(X, y) == qRgb(255, 0, 0);
    return red;
}

// An A4 page at 300 dpi with Interleaved 2 of 5 codes at the given places.
std::vector<std::uint8_t> PageWithCodes(const QList<QPoint>& Places)
{
    // A later code overwrites an earlier one where they overlap, white included, and a code
    // reaching past the page is cut off.
    MonoPage page(2480, 3508);
    for (const QPoint& place : Places) page.Blit(testing::DrawWithZint("C25INTER", "12345670"), place.x(), place.y());
    return page.ToBmp();
}

void SendWheel(QWidget* Target, const QPointF& Position, int Angle, Qt::KeyboardModifiers Modifiers)
{
    // The angle goes in the vertical delta, where 120 is one wheel notch in Qt's units; sendEvent
    // delivers at once, so the effect is visible when this returns.
    QWheelEvent wheel(Position, Target->mapToGlobal(Position), QPoint(), QPoint(0, Angle), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Target, &wheel);
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

public slots:
    // A public slot so that QDesktopServices can call it by its name.
    void OpenUrl(const QUrl& Url) { openedUrls_.append(Url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithTheDefaults();
    void controlsHaveTheirNamesParentsAndPlaces_data();
    void controlsHaveTheirNamesParentsAndPlaces();
    void windowHasAFixedDialogFrameAndItsFont();
    void resultsBoxAndLinksLookAsTheyShould();
    void tabOrderVisitsTheControlsInOrder();

    void oneBitPictureEnablesReadAndDeeperOnesDisableIt();
    void tifInAnyCaseAndACancelledDialogChangeNothing();
    void unreadableFileShowsItsMessageAndKeepsTheState();

    void nonNumberTextReadsAsTheMinimum();
    void valueOutsideTheRangeSettlesWhenTheFieldIsLeft();
    void arrowsNeverLeaveTheRange();
    void minimumLengthAboveMaximumIsAccepted();
    void settingsComeFromTheControls();

    void readOfAZintPictureWritesTheReport();
    void readOfEverySampleFindsItsCode_data();
    void readOfEverySampleFindsItsCode();
    void readThatFindsNothingShowsTheBoxAndKeepsReadEnabled();
    void readOfAWidePageMarksItInAByteCopy();
    void readEndedByAnExceptionShowsItsMessage();
    void exceptionOfAHandlerGoesToTheErrorBox();
    void noCodeBoxIsAnInformationBoxWithOneOkButton();

    void linkLabelsOpenTheWebAndMailAddresses();
    void exitClosesTheWindow();

    void pathTypedInTheOpenDialogLeavesNoListBehind();
    void openDialogOffersTheLastFileSelectedInItsFolder();
    void linksAreDrawnBlueAndUnderlined_data();
    void linksAreDrawnBlueAndUnderlined();
    void framesCarryTheirCaptionOnTheLineAndControlsInside_data();
    void framesCarryTheirCaptionOnTheLineAndControlsInside();
    void messageBoxTitlesGetNothingAppended();
    void numberBeyondThirtyTwoBitsSettlesAtItsBound_data();
    void numberBeyondThirtyTwoBitsSettlesAtItsBound();

    void readBringsTheFirstCodeIntoViewAndTheReportToItsStart();
    void marksKeepTheirColoursOnAFullPageAtFitZoom();
    void zoomKeysStepFitAndReturnToOneToOne();
    void ctrlWheelZoomsAboutThePointer();
    void magnifiedViewShowsEachPixelAsASquare();
    void reducedViewKeepsMarksAndThinLinesInPlace_data();
    void reducedViewKeepsMarksAndThinLinesInPlace();
    void newPictureStartsAtTopLeftAtOneToOne();
    void longPathIsElidedInTheMiddle();
    void zoomStepsFollowTheLadder_data();
    void zoomStepsFollowTheLadder();

private:
    QString WriteFile(const QString& Name, const std::vector<std::uint8_t>& Bytes);
    void Load(const QString& Path);
    void ClickLoad(const QString& Path);
    void ClickRead();
    void ShowForm();
    void LoadThroughDialog(const std::function<void(QFileDialog&)>& Interact);
    void PressKeys(Qt::Key Key, Qt::KeyboardModifiers Modifiers, int Times = 1);

    // The hooks as they were before the run, restored in cleanupTestCase; tests that need the real
    // boxes call the two box functions directly.
    std::function<QString(QFileDialog&)> defaultOpenDialog_;
    std::function<void(QWidget*, const QString&, const QString&)> defaultInformationBox_;
    std::function<void(const QString&)> defaultErrorBox_;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    // What the replaced open dialog returns; an empty string leaves the form as it was, as a
    // cancelled dialog does.
    QString chosenFile_;
    // Cleared in init, so each test sees only its own boxes and opened addresses.
    QList<ShownBox> informationBoxes_;
    QStringList errorBoxes_;
    QList<QUrl> openedUrls_;
};

void MainFormTest::initTestCase()
{
    // The C locale keeps number text, such as the decimal point of the elapsed time, the same on
    // every machine.
    QLocale::setDefault(QLocale::c());
    defaultOpenDialog_ = RunOpenDialog;
    defaultInformationBox_ = ShowInformationBox;
    defaultErrorBox_ = ShowErrorBox;
    // Set once for the run; the recorders capture this test object, which outlives every test.
    ShowInformationBox = [this](QWidget*, const QString& Title, const QString& Text) {
        informationBoxes_.append({Title, Text});
    };
    ShowErrorBox = [this](const QString& Message) { errorBoxes_.append(Message); };
}

void MainFormTest::cleanupTestCase()
{
    RunOpenDialog = defaultOpenDialog_;
    ShowInformationBox = defaultInformationBox_;
    ShowErrorBox = defaultErrorBox_;
}

void MainFormTest::init()
{
    // Reset before every test, since LoadThroughDialog swaps the real dialog in and out.
    RunOpenDialog = [this](QFileDialog&) { return chosenFile_; };
    dir_ = std::make_unique<QTemporaryDir>();
    // A new form each time, so no state from one test reaches the next.
    form_ = std::make_unique<TForm1>();
    chosenFile_.clear();
    informationBoxes_.clear();
    errorBoxes_.clear();
    openedUrls_.clear();
}

void MainFormTest::cleanup()
{
    // The form goes before the directory holding the files it loaded.
    form_.reset();
    dir_.reset();
}

QString MainFormTest::WriteFile(const QString& Name, const std::vector<std::uint8_t>& Bytes)
{
    const QString path = dir_->filePath(Name);
    QFile file(path);
    // qFatal ends the whole run, not just this test.
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
    return path;
}

void MainFormTest::Load(const QString& Path)
{
    // Calls the handler directly, so an Exception from it reaches the test; ClickLoad goes through
    // the button, where the same failure ends in an error box instead.
    chosenFile_ = Path;
    form_->ButtonLoadClick();
}

void MainFormTest::ClickLoad(const QString& Path)
{
    chosenFile_ = Path;
    QTest::mouseClick(form_->ButtonLoad, Qt::LeftButton);
}

void MainFormTest::ClickRead()
{
    // A failure here is recorded and skips the click, but the calling test carries on.
    QVERIFY(form_->ButtonRead->isEnabled());
    QTest::mouseClick(form_->ButtonRead, Qt::LeftButton);
}

void MainFormTest::ShowForm()
{
    // Tests that depend on focus, keys or painting need the window shown and active first.
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Clicks "Load..." with Qt's own open dialog, which Interact works while it is open;
// a dialog left open is cancelled, so that no test waits on it.
void MainFormTest::LoadThroughDialog(const std::function<void(QFileDialog&)>& Interact)
{
    // The real dialog is in place for this click only; the timer's lambda runs while the click is
    // still being handled with the dialog open.
    RunOpenDialog = defaultOpenDialog_;
    QTimer::singleShot(0, this, [this, Interact] {
        QFileDialog& dialog = *form_->OpenDialog1;
        if (QTest::qWaitForWindowExposed(&dialog)) Interact(dialog);
        if (dialog.isVisible()) dialog.reject();
    });
    QTest::mouseClick(form_->ButtonLoad, Qt::LeftButton);
    // Later Load and ClickLoad calls get chosenFile_ again.
    RunOpenDialog = [this](QFileDialog&) { return chosenFile_; };
}

// Keys as the window receives them, at the control that has the focus.
void MainFormTest::PressKeys(Qt::Key Key, Qt::KeyboardModifiers Modifiers, int Times)
{
    for (int i = 0; i < Times; ++i) QTest::keyClick(form_->windowHandle(), Key, Modifiers);
}

void MainFormTest::startsWithTheDefaults()
{
    // The form's constructor points the global Form1 at the newest form.
    QCOMPARE(Form1, form_.get());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quintrel"));
    QCOMPARE(form_->LabelFile->text(), QStringLiteral("No file selected !"));
    QVERIFY(!form_->ButtonRead->isEnabled());
    QVERIFY(form_->ButtonLoad->isEnabled());
    QCOMPARE(form_->RadioGroupTipo->ItemIndex(), 0);
    QCOMPARE(form_->RadioGroupTipo->Item(0)->text(), QStringLiteral("Interleaved 2 of 5"));
    QCOMPARE(form_->RadioGroupTipo->Item(1)->text(), QStringLiteral("Code 39"));
    QCOMPARE(form_->RadioGroupTipo->Item(2)->text(), QStringLiteral("PharmaCode"));
    QCOMPARE(form_->RadioGroupTipo->findChildren<QRadioButton*>().size(), 3);
    const struct {
        SpinEdit* Field;
        const char* Text;
        int Minimum;
        int Maximum;
    } fields[] = {{form_->SpinEditHeight, "3", 0, 128},       {form_->SpinEditStep, "32", 1, 128},
                  {form_->SpinEditExpectedCodes, "4", 1, 1023}, {form_->SpinEditMinLen, "3", 1, 63},
                  {form_->SpinEditMaxLen, "15", 1, 63}};
    for (const auto& field : fields) {
        QCOMPARE(field.Field->text(), QLatin1String(field.Text));
        QCOMPARE(field.Field->minimum(), field.Minimum);
        QCOMPARE(field.Field->maximum(), field.Maximum);
    }
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    QVERIFY(form_->Image1->Picture().isNull());
    QCOMPARE(form_->OpenDialog1->nameFilters(), QStringList{QStringLiteral("BMP (*.Bmp)")});
}

void MainFormTest::controlsHaveTheirNamesParentsAndPlaces_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");  // an empty size: a label, sized by its text

    // The data tag is the control's object name, by which the test body finds it.
    const auto row = [](const char* Name, const char* Parent, const char* Caption, QRect Place) {
        QTest::newRow(Name) << QString::fromLatin1(Parent) << QString::fromLatin1(Caption) << Place;
    };
    row("ButtonLoad", "Form1", "Load...", {16, 12, 75, 25});
    row("ButtonRead", "Form1", "Read !", {100, 12, 75, 25});
    row("ButtonExit", "Form1", "Exit", {184, 12, 75, 25});
    row("LabelFile", "Form1", "No file selected !", {16, 44, 0, 0});
    row("ScrollBox1", "Form1", "", {16, 64, 641, 297});
    row("RadioGroupTipo", "Form1", "Type", {16, 368, 165, 73});
    row("GroupBox1", "Form1", "Virtual Laser", {16, 448, 161, 73});
    row("Label6", "GroupBox1", "Head Size", {24, 20, 0, 0});
    row("SpinEditHeight", "GroupBox1", "", {84, 15, 61, 22});
    row("Label7", "GroupBox1", "Moving Step", {12, 44, 0, 0});
    row("SpinEditStep", "GroupBox1", "", {84, 43, 61, 22});
    row("GroupBox2", "Form1", "Expected Codes", {184, 368, 165, 153});
    row("Label8", "GroupBox2", "Max per Image", {12, 24, 0, 0});
    row("SpinEditExpectedCodes", "GroupBox2", "", {92, 19, 61, 22});
    row("Label9", "GroupBox2", "Min Len", {43, 52, 0, 0});
    row("SpinEditMinLen", "GroupBox2", "", {92, 47, 61, 22});
    row("Label10", "GroupBox2", "Max Len", {40, 80, 0, 0});
    row("SpinEditMaxLen", "GroupBox2", "", {92, 75, 61, 22});
    row("GroupBox3", "Form1", "Results", {356, 368, 301, 153});
    row("Memo1", "GroupBox3", "", {8, 20, 285, 129});
    row("Label1", "Form1", "", {20, 532, 0, 0});
    row("LabelWeb", "Form1", "", {268, 532, 0, 0});
    row("LabelMail", "Form1", "", {396, 532, 0, 0});
}

void MainFormTest::controlsHaveTheirNamesParentsAndPlaces()
{
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // "Form1" means the form itself, which has no child of that name.
    const QWidget* expectedParent = parent == u"Form1" ? form_.get() : form_->findChild<QWidget*>(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    QCOMPARE(control->pos(), place.topLeft());
    // With an empty size only the position is compared here; a label must instead be exactly the
    // size its text needs.
    if (!place.size().isEmpty()) QCOMPARE(control->size(), place.size());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->size(), label->sizeHint());
        // The three labels along the bottom have no caption in the table, so their text is not
        // compared.
        if (!caption.isEmpty()) QCOMPARE(label->text(), caption);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
    if (auto* box = qobject_cast<QGroupBox*>(control)) QCOMPARE(box->title(), caption);
}

void MainFormTest::windowHasAFixedDialogFrameAndItsFont()
{
    // Minimum and maximum equal to the size keep the window from being resized.
    QCOMPARE(form_->pos(), QPoint(221, 127));
    QCOMPARE(form_->size(), QSize(667, 554));
    QCOMPARE(form_->minimumSize(), QSize(667, 554));
    QCOMPARE(form_->maximumSize(), QSize(667, 554));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(form_->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form_->font().pixelSize(), 11);
    QCOMPARE(form_->Label6->font().pixelSize(), 11);
    QCOMPARE(form_->LabelWeb->font().pixelSize(), 11);
}

void MainFormTest::resultsBoxAndLinksLookAsTheyShould()
{
    QCOMPARE(form_->Memo1->frameShape(), QFrame::NoFrame);
    QCOMPARE(form_->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The results box takes the button face colour as its background.
    QCOMPARE(form_->Memo1->palette().color(QPalette::Base), form_->palette().color(QPalette::Button));
    for (const QLabel* link : {static_cast<QLabel*>(form_->LabelWeb), static_cast<QLabel*>(form_->LabelMail)}) {
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    QVERIFY(!form_->Label1->font().underline());
}

void MainFormTest::tabOrderVisitsTheControlsInOrder()
{
    // The chain is followed from ButtonRead, so it comes first.
    const QStringList expected = {"ButtonRead",     "RadioGroupTipo", "ScrollBox1",
                                  "ButtonLoad",     "SpinEditHeight", "SpinEditStep",
                                  "SpinEditExpectedCodes", "SpinEditMinLen", "SpinEditMaxLen",
                                  "Memo1",          "ButtonExit"};
    // Each widget of the chain stands for the named control it belongs to.
    const auto controlOf = [&](QWidget* Widget) {
        // Walks up the parents to the nearest named control: a radio button in RadioGroupTipo
        // counts as RadioGroupTipo, the line edit inside a SpinEdit as that SpinEdit.
        for (; Widget && Widget != form_.get(); Widget = Widget->parentWidget())
            if (expected.contains(Widget->objectName())) return Widget->objectName();
        return QString();
    };
    QStringList visited;
    QWidget* widget = form_->ButtonRead;
    do {
        const QString control = controlOf(widget);
        // Widgets Tab cannot reach are skipped, and consecutive widgets of one control count once,
        // so three radio buttons in a row give one entry.
        if ((widget->focusPolicy() & Qt::TabFocus) && !control.isEmpty() && (visited.isEmpty() || visited.last() != control))
            visited.append(control);
        // The chain is circular; the loop ends when it comes back to ButtonRead.
        widget = widget->nextInFocusChain();
    } while (widget != form_->ButtonRead);
    QCOMPARE(visited, expected);
}

void MainFormTest::oneBitPictureEnablesReadAndDeeperOnesDisableIt()
{
    // A blank 1-bit picture is enough to enable Read.
    const QString mono = WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp());
    // All-zero 8-bit and 24-bit pictures of other sizes, so a stale 30 x 20 picture would fail the
    // size checks.
    BmpBuilder gray(LayoutOf(31, 21, 8));
    BmpBuilder colour(LayoutOf(32, 22, 24));

    Load(mono);
    QVERIFY(form_->ButtonRead->isEnabled());
    QCOMPARE(form_->LabelFile->text(), mono);
    QCOMPARE(form_->Image1->size(), QSize(30, 20));

    for (const auto& [name, bytes] : {std::pair{QStringLiteral("gray.bmp"), gray.Bytes()},
                                      std::pair{QStringLiteral("colour.bmp"), colour.Bytes()}}) {
        const QString path = WriteFile(name, bytes);
        Load(path);
        QVERIFY(!form_->ButtonRead->isEnabled());
        QCOMPARE(form_->LabelFile->text(), path);
        QCOMPARE(form_->LabelFile->size(), form_->LabelFile->sizeHint());
        // Bytes 18 and 22 are the low bytes of the header's width and height, enough for 31 x 21
        // and 32 x 22: a deeper picture is still shown, only Read is off.
        QCOMPARE(form_->Image1->Picture().size(), QSize(static_cast<int>(bytes[18]), static_cast<int>(bytes[22])));
        QCOMPARE(form_->Image1->size(), form_->Image1->Picture().size());
    }

    // Loading a 1-bit picture again turns Read back on.
    Load(mono);
    QVERIFY(form_->ButtonRead->isEnabled());
}

void MainFormTest::tifInAnyCaseAndACancelledDialogChangeNothing()
{
    const QString mono = WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp());
    const std::vector<std::uint8_t> other = MonoPage(50, 40).ToBmp();
    Load(mono);
    // Both .tif files hold a 50 x 40 BMP, so that size would show had either been loaded; the
    // empty path is what a cancelled dialog gives.
    for (const QString& path : {WriteFile(QStringLiteral("page.TIF"), other), WriteFile(QStringLiteral("page.tif"), other),
                                QString()}) {
        ClickLoad(path);
        QCOMPARE(form_->LabelFile->text(), mono);
        QVERIFY(form_->ButtonRead->isEnabled());
        QCOMPARE(form_->Image1->Picture().size(), QSize(30, 20));
        QVERIFY(errorBoxes_.isEmpty());
    }
}

void MainFormTest::unreadableFileShowsItsMessageAndKeepsTheState()
{
    // The eight bytes that open a PNG file, under a .bmp name.
    const QString renamedPng = WriteFile(QStringLiteral("renamed.bmp"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const QString missing = dir_->filePath(QStringLiteral("missing.bmp"));
    // With no picture loaded before, each failure keeps the starting state and names the path in
    // its one error box.
    for (const QString& path : {renamedPng, missing}) {
        errorBoxes_.clear();
        ClickLoad(path);
        QCOMPARE(errorBoxes_.size(), 1);
        QVERIFY2(errorBoxes_[0].contains(path), qPrintable(errorBoxes_[0]));
        QCOMPARE(form_->LabelFile->text(), QStringLiteral("No file selected !"));
        QVERIFY(!form_->ButtonRead->isEnabled());
    }

    Load(WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp()));
    // A failed load after a good one keeps the good picture, its name and Read.
    ClickLoad(renamedPng);
    QVERIFY(form_->ButtonRead->isEnabled());
    QVERIFY(form_->LabelFile->text().endsWith(QStringLiteral("mono.bmp")));
    QCOMPARE(form_->Image1->Picture().size(), QSize(30, 20));
    // Through the handler directly, the failure is an Exception rather than a box.
    QVERIFY_THROWS_EXCEPTION(Exception, Load(missing));
}

void MainFormTest::nonNumberTextReadsAsTheMinimum()
{
    const struct {
        SpinEdit* Field;
        int Minimum;
    } fields[] = {{form_->SpinEditHeight, 0},
                  {form_->SpinEditStep, 1},
                  {form_->SpinEditExpectedCodes, 1},
                  {form_->SpinEditMinLen, 1},
                  {form_->SpinEditMaxLen, 1}};
    for (const auto& field : fields) {
        // Letters, nothing and a lone minus sign all read as the field's minimum.
        for (const char* text : {"abc", "", "-"}) {
            SetFieldText(field.Field, QLatin1String(text));
            QCOMPARE(field.Field->Value(), field.Minimum);
        }
    }
    // Taken after the last text, "-", was left in every field.
    const ScanSettings settings = form_->ReadSettings();
    QCOMPARE(settings.HeadSize, 0);
    QCOMPARE(settings.MaxLen, 1);
}

void MainFormTest::valueOutsideTheRangeSettlesWhenTheFieldIsLeft()
{
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    SpinEdit* field = form_->SpinEditExpectedCodes;
    field->setFocus();
    QVERIFY(field->hasFocus());
    field->selectAll();
    // Above the range of 1 to 1023; while the field has focus its text and Value keep 2000, though
    // the settings already clamp it.
    QTest::keyClicks(field, QStringLiteral("2000"));
    QCOMPARE(field->text(), QStringLiteral("2000"));
    QCOMPARE(field->Value(), 2000);
    QCOMPARE(form_->ReadSettings().MaxCodes, 1023);

    // Moving the focus away settles the text at the maximum.
    form_->SpinEditMinLen->setFocus();
    QCOMPARE(field->text(), QStringLiteral("1023"));
    QCOMPARE(field->Value(), 1023);

    form_->SpinEditMinLen->selectAll();
    // A letter reads as the minimum at once, but the text only changes when the field loses focus.
    QTest::keyClicks(form_->SpinEditMinLen, QStringLiteral("x"));
    QCOMPARE(form_->SpinEditMinLen->Value(), 1);
    field->setFocus();
    QCOMPARE(form_->SpinEditMinLen->text(), QStringLiteral("1"));
}

void MainFormTest::arrowsNeverLeaveTheRange()
{
    SpinEdit* field = form_->SpinEditHeight;
    // At either end of the range an arrow key does nothing.
    field->setValue(128);
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->Value(), 128);
    field->setValue(0);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->Value(), 0);
    // Text above the range steps down to the maximum, not to 499.
    SetFieldText(field, QStringLiteral("500"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->Value(), 128);
    // Text that is no number reads as the minimum, 0, so one step up gives 1.
    SetFieldText(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->Value(), 1);
    // Any step count is clamped to the range.
    field->stepBy(1000);
    QCOMPARE(field->Value(), 128);
}

void MainFormTest::minimumLengthAboveMaximumIsAccepted()
{
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // 20 and 10 are each in range and nothing compares the two fields, so both stay as typed.
    for (const auto& [field, text] : {std::pair{form_->SpinEditMinLen, "20"}, std::pair{form_->SpinEditMaxLen, "10"}}) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(text));
    }
    form_->ButtonExit->setFocus();
    QCOMPARE(form_->SpinEditMinLen->text(), QStringLiteral("20"));
    QCOMPARE(form_->SpinEditMaxLen->text(), QStringLiteral("10"));
    const ScanSettings settings = form_->ReadSettings();
    QCOMPARE(settings.MinLen, 20);
    QCOMPARE(settings.MaxLen, 10);
}

void MainFormTest::settingsComeFromTheControls()
{
    form_->SpinEditHeight->setValue(7);
    form_->SpinEditStep->setValue(9);
    form_->SpinEditExpectedCodes->setValue(1023);
    form_->SpinEditMinLen->setValue(2);
    form_->SpinEditMaxLen->setValue(63);
    // The third item, PharmaCode; Symbology holds the enum's value as an int32.
    QTest::mouseClick(form_->RadioGroupTipo->Item(2), Qt::LeftButton);
    const ScanSettings settings = form_->ReadSettings();
    QCOMPARE(settings.HeadSize, 7);
    QCOMPARE(settings.MovingStep, 9);
    QCOMPARE(settings.MaxCodes, 1023);
    QCOMPARE(settings.MinLen, 2);
    QCOMPARE(settings.MaxLen, 63);
    QCOMPARE(settings.Symbology, static_cast<std::int32_t>(syPharmaCode));
}

void MainFormTest::readOfAZintPictureWritesTheReport()
{
    // The expected area comes from the very picture that is loaded.
    const std::vector<std::uint8_t> bmp = testing::ZintBmp("C25INTER", "12345670");
    const TRect area = ExpectedArea(MonoPage::FromBmp(bmp));
    Load(WriteFile(QStringLiteral("i2of5.bmp"), bmp));
    ClickRead();

    QVERIFY(errorBoxes_.isEmpty());
    QVERIFY(informationBoxes_.isEmpty());
    const QStringList lines = MemoLines(*form_);
    // Count, time, an empty line, then the code's header, data, area and check lines, and the
    // empty entry after the final line feed.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("Total Codes Found: 1"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Total Time Elapsed: \\d+(\\.\\d+)? s\\.$")).match(lines[1]).hasMatch(),
             qPrintable(lines[1]));
    QCOMPARE(lines.mid(2), (QStringList{"", "*** Code N. 1 ***", "Data: 12345670",
                                        QStringLiteral("Area: %1,%2,%3,%4")
                                            .arg(area.Left)
                                            .arg(area.Top)
                                            .arg(area.Right)
                                            .arg(area.Bottom),
                                        "Check: Valid", ""}));
    // A read that finds a code turns Read off; one that finds nothing leaves it on.
    QVERIFY(!form_->ButtonRead->isEnabled());

    // The first band, rows 0 to 6, is marked on the displayed picture.
    const QImage& picture = form_->Image1->Picture();
    // The read marks a 32-bit colour copy; column 0 lies in zint's quiet zone, so below the band
    // it stays white.
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.pixel(0, 6), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(0, 7), qRgb(255, 255, 255));
}

void MainFormTest::readOfEverySampleFindsItsCode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("data");
    QTest::newRow("i2of5") << QStringLiteral("i2of5.bmp") << int(syI2of5) << QStringLiteral("12345670");
    QTest::newRow("code39") << QStringLiteral("code39.bmp") << int(syCode39) << QStringLiteral("QUINTREL-39L");
    QTest::newRow("pharmacode") << QStringLiteral("pharmacode.bmp") << int(syPharmaCode) << QStringLiteral("123456788");
}

void MainFormTest::readOfEverySampleFindsItsCode()
{
    QFETCH(QString, file);
    QFETCH(int, symbology);
    QFETCH(QString, data);
    // QUINTREL_SAMPLES_DIR is a string macro, joined to the file name at compile time.
    Load(QStringLiteral(QUINTREL_SAMPLES_DIR "/") + file);
    // Relies on each radio item's index being equal to its symbology enum value.
    QTest::mouseClick(form_->RadioGroupTipo->Item(symbology), Qt::LeftButton);
    ClickRead();
    const QStringList lines = MemoLines(*form_);
    // On a wrong line count, the report and any error messages are printed together.
    QVERIFY2(lines.size() == 8, qPrintable(lines.join(u'|') + errorBoxes_.join(u'|')));
    QCOMPARE(lines[4], QStringLiteral("Data: ") + data);
    QCOMPARE(lines[6], QStringLiteral("Check: Valid"));
}

void MainFormTest::readThatFindsNothingShowsTheBoxAndKeepsReadEnabled()
{
    Load(WriteFile(QStringLiteral("blank.bmp"), MonoPage(200, 100).ToBmp()));
    // Text left in the box must be cleared even by a read that finds nothing.
    form_->Memo1->setPlainText(QStringLiteral("left from before"));
    ClickRead();
    QVERIFY(errorBoxes_.isEmpty());
    QCOMPARE(informationBoxes_.size(), 1);
    QCOMPARE(informationBoxes_[0].Title, QStringLiteral("Information"));
    QCOMPARE(informationBoxes_[0].Text, NoCodeFoundLines().join(u'\n'));
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    QVERIFY(form_->ButtonRead->isEnabled());
    // Nothing was marked, so the picture keeps its 1-bit format.
    QCOMPARE(form_->Image1->Picture().format(), QImage::Format_Mono);

    ClickRead();
    // Read stayed on, and a second read shows the box again.
    QCOMPARE(informationBoxes_.size(), 2);
}

void MainFormTest::readOfAWidePageMarksItInAByteCopy()
{
    // A page 2400 pixels wide with the code well inside it, written with black as palette entry 0.
    MonoPage page(2400, 300);
    page.Blit(testing::DrawWithZint("C25INTER", "12345670"), 1000, 110);
    Load(WriteFile(QStringLiteral("wide.bmp"), page.ToBmp(false)));
    ClickRead();
    const QStringList lines = MemoLines(*form_);
    QVERIFY2(lines.size() == 8, qPrintable(lines.join(u'|')));
    QCOMPARE(lines[4], QStringLiteral("Data: 12345670"));
    QVERIFY(!form_->ButtonRead->isEnabled());
    const QImage& picture = form_->Image1->Picture();
    // Marks on this page go into an 8-bit indexed copy, not a 32-bit one.
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    const QRect area = ReportedArea(*form_);
    // The band is red at column 0 somewhere in the code's rows, and the frame is blue at the
    // area's bottom-right corner.
    QVERIFY(RedRowsIn(picture, 0, area.top(), area.bottom()) > 0);
    QCOMPARE(picture.pixel(area.right(), area.bottom()), qRgb(0, 0, 255));
}

// The acceptance of the marks on a full page: at fit-to-page zoom, a 2480 x 3508 one-bit
// page a twelfth of its size on screen, the band is red and the frame blue.
void MainFormTest::marksKeepTheirColoursOnAFullPageAtFitZoom()
{
    ShowForm();
    Load(WriteFile(QStringLiteral("a4.bmp"), PageWithCodes({{1500, 2400}})));
    ClickRead();
    QVERIFY(!form_->ButtonRead->isEnabled());
    // Ctrl+0 zooms to fit the whole page in the view.
    PressKeys(Qt::Key_0, Qt::ControlModifier);
    const double zoom = form_->Image1->Zoom();
    QVERIFY(zoom < 0.1);
    // The viewport as drawn, in RGB32 so pixels compare with qRgb values.
    const QImage shown = form_->ScrollBox1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = ReportedArea(*form_);
    // Picture rows scale by the zoom; column 2 lies inside the band.
    QVERIFY(RedRowsIn(shown, 2, static_cast<int>(area.top() * zoom), static_cast<int>(area.bottom() * zoom)) > 0);
    const int frameRow = static_cast<int>(area.bottom() * zoom);
    int blue = 0;
    for (int x = static_cast<int>(area.left() * zoom); x <= static_cast<int>(area.right() * zoom); ++x)
        blue += shown.pixel(x, frameRow) == qRgb(0, 0, 255);
    // At most one frame pixel may be lost to the scaling: a frame 300 pixels wide at zoom 0.08
    // spans 24 screen pixels, so at least 23 must be blue.
    QVERIFY2(blue >= area.width() * zoom - 1, qPrintable(QString::number(blue)));
}

void MainFormTest::readEndedByAnExceptionShowsItsMessage()
{
    form_->ButtonRead->setEnabled(true);  // no picture to write for the read
    // The click ends in one error box, with nothing in the report.
    ClickRead();
    QCOMPARE(errorBoxes_.size(), 1);
    QVERIFY(informationBoxes_.isEmpty());
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    // Called directly, the same failure comes out as an Exception.
    QVERIFY_THROWS_EXCEPTION(Exception, form_->ButtonReadClick());
}

void MainFormTest::exceptionOfAHandlerGoesToTheErrorBox()
{
    bool after = false;
    // RunHandler turns an Exception into one error box with its message and returns, so the next
    // handler still runs.
    RunHandler([] { throw Exception("Invalid bitmap file !"); });
    RunHandler([&] { after = true; });
    QCOMPARE(errorBoxes_, QStringList{QStringLiteral("Invalid bitmap file !")});
    QVERIFY(after);
}

void MainFormTest::noCodeBoxIsAnInformationBoxWithOneOkButton()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    // The timer fires while the box's own event loop runs; clicking OK closes the box so the call
    // below returns, and with no modal box the QVERIFY fails and leaves the lambda.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons();
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    // The saved real function, since ShowInformationBox itself is now the recorder.
    defaultInformationBox_(form_.get(), QStringLiteral("Information"), NoCodeFoundLines().join(u'\n'));
    QCOMPARE(title, QStringLiteral("Information"));
    QCOMPARE(text, NoCodeFoundLines().join(u'\n'));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons.size(), 1);
}

void MainFormTest::linkLabelsOpenTheWebAndMailAddresses()
{
    // Every web and mail address opened goes to OpenUrl instead of a browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "OpenUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "OpenUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "OpenUrl");
    QTest::mouseClick(form_->LabelWeb, Qt::LeftButton);
    QTest::mouseClick(form_->LabelMail, Qt::LeftButton);
    // Removed before the checks, so a failing comparison cannot leave the handlers in place for
    // later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    QCOMPARE(openedUrls_.size(), 2);
    QCOMPARE(openedUrls_[0], QUrl(form_->LabelWeb->text()));
    // The mail label shows the bare address; the click adds the mailto: scheme.
    QCOMPARE(openedUrls_[1], QUrl(QStringLiteral("mailto:") + form_->LabelMail->text()));
}

void MainFormTest::exitClosesTheWindow()
{
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTest::mouseClick(form_->ButtonExit, Qt::LeftButton);
    // Exit leaves the window hidden.
    QVERIFY(!form_->isVisible());
}

void MainFormTest::pathTypedInTheOpenDialogLeavesNoListBehind()
{
    const QString path = WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp());
    ShowForm();
    bool listShown = false;
    LoadThroughDialog([&](QFileDialog& Dialog) {
        // Typing a full path into the name field opens the completion list.
        QTest::keyClicks(FileNameField(Dialog), path);
        QTRY_VERIFY(QApplication::activePopupWidget());  // the names that complete the path
        listShown = true;
        // Return accepts the typed path and closes the dialog.
        QTest::keyClick(Dialog.windowHandle(), Qt::Key_Return);
    });
    QVERIFY(listShown);
    QCOMPARE(form_->LabelFile->text(), path);
    // The completion list must be gone with the dialog, and the focus back on the button that
    // opened it.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), form_->ButtonLoad);

    // The keyboard reaches the window again: a field left holding text that is not a
    // number settles when Tab leaves it.
    form_->SpinEditMinLen->setFocus();
    form_->SpinEditMinLen->selectAll();
    for (const char key : {'a', 'b', 'c'}) QTest::keyClick(form_->windowHandle(), key);
    PressKeys(Qt::Key_Tab, Qt::NoModifier);
    QCOMPARE(form_->SpinEditMinLen->text(), QStringLiteral("1"));
}

void MainFormTest::openDialogOffersTheLastFileSelectedInItsFolder()
{
    const QString first = WriteFile(QStringLiteral("first.bmp"), MonoPage(30, 20).ToBmp());
    const QString second = WriteFile(QStringLiteral("second.bmp"), MonoPage(40, 20).ToBmp());
    ShowForm();
    LoadThroughDialog([&](QFileDialog& Dialog) {
        QTest::keyClicks(FileNameField(Dialog), first);
        QTest::keyClick(Dialog.windowHandle(), Qt::Key_Return);
    });
    QCOMPARE(form_->LabelFile->text(), first);

    LoadThroughDialog([&](QFileDialog& Dialog) {
        QLineEdit* field = FileNameField(Dialog);
        // The second opening starts in the folder of the file chosen last, with its bare name
        // filled in and selected, so typing replaces it.
        QCOMPARE(Dialog.directory().absolutePath(), QDir(dir_->path()).absolutePath());
        QCOMPARE(field->text(), QStringLiteral("first.bmp"));
        QCOMPARE(field->selectedText(), QStringLiteral("first.bmp"));
        QTest::keyClicks(field, QStringLiteral("second.bmp"));
        QTest::keyClick(Dialog.windowHandle(), Qt::Key_Return);
    });
    QCOMPARE(form_->LabelFile->text(), second);

    // What a cancelled dialog was left holding is selected at the next opening.
    LoadThroughDialog([&](QFileDialog& Dialog) {
        // Escape cancels, leaving "xyz" typed in the field.
        QTest::keyClicks(FileNameField(Dialog), QStringLiteral("xyz"));
        QTest::keyClick(Dialog.windowHandle(), Qt::Key_Escape);
    });
    LoadThroughDialog([&](QFileDialog& Dialog) {
        QLineEdit* field = FileNameField(Dialog);
        // Whatever the field holds, all of it is selected.
        QVERIFY(!field->text().isEmpty());
        QCOMPARE(field->selectedText(), field->text());
    });
    // Neither cancelled opening loaded anything.
    QCOMPARE(form_->LabelFile->text(), second);
}

void MainFormTest::linksAreDrawnBlueAndUnderlined_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("LabelWeb") << true;
    QTest::newRow("LabelMail") << true;
    QTest::newRow("Label1") << false;  // the notice beside them: black, plain
}

void MainFormTest::linksAreDrawnBlueAndUnderlined()
{
    QFETCH(bool, link);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // The button face colour is the background that ink is measured against.
    const QRgb face = form_->palette().color(QPalette::Button).rgb();
    const auto* label = form_->findChild<QLabel*>(QString::fromLatin1(QTest::currentDataTag()));
    // The form's drawing over the label's rectangle, background included.
    const QImage image = form_->grab(label->geometry()).toImage();
    int ink = 0;
    int blue = 0;
    bool underlined = false;
    for (int y = 0; y < image.height(); ++y) {
        int rowInk = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (!IsInk(image.pixel(x, y), face)) continue;
            ++ink;
            ++rowInk;
            if (IsBlue(image.pixel(x, y))) ++blue;
        }
        // A row counts as the underline when ink covers nine tenths of the width: 90 of 100
        // pixels.
        underlined = underlined || rowInk >= image.width() * 9 / 10;
    }
    // Enough ink to show that text was drawn at all.
    QVERIFY(ink > 50);
    // A link's ink is all blue; the plain label has none.
    QCOMPARE(blue, link ? ink : 0);
    QCOMPARE(underlined, link);
}

void MainFormTest::framesCarryTheirCaptionOnTheLineAndControlsInside_data()
{
    QTest::addColumn<int>("controls");
    QTest::newRow("RadioGroupTipo") << 3;
    // Direct children: two labels and two fields here, three of each in GroupBox2, the three radio
    // buttons and the results box alone.
    QTest::newRow("GroupBox1") << 4;
    QTest::newRow("GroupBox2") << 6;
    QTest::newRow("GroupBox3") << 1;
}

void MainFormTest::framesCarryTheirCaptionOnTheLineAndControlsInside()
{
    QFETCH(int, controls);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    auto* frame = form_->findChild<QGroupBox*>(QString::fromLatin1(QTest::currentDataTag()));
    const QRgb face = form_->palette().color(QPalette::Button).rgb();
    // The frame's own drawing, without the controls in it.
    QImage drawn(frame->size(), QImage::Format_RGB32);
    // Filled with the face colour first, since empty render flags draw neither the background nor
    // the children.
    drawn.fill(face);
    frame->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());

    // Lines of at least 20 pixels are the frame's edges; the caption's strokes are shorter.
    const QList<QRect> lines = LongLines(drawn, face, 20);
    QVERIFY(!lines.isEmpty());
    const auto onALine = [&](int X, int Y) {
        return std::any_of(lines.begin(), lines.end(), [&](const QRect& Line) { return Line.contains(X, Y); });
    };
    int topLine = frame->height();
    // The topmost long line is the frame's top edge.
    for (const QRect& line : lines) topLine = std::min(topLine, line.top());
    int captionTop = frame->height();
    int captionBottom = -1;
    // Every dark pixel not on a frame line is taken as part of the caption.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 128 && !onALine(x, y)) {
                captionTop = std::min(captionTop, y);
                captionBottom = std::max(captionBottom, y);
            }
    // The caption must straddle the top edge: rows 2 to 12 around an edge at row 7 pass; with no
    // caption, captionBottom stays -1 and fails.
    QVERIFY2(captionTop < topLine && topLine < captionBottom,
             qPrintable(QStringLiteral("caption rows %1 to %2, top line %3").arg(captionTop).arg(captionBottom).arg(topLine)));

    const QList<QWidget*> children = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), controls);
    // No child control may overlap any frame line.
    for (const QWidget* child : children)
        for (const QRect& line : lines)
            QVERIFY2(!child->geometry().intersects(line),
                     qPrintable(QStringLiteral("%1 crosses the line at %2,%3 %4x%5")
                                    .arg(child->objectName().isEmpty() ? child->metaObject()->className() : child->objectName())
                                    .arg(line.x())
                                    .arg(line.y())
                                    .arg(line.width())
                                    .arg(line.height())));
}

// Qt appends a display name, once one is set, to every window title the desktop
// shows; the application's name alone is never appended.
void MainFormTest::messageBoxTitlesGetNothingAppended()
{
    // main has already called NameApplication.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quintrel"));
    // The display name follows the application name only while none was set, so this shows that
    // NameApplication set none.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const bool displayNameFollowsName = QGuiApplication::applicationDisplayName() == u"probe";
    // Restored before the check, so a failure still leaves the name as main set it.
    NameApplication();
    QVERIFY(displayNameFollowsName);

    QString title;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    // The saved real function, which the timer above answers.
    defaultErrorBox_(QStringLiteral("Invalid bitmap file !"));
    // The title is the application name alone, with nothing added.
    QCOMPARE(title, QStringLiteral("Quintrel"));
}

void MainFormTest::numberBeyondThirtyTwoBitsSettlesAtItsBound_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("settled");
    // Values past 32 bits of either sign, one with a leading plus, and the first value above the
    // largest int.
    QTest::newRow("above, Max Len") << "SpinEditMaxLen" << "99999999999" << "63";
    QTest::newRow("above, Max per Image") << "SpinEditExpectedCodes" << "+99999999999999999999" << "1023";
    QTest::newRow("below, Head Size") << "SpinEditHeight" << "-99999999999" << "0";
    QTest::newRow("just above 32 bits") << "SpinEditStep" << "2147483648" << "128";
}

void MainFormTest::numberBeyondThirtyTwoBitsSettlesAtItsBound()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, settled);
    ShowForm();
    auto* edit = form_->findChild<SpinEdit*>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // While focused, the text keeps what was typed and SettledValue already gives the bound.
    QCOMPARE(edit->SettledValue(), settled.toInt());
    // Tab leaves the field and its text settles at the same bound.
    PressKeys(Qt::Key_Tab, Qt::NoModifier);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), settled);
}

void MainFormTest::readBringsTheFirstCodeIntoViewAndTheReportToItsStart()
{
    ShowForm();
    // Two codes; the first is the one placed at 1500, 2400.
    Load(WriteFile(QStringLiteral("a4.bmp"), PageWithCodes({{1500, 2400}, {300, 3000}})));
    ClickRead();
    // Three heading lines, then five for each code.
    QVERIFY2(MemoLines(*form_).size() == 3 + 2 * 5, qPrintable(MemoLines(*form_).join(u'|')));
    const QRect area = ReportedArea(*form_);
    // The area lies in a 300-pixel square that starts 10 rows above where the first code was
    // placed.
    QVERIFY2(QRect(1500, 2390, 300, 300).contains(area), qPrintable(MemoLines(*form_).join(u'|')));

    const QScrollBar* across = form_->ScrollBox1->horizontalScrollBar();
    const QScrollBar* down = form_->ScrollBox1->verticalScrollBar();
    // The part of the picture in view, in picture pixels at zoom 1, from the scroll positions.
    const QRect shown(QPoint(across->value(), down->value()), form_->ScrollBox1->viewport()->size());
    QVERIFY2(shown.contains(area), qPrintable(QStringLiteral("shown from %1,%2").arg(shown.x()).arg(shown.y())));

    // The report is long enough to scroll, yet it is shown from its first line.
    QVERIFY(form_->Memo1->verticalScrollBar()->maximum() > 0);
    QCOMPARE(form_->Memo1->verticalScrollBar()->value(), 0);
    QCOMPARE(form_->Memo1->cursorForPosition(QPoint(1, 1)).block().text(), QStringLiteral("Total Codes Found: 2"));
}

void MainFormTest::zoomKeysStepFitAndReturnToOneToOne()
{
    ShowForm();
    Load(WriteFile(QStringLiteral("a4.bmp"), PageWithCodes({})));
    form_->SpinEditMinLen->setFocus();  // the keys work wherever the focus is
    PictureView* view = form_->Image1;
    const QSize page(2480, 3508);

    // Each zoom step multiplies by the fourth root of two.
    PressKeys(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->Zoom(), std::exp2(0.25));
    // Ctrl+= and Ctrl with the keypad plus also zoom in, making three steps in all.
    PressKeys(Qt::Key_Equal, Qt::ControlModifier);
    PressKeys(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(view->Zoom(), std::exp2(0.75));
    QCOMPARE(view->size(), ZoomedSize(page, std::exp2(0.75)));
    // Three steps out return exactly to 1:1.
    PressKeys(Qt::Key_Minus, Qt::ControlModifier, 3);
    QCOMPARE(view->Zoom(), 1.0);
    QCOMPARE(view->size(), page);

    // At fit zoom the whole page fits the box with no scroll range, one side filling it to within
    // a pixel.
    PressKeys(Qt::Key_0, Qt::ControlModifier);
    const QSize box = form_->ScrollBox1->maximumViewportSize();
    QVERIFY(view->width() <= box.width() && view->height() <= box.height());
    QVERIFY(view->width() >= box.width() - 1 || view->height() >= box.height() - 1);
    QCOMPARE(form_->ScrollBox1->verticalScrollBar()->maximum(), 0);
    QCOMPARE(form_->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    const double fit = view->Zoom();
    // Zooming out stops at the fit zoom.
    PressKeys(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->Zoom(), fit);  // no smaller than the whole page

    PressKeys(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(view->Zoom(), 1.0);
    QCOMPARE(view->size(), page);
    // The keys never reached the focused field: it keeps the focus and its default text.
    QVERIFY(form_->SpinEditMinLen->hasFocus());
    QCOMPARE(form_->SpinEditMinLen->text(), QStringLiteral("3"));
}

void MainFormTest::ctrlWheelZoomsAboutThePointer()
{
    ShowForm();
    Load(WriteFile(QStringLiteral("a4.bmp"), PageWithCodes({})));
    PictureBox* box = form_->ScrollBox1;
    QScrollBar* across = box->horizontalScrollBar();
    QScrollBar* down = box->verticalScrollBar();
    // Scrolled so that viewport point 150, 100 lies over picture point 850, 1300.
    across->setValue(700);
    down->setValue(1200);
    const QPointF pointer(150, 100);
    const auto pictureUnderPointer = [&] {
        // Viewport point plus scroll position, divided by the zoom.
        return (pointer + QPointF(across->value(), down->value())) / form_->Image1->Zoom();
    };
    const QPointF before = pictureUnderPointer();

    // One notch with Ctrl zooms one step in, keeping the same picture point under the pointer to
    // within 2 pixels.
    SendWheel(box->viewport(), pointer, 120, Qt::ControlModifier);
    QCOMPARE(form_->Image1->Zoom(), std::exp2(0.25));
    QVERIFY((pictureUnderPointer() - before).manhattanLength() < 2);
    // Two half notches out add up to one step, back to 1:1.
    for (int half = 0; half < 2; ++half) SendWheel(box->viewport(), pointer, -60, Qt::ControlModifier);
    QCOMPARE(form_->Image1->Zoom(), 1.0);
    QVERIFY((pictureUnderPointer() - before).manhattanLength() < 2);

    // Without Ctrl the wheel scrolls the page down and leaves the zoom alone.
    SendWheel(box->viewport(), pointer, -120, Qt::NoModifier);
    QCOMPARE(form_->Image1->Zoom(), 1.0);
    QVERIFY(down->value() > 1200);
}

void MainFormTest::magnifiedViewShowsEachPixelAsASquare()
{
    // Read first, so the picture shown is the marked colour copy.
    Load(WriteFile(QStringLiteral("i2of5.bmp"), testing::ZintBmp("C25INTER", "12345670")));
    ClickRead();
    ShowForm();
    // Four steps of the fourth root of two make exactly 2.
    PressKeys(Qt::Key_Plus, Qt::ControlModifier, 4);
    QCOMPARE(form_->Image1->Zoom(), 2.0);
    const QImage picture = form_->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = form_->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), picture.size() * 2);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1)})
                if (shown.pixel(2 * x + corner.x(), 2 * y + corner.y()) != picture.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("picture pixel %1,%2").arg(x).arg(y)));
}

void MainFormTest::reducedViewKeepsMarksAndThinLinesInPlace_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fit");  // else one step out from 1:1
    // A page wider than tall that fit reduces, and a taller one taken one step out from 1:1.
    QTest::newRow("whole page, kept between repaints") << QSize(3200, 1600) << true;
    QTest::newRow("larger view, made in strips") << QSize(3200, 2000) << false;
}

void MainFormTest::reducedViewKeepsMarksAndThinLinesInPlace()
{
    QFETCH(QSize, size);
    QFETCH(bool, fit);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A red band in rows 200 to 215 and a black line one pixel wide in column 300.
    for (int y = 200; y < 216; ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 0; y < picture.height(); ++y) picture.setPixel(300, y, qRgb(0, 0, 0));
    ShowForm();
    PictureBox* box = form_->ScrollBox1;
    box->ShowPicture(picture);
    if (fit)
        box->ZoomToFit();
    else
        box->ZoomOut();
    // Scrolled to the top-left so viewport and picture positions differ only by the zoom.
    box->horizontalScrollBar()->setValue(0);
    box->verticalScrollBar()->setValue(0);
    const double zoom = form_->Image1->Zoom();
    QVERIFY(zoom < 1.0);
    const QImage shown = box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Row 208, the band's middle, must still show mostly red once scaled down.
    const QRgb band = shown.pixel(10, static_cast<int>(208 * zoom));
    QVERIFY2(qRed(band) > 200 && qGreen(band) < 100, qPrintable(QString::number(band, 16)));
    const int lineColumn = static_cast<int>(300 * zoom);
    int darkest = 255;
    // Within a pixel of its scaled column the thin line must still darken the view; five pixels
    // right of it the view must be pure white.
    for (int x = lineColumn - 1; x <= lineColumn + 1; ++x) darkest = std::min(darkest, qGray(shown.pixel(x, 100)));
    QVERIFY2(darkest < 230, "a one-pixel line still shows");
    QCOMPARE(qGray(shown.pixel(lineColumn + 5, 100)), 255);

    // A mark drawn later, as a read draws it, shows at the next repaint.
    QPainter(&form_->Image1->Picture()).fillRect(QRect(400, 0, 40, size.height()), Qt::blue);
    // The blue strip was painted straight into the picture the view shows; update() alone must
    // bring it into the next repaint.
    form_->Image1->update();
    const QImage marked = box->viewport()->grab().toImage();
    // Column 420 is the middle of the blue strip.
    QCOMPARE(marked.pixel(static_cast<int>(420 * zoom), 100), qRgb(0, 0, 255));
}

void MainFormTest::newPictureStartsAtTopLeftAtOneToOne()
{
    ShowForm();
    const QString page = WriteFile(QStringLiteral("a4.bmp"), PageWithCodes({}));
    Load(page);
    // Zoomed in two steps and scrolled, so that the reload's reset shows.
    PressKeys(Qt::Key_Plus, Qt::ControlModifier, 2);
    form_->ScrollBox1->horizontalScrollBar()->setValue(500);
    form_->ScrollBox1->verticalScrollBar()->setValue(900);
    Load(page);
    // Loading, even the same file again, returns to 1:1 at the top-left.
    QCOMPARE(form_->Image1->Zoom(), 1.0);
    QCOMPARE(form_->Image1->size(), QSize(2480, 3508));
    QCOMPARE(form_->ScrollBox1->horizontalScrollBar()->value(), 0);
    QCOMPARE(form_->ScrollBox1->verticalScrollBar()->value(), 0);
    QCOMPARE(form_->Image1->pos(), QPoint(0, 0));
}

void MainFormTest::longPathIsElidedInTheMiddle()
{
    QString folder = dir_->path();
    // Six nested folders with long names make a path too long for the label.
    for (int depth = 0; depth < 6; ++depth) folder += QStringLiteral("/a folder with a rather long name %1").arg(depth);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/page.bmp");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = MonoPage(30, 20).ToBmp();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();

    Load(path);
    const QString shown = form_->LabelFile->text();
    // The middle is replaced with an ellipsis; the start and the file name stay.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.startsWith(dir_->path().left(4)));
    QVERIFY(shown.endsWith(QStringLiteral("/page.bmp")));
    // The shortened text fits within the picture box's width, and the tooltip holds the whole
    // path.
    QVERIFY(form_->LabelFile->width() <= form_->ScrollBox1->width());
    QCOMPARE(form_->LabelFile->toolTip(), path);
    QVERIFY(form_->ButtonRead->isEnabled());

    const QString shortPath = WriteFile(QStringLiteral("short.bmp"), bytes);
    // A short path is shown whole.
    Load(shortPath);
    QCOMPARE(form_->LabelFile->text(), shortPath);
    QCOMPARE(form_->LabelFile->toolTip(), shortPath);
}

void MainFormTest::zoomStepsFollowTheLadder_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");  // with a floor of 1/8
    const double step = std::exp2(0.25);
    // The rungs are powers of the fourth root of two; a zoom between rungs goes to the next rung
    // above or below it.
    QTest::newRow("1:1") << 1.0 << step << 1.0 / step;
    QTest::newRow("one step in") << step << std::exp2(0.5) << 1.0;
    QTest::newRow("between steps") << 1.1 << step << 1.0;
    QTest::newRow("two") << 2.0 << 2.0 * step << 2.0 / step;
    // At MaxZoom zooming in stays put.
    QTest::newRow("largest") << MaxZoom << MaxZoom << MaxZoom / step;
    // 0.13 steps out only as far as the floor, 0.125.
    QTest::newRow("near the floor") << 0.13 << std::exp2(-2.75) << 0.125;
    // Below the floor, zooming out leaves the zoom as it is, while zooming in goes to the rung
    // above, 2 to the power -3.25.
    QTest::newRow("below the floor") << 0.1 << std::exp2(-3.25) << 0.1;
}

void MainFormTest::zoomStepsFollowTheLadder()
{
    QFETCH(double, zoom);
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(ZoomedIn(zoom), in);
    QCOMPARE(ZoomedOut(zoom, 0.125), out);
    // One step in from 1:1 and one step out return exactly to 1.0.
    QCOMPARE(ZoomedOut(ZoomedIn(1.0), 0.125), 1.0);

    // Fit takes the smaller ratio: 637/2480 is about 0.257 and 293/3508 about 0.084, so the height
    // decides and the size comes to 207 x 293.
    QCOMPARE(FitZoom({2480, 3508}, {637, 293}), 293.0 / 3508);
    QCOMPARE(ZoomedSize({2480, 3508}, 293.0 / 3508), QSize(207, 293));
    // A picture far smaller than the box is capped at MaxZoom.
    QCOMPARE(FitZoom({5, 5}, {637, 293}), MaxZoom);
    // Neither side of a zoomed size falls below one pixel: 3 times 0.001 gives 1.
    QCOMPARE(ZoomedSize({3, 3000}, 0.001), QSize(1, 3));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Named before any test runs, since the tests check the titles and display name it sets.
    NameApplication();
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFormTest.moc"
