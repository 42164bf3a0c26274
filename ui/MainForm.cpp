#include "MainForm.h"

#include "CaptionedFrame.h"
#include "Dialogs.h"
#include "LinkLabel.h"
#include "Overlay.h"
#include "PictureBox.h"
#include "PictureIO.h"
#include "PictureView.h"
#include "RadioGroup.h"
#include "Report.h"
#include "SpinEdit.h"
#include "Deployment.h"

#include "engine/ScanDriver.h"
#include "engine/TickCount.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <utility>

namespace quintrel {

TForm1* Form1 = nullptr;

namespace {

constexpr QPoint FormPlace(221, 127);
constexpr QSize FormClientSize(667, 554);

// "MS Sans Serif" at 11 pixels. Where it is missing, a face of about its widths
// stands in, so the labels keep clear of the fields beside them; failing those, the
// system's sans font.
QFont FormFont()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

template <typename Control>
Control* Placed(Control* Widget, const char* Name, const QRect& Place)
{
    Widget->setObjectName(QLatin1String(Name));
    Widget->setGeometry(Place);
    return Widget;
}

// Labels take the size of their text.
template <typename Label = QLabel>
Label* NewLabel(const QString& Text, const char* Name, const QPoint& Place, QWidget* Parent)
{
    auto* label = new Label(Text, Parent);
    label->setObjectName(QLatin1String(Name));
    label->move(Place);
    label->adjustSize();
    return label;
}

} // namespace

// Its name, not a display name: Qt appends a display name to every window title, so
// the "Information" box would read "Information — Quintrel".
void NameApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(ApplicationTitle));
}

TForm1::TForm1(QWidget* Parent) : QWidget(Parent)
{
    Form1 = this;
    setWindowTitle(QLatin1String(ApplicationTitle));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(FormFont());  // before the controls, which take their sizes from it
    move(FormPlace);
    setFixedSize(FormClientSize);
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    AddZoomKeys();
    ShowReadAvailability();
}

TForm1::~TForm1()
{
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls()
{
    ButtonLoad = Placed(new QPushButton(QStringLiteral("Load..."), this), "ButtonLoad", {16, 12, 75, 25});
    ButtonRead = Placed(new QPushButton(QStringLiteral("Read !"), this), "ButtonRead", {100, 12, 75, 25});
    ButtonExit = Placed(new QPushButton(QStringLiteral("Exit"), this), "ButtonExit", {184, 12, 75, 25});
    LabelFile = NewLabel(QStringLiteral("No file selected !"), "LabelFile", {16, 44}, this);

    ScrollBox1 = Placed(new PictureBox(this), "ScrollBox1", {16, 64, 641, 297});
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    Image1 = ScrollBox1->View();
    Image1->setObjectName(QStringLiteral("Image1"));

    RadioGroupTipo =
        Placed(new RadioGroup(QStringLiteral("Type"), SymbologyNames(), this), "RadioGroupTipo", {16, 368, 165, 73});
    RadioGroupTipo->SetItemIndex(syI2of5);

    GroupBox1 = Placed(new CaptionedFrame(QStringLiteral("Virtual Laser"), this), "GroupBox1", {16, 448, 161, 73});
    Label6 = NewLabel(QStringLiteral("Head Size"), "Label6", {24, 20}, GroupBox1);
    SpinEditHeight = Placed(new SpinEdit(HeadSizeRange, GroupBox1), "SpinEditHeight", {84, 15, 61, 22});
    Label7 = NewLabel(QStringLiteral("Moving Step"), "Label7", {12, 44}, GroupBox1);
    SpinEditStep = Placed(new SpinEdit(MovingStepRange, GroupBox1), "SpinEditStep", {84, 43, 61, 22});

    GroupBox2 = Placed(new CaptionedFrame(QStringLiteral("Expected Codes"), this), "GroupBox2", {184, 368, 165, 153});
    Label8 = NewLabel(QStringLiteral("Max per Image"), "Label8", {12, 24}, GroupBox2);
    SpinEditExpectedCodes =
        Placed(new SpinEdit(MaxCodesRange, GroupBox2), "SpinEditExpectedCodes", {92, 19, 61, 22});
    Label9 = NewLabel(QStringLiteral("Min Len"), "Label9", {43, 52}, GroupBox2);
    SpinEditMinLen = Placed(new SpinEdit(MinLenRange, GroupBox2), "SpinEditMinLen", {92, 47, 61, 22});
    Label10 = NewLabel(QStringLiteral("Max Len"), "Label10", {40, 80}, GroupBox2);
    SpinEditMaxLen = Placed(new SpinEdit(MaxLenRange, GroupBox2), "SpinEditMaxLen", {92, 75, 61, 22});

    GroupBox3 = Placed(new CaptionedFrame(QStringLiteral("Results"), this), "GroupBox3", {356, 368, 301, 153});
    Memo1 = Placed(new QPlainTextEdit(GroupBox3), "Memo1", {8, 20, 285, 129});
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    QPalette buttonFace;
    buttonFace.setColor(QPalette::Base, palette().color(QPalette::Button));
    Memo1->setPalette(buttonFace);

    Label1 = NewLabel(QString::fromUtf8(deployment::Notice), "Label1", {20, 532}, this);
    LabelWeb = NewLabel<LinkLabel>(QString::fromUtf8(deployment::WebAddress), "LabelWeb", {268, 532}, this);
    LabelMail = NewLabel<LinkLabel>(QString::fromUtf8(deployment::MailAddress), "LabelMail", {396, 532}, this);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilter(QLatin1String(PictureFileFilter));
    // Qt's own dialog matches the pattern in any letter case, as the filter means;
    // a desktop's native dialog may not.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
}

void TForm1::SetTabOrder()
{
    QWidget* const order[] = {
        ButtonRead,     RadioGroupTipo->Item(0), RadioGroupTipo->Item(1), RadioGroupTipo->Item(2),
        ScrollBox1,     ButtonLoad,              SpinEditHeight,          SpinEditStep,
        SpinEditExpectedCodes,                   SpinEditMinLen,          SpinEditMaxLen,
        Memo1,          ButtonExit,
    };
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::ConnectHandlers()
{
    const auto handler = [this](void (TForm1::*Handler)()) {
        return [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); };
    };
    connect(ButtonLoad, &QPushButton::clicked, this, handler(&TForm1::ButtonLoadClick));
    connect(ButtonRead, &QPushButton::clicked, this, handler(&TForm1::ButtonReadClick));
    connect(ButtonExit, &QPushButton::clicked, this, handler(&TForm1::ButtonExitClick));
    connect(LabelWeb, &LinkLabel::Clicked, this, handler(&TForm1::LabelWebClick));
    connect(LabelMail, &LinkLabel::Clicked, this, handler(&TForm1::LabelMailClick));
}

// The keys work wherever the focus is in the window.
void TForm1::AddZoomKeys()
{
    const auto add = [this](const QKeySequence& Keys, void (PictureBox::*Zoom)()) {
        connect(new QShortcut(Keys, this), &QShortcut::activated, ScrollBox1, Zoom);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), &PictureBox::ZoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PictureBox::ZoomIn);  // plus without Shift
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), &PictureBox::ZoomOut);
    add(QKeySequence(Qt::CTRL | Qt::Key_0), &PictureBox::ZoomToFit);
    add(QKeySequence(Qt::CTRL | Qt::Key_1), &PictureBox::ZoomToActualSize);
}

void TForm1::ShowReadAvailability()
{
    ButtonRead->setEnabled(readAvailability_.Enabled());
}

void TForm1::ButtonLoadClick()
{
    const QString path = RunOpenDialog(*OpenDialog1);
    if (path.isEmpty() || IsIgnoredPictureFile(path)) return;
    ScrollBox1->ShowPicture(LoadPicture(path));
    ShowFilePath(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    readAvailability_.PictureLoaded(IsMonochrome(Image1->Picture()));
    ShowReadAvailability();
}

// A path longer than the picture box loses its middle, where the folders are; the
// tooltip keeps it whole.
void TForm1::ShowFilePath(const QString& Path)
{
    LabelFile->setText(LabelFile->fontMetrics().elidedText(Path, Qt::ElideMiddle, ScrollBox1->width()));
    LabelFile->setToolTip(Path);
    LabelFile->adjustSize();
}

void TForm1::ButtonReadClick()
{
    ScanRead(*this);
}

void TForm1::ButtonExitClick()
{
    close();
}

// The desktop's answer is not examined: a failure shows nothing.
void TForm1::LabelWebClick()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(deployment::WebAddress)));
}

void TForm1::LabelMailClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(deployment::MailAddress)));
}

std::uint32_t TForm1::TickCount()
{
    return GetTickCount();
}

void TForm1::ClearResults()
{
    Memo1->clear();
}

std::span<const std::uint8_t> TForm1::WritePictureAsBmp(std::vector<std::uint8_t>& Storage)
{
    WriteBmp(Image1->Picture(), Storage);
    return Storage;
}

// A value typed outside its range counts as the nearer bound, as it will read once
// the field loses the focus; so a read never asks for more codes than a list holds.
ScanSettings TForm1::ReadSettings()
{
    ScanSettings settings;
    settings.HeadSize = SpinEditHeight->SettledValue();
    settings.MovingStep = SpinEditStep->SettledValue();
    settings.MaxCodes = SpinEditExpectedCodes->SettledValue();
    settings.MinLen = SpinEditMinLen->SettledValue();
    settings.MaxLen = SpinEditMaxLen->SettledValue();
    settings.Symbology = RadioGroupTipo->ItemIndex();
    return settings;
}

void TForm1::DisableRead()
{
    readAvailability_.CodeFound();
    ShowReadAvailability();
}

// The view repaints after the read, when the window handles its events again.
void TForm1::DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area, const std::string& Data)
{
    CodeMarks marks = MarksOf(Image1->Picture().size(), FirstRow, LastRow, Area, Data);
    quintrel::DrawCodeOverlay(Image1->Picture(), marks);
    Image1->AddMarks(std::move(marks));
}

void TForm1::ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs)
{
    if (Codes.Count == 0) {
        ShowInformationBox(this, QStringLiteral("Information"), NoCodeFoundLines().join(u'\n'));
        return;
    }
    for (const QString& line : ReportLines(Codes, ElapsedMs, QLocale())) Memo1->appendPlainText(line);
    // Appending leaves the box at its end; the count and the time come first.
    Memo1->moveCursor(QTextCursor::Start);
    const TRect& area = Codes.Items[0].Area;
    ScrollBox1->ScrollIntoView(QRect(QPoint(area.Left, area.Top), QPoint(area.Right - 1, area.Bottom - 1)));
}

} // namespace quintrel
