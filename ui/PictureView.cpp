#include "PictureView.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace quintrel {

PictureView::PictureView(QWidget* Parent) : QWidget(Parent)
{
    resize(0, 0);
}

void PictureView::SetPicture(QImage Picture)
{
    picture_ = std::move(Picture);
    resize(picture_.size());
    update();
}

void PictureView::paintEvent(QPaintEvent* Event)
{
    const QRect exposed = Event->rect() & picture_.rect();
    if (exposed.isEmpty()) return;
    QPainter(this).drawImage(exposed.topLeft(), picture_.copy(exposed));
}

} // namespace quintrel
