#pragma once

#include "engine/ScanTypes.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

class QPainter;

namespace quintrel {

// A code read in a turned picture has a band of columns: they are marked from row 0 to
// H - 2 as rows are from column 0 to W - 2.
enum class BandAxis { Rows, Columns };

// The marks of one found code, in picture pixels: the band's rows from column 0 to
// W - 2 in red; the Area framed in blue along the columns Left and Right - 1 and the
// rows Top and Bottom - 1; Data in blue on an opaque white box whose top-left corner is
// (Left, Top), in an 11-pixel sans font.
struct CodeMarks {
    QRect Band;
    std::array<QRect, 4> Frame;  // all empty for an empty Area
    QRect TextBox;
    QString Text;
};

CodeMarks MarksOf(const QSize& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                  const std::string& Data, BandAxis Axis = BandAxis::Rows);

// Paints Marks at Zoom screen pixels per picture pixel, in the order band, frame, text,
// so that a later code's band covers an earlier code's frame. Each mark covers at
// least one screen pixel, so that a one-pixel frame still shows on a reduced page.
void PaintMarks(QPainter& Painter, const CodeMarks& Marks, double Zoom);

// Marks one found code on the displayed picture. A picture of fewer than 2000 columns
// and 3000 rows is converted to QImage::Format_RGB32 first, as any picture that
// QPainter cannot paint on. A larger one-bit picture would take 32 times its size in
// RGB32, so it becomes an indexed copy of one byte per pixel whose colour table gains
// the marks' colours; an indexed picture with room in its table keeps its format.
// False, with the picture left as it was, when there is no memory for the copy.
bool DrawCodeOverlay(QImage& Picture, const CodeMarks& Marks);
bool DrawCodeOverlay(QImage& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                     const std::string& Data, BandAxis Axis = BandAxis::Rows);

} // namespace quintrel
