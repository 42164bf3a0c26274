#include "Overlay.h"

#include "PictureIO.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstring>

namespace quintrel {
namespace {

constexpr int ColourColumnsLimit = 2000;
constexpr int ColourRowsLimit = 3000;
constexpr int ColourTableLimit = 256;

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb White = qRgb(255, 255, 255);

// A line drawn to the last column leaves that column out: columns 0 to W - 2.
QRect BandRect(const QSize& Picture, std::int32_t First, std::int32_t Last, BandAxis Axis)
{
    return Axis == BandAxis::Rows ? QRect(QPoint(0, First), QPoint(Picture.width() - 2, Last))
                                  : QRect(QPoint(First, 0), QPoint(Last, Picture.height() - 2));
}

// The outline of the Area, Right and Bottom exclusive; nothing for an empty Area.
std::array<QRect, 4> FrameRects(const TRect& Area)
{
    const QRect box(QPoint(Area.Left, Area.Top), QPoint(Area.Right - 1, Area.Bottom - 1));
    if (box.isEmpty()) return {};
    return {QRect(box.left(), box.top(), box.width(), 1), QRect(box.left(), box.bottom(), box.width(), 1),
            QRect(box.left(), box.top(), 1, box.height()), QRect(box.right(), box.top(), 1, box.height())};
}

// Sized in pixels, so the text looks the same whatever resolution the scan records.
QFont OverlayFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The text's box at one picture pixel per pixel: blue on white, nothing else.
QImage TextPicture(const CodeMarks& Marks)
{
    QImage text(Marks.TextBox.size(), QImage::Format_RGB32);
    if (text.isNull()) return text;
    QPainter painter(&text);
    painter.fillRect(text.rect(), QColor(White));
    painter.setFont(OverlayFont());
    painter.setPen(QColor(Blue));
    painter.drawText(text.rect(), Qt::AlignLeft | Qt::AlignTop, Marks.Text);
    return text;
}

// QPainter paints on neither one-bit nor indexed pictures. A small one-bit picture
// turns to colour; a larger one, and an indexed one whose table has room, become or
// stay indexed, at a byte per pixel. False when there is no memory for the copy.
bool ToMarkableFormat(QImage& Picture)
{
    const bool fitsInColour = Picture.width() < ColourColumnsLimit && Picture.height() < ColourRowsLimit;
    const bool tableHasRoom = Picture.format() == QImage::Format_Indexed8 &&
                              Picture.colorCount() + 3 <= ColourTableLimit;
    QImage::Format format = Picture.format();
    if (IsMonochrome(Picture))
        format = fitsInColour ? QImage::Format_RGB32 : QImage::Format_Indexed8;
    else if (Picture.format() == QImage::Format_Indexed8 && !tableHasRoom)
        format = QImage::Format_RGB32;
    if (format == Picture.format()) return true;
    QImage converted = Picture.convertToFormat(format);
    if (converted.isNull()) return false;
    Picture = std::move(converted);
    return true;
}

// The index of Colour in the picture's table, added when it is missing.
uchar ColourIndex(QImage& Picture, QRgb Colour)
{
    QList<QRgb> table = Picture.colorTable();
    const qsizetype found = table.indexOf(Colour);
    if (found >= 0) return static_cast<uchar>(found);
    table.append(Colour);
    Picture.setColorTable(table);
    return static_cast<uchar>(table.size() - 1);
}

void FillIndexed(QImage& Picture, const QRect& Rect, uchar Index)
{
    const QRect visible = Rect & Picture.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        std::memset(Picture.scanLine(y) + visible.left(), Index, static_cast<std::size_t>(visible.width()));
}

void SetIndexedMarks(QImage& Picture, const CodeMarks& Marks)
{
    const uchar red = ColourIndex(Picture, Red);
    const uchar blue = ColourIndex(Picture, Blue);
    const uchar white = ColourIndex(Picture, White);
    FillIndexed(Picture, Marks.Band, red);
    for (const QRect& side : Marks.Frame) FillIndexed(Picture, side, blue);
    if (Marks.Text.isEmpty()) return;
    const QImage text = TextPicture(Marks);
    const QRect visible = Marks.TextBox & Picture.rect();
    if (text.isNull() || visible.isEmpty()) return;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        uchar* row = Picture.scanLine(y);
        for (int x = visible.left(); x <= visible.right(); ++x)
            row[x] = text.pixel(x - Marks.TextBox.left(), y - Marks.TextBox.top()) == White ? white : blue;
    }
}

} // namespace

CodeMarks MarksOf(const QSize& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                  const std::string& Data, BandAxis Axis)
{
    CodeMarks marks;
    marks.Band = BandRect(Picture, FirstRow, LastRow, Axis);
    marks.Frame = FrameRects(Area);
    marks.Text = QString::fromLatin1(Data.data(), static_cast<qsizetype>(Data.size()));
    const QFontMetrics metrics(OverlayFont());
    marks.TextBox = QRect(QPoint(Area.Left, Area.Top), QSize(metrics.horizontalAdvance(marks.Text), metrics.height()));
    return marks;
}

void PaintMarks(QPainter& Painter, const CodeMarks& Marks, double Zoom)
{
    const auto shown = [Zoom](const QRect& Rect) {
        return QRectF(Rect.x() * Zoom, Rect.y() * Zoom, Rect.width() * Zoom, Rect.height() * Zoom).toAlignedRect();
    };
    if (!Marks.Band.isEmpty()) Painter.fillRect(shown(Marks.Band), QColor(Red));
    for (const QRect& side : Marks.Frame)
        if (!side.isEmpty()) Painter.fillRect(shown(side), QColor(Blue));
    if (Marks.Text.isEmpty()) return;
    const QImage text = TextPicture(Marks);
    if (text.isNull()) return;
    Painter.save();
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, Zoom < 1.0);
    Painter.drawImage(shown(Marks.TextBox), text);
    Painter.restore();
}

bool DrawCodeOverlay(QImage& Picture, const CodeMarks& Marks)
{
    if (!ToMarkableFormat(Picture)) return false;
    if (Picture.format() == QImage::Format_Indexed8) {
        SetIndexedMarks(Picture, Marks);
        return true;
    }
    QPainter painter(&Picture);
    PaintMarks(painter, Marks, 1.0);
    return true;
}

bool DrawCodeOverlay(QImage& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                     const std::string& Data, BandAxis Axis)
{
    return DrawCodeOverlay(Picture, MarksOf(Picture.size(), FirstRow, LastRow, Area, Data, Axis));
}

} // namespace quintrel
