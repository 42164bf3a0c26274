#include "ui/Dialogs.h"
#include "ui/LinkLabel.h"
#include "ui/MainForm.h"
#include "ui/PictureIO.h"
#include "ui/PictureView.h"
#include "ui/RadioGroup.h"
#include "ui/Report.h"
#include "ui/SpinEdit.h"

#include "dibunit/Exception.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quintrel;
using quintrel::testing::BmpBuilder;
using quintrel::testing::BmpLayout;
using quintrel::testing::MonoPage;

namespace {

struct ShownBox {
    QString Title;
    QString Text;
};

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
    TRect area{Page.Width(), Page.Height(), -1, -1};
    for (int y = 0; y < Page.Height(); ++y)
        for (int x = 0; x < Page.Width(); ++x)
            if (Page.Black(x, y)) {
                area.Left = std::min(area.Left, x);
                area.Right = std::max(area.Right, x + 1);
                area.Top = std::min(area.Top, y);
                area.Bottom = std::max(area.Bottom, y + 1);
            }
    area.Top = std::max(area.Top - 1, 0);
    return area;
}

// Puts text in a field as a paste would, past any check of the characters.
void SetFieldText(SpinEdit* Field, const QString& Text)
{
    Field->findChild<QLineEdit*>()->setText(Text);
}

QStringList MemoLines(const TForm1& Form)
{
    const QString text = Form.Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

public slots:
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
    void readOfAWidePageMarksItInOneBit();
    void readEndedByAnExceptionShowsItsMessage();
    void exceptionOfAHandlerGoesToTheErrorBox();
    void noCodeBoxIsAnInformationBoxWithOneOkButton();

    void linkLabelsOpenTheWebAndMailAddresses();
    void exitClosesTheWindow();

private:
    QString WriteFile(const QString& Name, const std::vector<std::uint8_t>& Bytes);
    void Load(const QString& Path);
    void ClickLoad(const QString& Path);
    void ClickRead();

    std::function<QString(QFileDialog&)> defaultOpenDialog_;
    std::function<void(QWidget*, const QString&, const QString&)> defaultInformationBox_;
    std::function<void(const QString&)> defaultErrorBox_;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    QString chosenFile_;
    QList<ShownBox> informationBoxes_;
    QStringList errorBoxes_;
    QList<QUrl> openedUrls_;
};

void MainFormTest::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    defaultOpenDialog_ = RunOpenDialog;
    defaultInformationBox_ = ShowInformationBox;
    defaultErrorBox_ = ShowErrorBox;
    RunOpenDialog = [this](QFileDialog&) { return chosenFile_; };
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
    dir_ = std::make_unique<QTemporaryDir>();
    form_ = std::make_unique<TForm1>();
    chosenFile_.clear();
    informationBoxes_.clear();
    errorBoxes_.clear();
    openedUrls_.clear();
}

void MainFormTest::cleanup()
{
    form_.reset();
    dir_.reset();
}

QString MainFormTest::WriteFile(const QString& Name, const std::vector<std::uint8_t>& Bytes)
{
    const QString path = dir_->filePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
    return path;
}

void MainFormTest::Load(const QString& Path)
{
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
    QVERIFY(form_->ButtonRead->isEnabled());
    QTest::mouseClick(form_->ButtonRead, Qt::LeftButton);
}

void MainFormTest::startsWithTheDefaults()
{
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
    const QWidget* expectedParent = parent == u"Form1" ? form_.get() : form_->findChild<QWidget*>(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    QCOMPARE(control->pos(), place.topLeft());
    if (!place.size().isEmpty()) QCOMPARE(control->size(), place.size());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->size(), label->sizeHint());
        if (!caption.isEmpty()) QCOMPARE(label->text(), caption);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
    if (auto* box = qobject_cast<QGroupBox*>(control)) QCOMPARE(box->title(), caption);
}

void MainFormTest::windowHasAFixedDialogFrameAndItsFont()
{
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
    const QStringList expected = {"ButtonRead",     "RadioGroupTipo", "ScrollBox1",
                                  "ButtonLoad",     "SpinEditHeight", "SpinEditStep",
                                  "SpinEditExpectedCodes", "SpinEditMinLen", "SpinEditMaxLen",
                                  "Memo1",          "ButtonExit"};
    // Each widget of the chain stands for the named control it belongs to.
    const auto controlOf = [&](QWidget* Widget) {
        for (; Widget && Widget != form_.get(); Widget = Widget->parentWidget())
            if (expected.contains(Widget->objectName())) return Widget->objectName();
        return QString();
    };
    QStringList visited;
    QWidget* widget = form_->ButtonRead;
    do {
        const QString control = controlOf(widget);
        if ((widget->focusPolicy() & Qt::TabFocus) && !control.isEmpty() && (visited.isEmpty() || visited.last() != control))
            visited.append(control);
        widget = widget->nextInFocusChain();
    } while (widget != form_->ButtonRead);
    QCOMPARE(visited, expected);
}

void MainFormTest::oneBitPictureEnablesReadAndDeeperOnesDisableIt()
{
    const QString mono = WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp());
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
        QCOMPARE(form_->Image1->Picture().size(), QSize(static_cast<int>(bytes[18]), static_cast<int>(bytes[22])));
        QCOMPARE(form_->Image1->size(), form_->Image1->Picture().size());
    }

    Load(mono);
    QVERIFY(form_->ButtonRead->isEnabled());
}

void MainFormTest::tifInAnyCaseAndACancelledDialogChangeNothing()
{
    const QString mono = WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp());
    const std::vector<std::uint8_t> other = MonoPage(50, 40).ToBmp();
    Load(mono);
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
    const QString renamedPng = WriteFile(QStringLiteral("renamed.bmp"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const QString missing = dir_->filePath(QStringLiteral("missing.bmp"));
    for (const QString& path : {renamedPng, missing}) {
        errorBoxes_.clear();
        ClickLoad(path);
        QCOMPARE(errorBoxes_.size(), 1);
        QVERIFY2(errorBoxes_[0].contains(path), qPrintable(errorBoxes_[0]));
        QCOMPARE(form_->LabelFile->text(), QStringLiteral("No file selected !"));
        QVERIFY(!form_->ButtonRead->isEnabled());
    }

    Load(WriteFile(QStringLiteral("mono.bmp"), MonoPage(30, 20).ToBmp()));
    ClickLoad(renamedPng);
    QVERIFY(form_->ButtonRead->isEnabled());
    QVERIFY(form_->LabelFile->text().endsWith(QStringLiteral("mono.bmp")));
    QCOMPARE(form_->Image1->Picture().size(), QSize(30, 20));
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
        for (const char* text : {"abc", "", "-"}) {
            SetFieldText(field.Field, QLatin1String(text));
            QCOMPARE(field.Field->Value(), field.Minimum);
        }
    }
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
    QTest::keyClicks(field, QStringLiteral("2000"));
    QCOMPARE(field->text(), QStringLiteral("2000"));
    QCOMPARE(field->Value(), 2000);
    QCOMPARE(form_->ReadSettings().MaxCodes, 1023);

    form_->SpinEditMinLen->setFocus();
    QCOMPARE(field->text(), QStringLiteral("1023"));
    QCOMPARE(field->Value(), 1023);

    form_->SpinEditMinLen->selectAll();
    QTest::keyClicks(form_->SpinEditMinLen, QStringLiteral("x"));
    QCOMPARE(form_->SpinEditMinLen->Value(), 1);
    field->setFocus();
    QCOMPARE(form_->SpinEditMinLen->text(), QStringLiteral("1"));
}

void MainFormTest::arrowsNeverLeaveTheRange()
{
    SpinEdit* field = form_->SpinEditHeight;
    field->setValue(128);
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->Value(), 128);
    field->setValue(0);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->Value(), 0);
    SetFieldText(field, QStringLiteral("500"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->Value(), 128);
    SetFieldText(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->Value(), 1);
    field->stepBy(1000);
    QCOMPARE(field->Value(), 128);
}

void MainFormTest::minimumLengthAboveMaximumIsAccepted()
{
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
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
    const std::vector<std::uint8_t> bmp = testing::ZintBmp("C25INTER", "12345670");
    const TRect area = ExpectedArea(MonoPage::FromBmp(bmp));
    Load(WriteFile(QStringLiteral("i2of5.bmp"), bmp));
    ClickRead();

    QVERIFY(errorBoxes_.isEmpty());
    QVERIFY(informationBoxes_.isEmpty());
    const QStringList lines = MemoLines(*form_);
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
    QVERIFY(!form_->ButtonRead->isEnabled());

    // The first band, rows 0 to 6, is marked on the displayed picture.
    const QImage& picture = form_->Image1->Picture();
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
    Load(QStringLiteral(QUINTREL_SAMPLES_DIR "/") + file);
    QTest::mouseClick(form_->RadioGroupTipo->Item(symbology), Qt::LeftButton);
    ClickRead();
    const QStringList lines = MemoLines(*form_);
    QVERIFY2(lines.size() == 8, qPrintable(lines.join(u'|') + errorBoxes_.join(u'|')));
    QCOMPARE(lines[4], QStringLiteral("Data: ") + data);
    QCOMPARE(lines[6], QStringLiteral("Check: Valid"));
}

void MainFormTest::readThatFindsNothingShowsTheBoxAndKeepsReadEnabled()
{
    Load(WriteFile(QStringLiteral("blank.bmp"), MonoPage(200, 100).ToBmp()));
    form_->Memo1->setPlainText(QStringLiteral("left from before"));
    ClickRead();
    QVERIFY(errorBoxes_.isEmpty());
    QCOMPARE(informationBoxes_.size(), 1);
    QCOMPARE(informationBoxes_[0].Title, QStringLiteral("Information"));
    QCOMPARE(informationBoxes_[0].Text, NoCodeFoundLines().join(u'\n'));
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    QVERIFY(form_->ButtonRead->isEnabled());
    QCOMPARE(form_->Image1->Picture().format(), QImage::Format_Mono);

    ClickRead();
    QCOMPARE(informationBoxes_.size(), 2);
}

void MainFormTest::readOfAWidePageMarksItInOneBit()
{
    MonoPage page(2400, 300);
    page.Blit(testing::DrawWithZint("C25INTER", "12345670"), 1000, 110);
    Load(WriteFile(QStringLiteral("wide.bmp"), page.ToBmp(false)));
    ClickRead();
    const QStringList lines = MemoLines(*form_);
    QVERIFY2(lines.size() == 8, qPrintable(lines.join(u'|')));
    QCOMPARE(lines[4], QStringLiteral("Data: 12345670"));
    QVERIFY(!form_->ButtonRead->isEnabled());
    const QImage& picture = form_->Image1->Picture();
    QCOMPARE(picture.format(), QImage::Format_Mono);
    QVERIFY2(picture != LoadPicture(form_->LabelFile->text()), "the picture is marked");
}

void MainFormTest::readEndedByAnExceptionShowsItsMessage()
{
    form_->ButtonRead->setEnabled(true);  // no picture to write for the read
    ClickRead();
    QCOMPARE(errorBoxes_.size(), 1);
    QVERIFY(informationBoxes_.isEmpty());
    QVERIFY(form_->Memo1->toPlainText().isEmpty());
    QVERIFY_THROWS_EXCEPTION(Exception, form_->ButtonReadClick());
}

void MainFormTest::exceptionOfAHandlerGoesToTheErrorBox()
{
    bool after = false;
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
    defaultInformationBox_(form_.get(), QStringLiteral("Information"), NoCodeFoundLines().join(u'\n'));
    QCOMPARE(title, QStringLiteral("Information"));
    QCOMPARE(text, NoCodeFoundLines().join(u'\n'));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons.size(), 1);
}

void MainFormTest::linkLabelsOpenTheWebAndMailAddresses()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "OpenUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "OpenUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "OpenUrl");
    QTest::mouseClick(form_->LabelWeb, Qt::LeftButton);
    QTest::mouseClick(form_->LabelMail, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    QCOMPARE(openedUrls_.size(), 2);
    QCOMPARE(openedUrls_[0], QUrl(form_->LabelWeb->text()));
    QCOMPARE(openedUrls_[1], QUrl(QStringLiteral("mailto:") + form_->LabelMail->text()));
}

void MainFormTest::exitClosesTheWindow()
{
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTest::mouseClick(form_->ButtonExit, Qt::LeftButton);
    QVERIFY(!form_->isVisible());
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setApplicationDisplayName(QLatin1String(ApplicationTitle));
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFormTest.moc"
