#include "CaptionedFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace quintrel {

namespace {

// Where the caption starts along the top line, and the gap on either side of it.
constexpr int CaptionIndent = 8;
constexpr int CaptionGap = 2;

} // namespace

CaptionedFrame::CaptionedFrame(const QString& Caption, QWidget* Parent) : QGroupBox(Caption, Parent) {}

void CaptionedFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect caption(CaptionIndent, 0, metrics.horizontalAdvance(title()) + 2 * CaptionGap, metrics.height());
    painter.setClipRegion(QRegion(rect()) - caption);
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true);
    painter.setClipping(false);
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          foregroundRole());
}

} // namespace quintrel
