#pragma once

#include <QGroupBox>

namespace quintrel {

// A frame with its caption on the border line: an etched line that runs through the
// middle of the caption's letters and breaks around them. The controls inside are
// placed for this; a style that draws the caption above the line moves the line
// down into them.
class CaptionedFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit CaptionedFrame(const QString& Caption, QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

} // namespace quintrel
