#include "LinkLabel.h"

#include <QMouseEvent>

namespace quintrel {

LinkLabel::LinkLabel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent)
{
    // Only what is set here overrides what the label inherits from the window.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue;
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    // On the window's button face a label would paint in the button text colour.
    setForegroundRole(QPalette::WindowText);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    QLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit Clicked();
}

} // namespace quintrel
