#pragma once

#include "CaptionedFrame.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStringList>

namespace quintrel {

// A framed list of mutually exclusive choices, one below the other, read by the
// index of the chosen item.
class RadioGroup : public CaptionedFrame {
    Q_OBJECT

public:
    RadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent = nullptr);

    int ItemIndex() const { return buttons_.checkedId(); }
    void SetItemIndex(int Index);
    QRadioButton* Item(int Index) const;

private:
    QButtonGroup buttons_;
};

} // namespace quintrel
