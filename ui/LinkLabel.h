#pragma once

#include <QLabel>

namespace quintrel {

// A label that looks and acts like a link: blue, underlined, a hand pointer, and a
// signal when it is clicked.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& Text, QWidget* Parent = nullptr);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

} // namespace quintrel
