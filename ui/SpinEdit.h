#pragma once

#include "SettingsModel.h"

#include <QSpinBox>

#include <cstdint>

namespace quintrel {

// An integer field with arrows whose value is read from its text as it stands: text
// that is not a number reads as the minimum, and a number typed outside the range
// stands until the field loses the focus, when it is brought to the nearer bound.
// The arrows never leave the range. QSpinBox alone would refuse such text while it
// is typed and keep a value of its own apart from the text.
class SpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(const SpinRange& Range, QWidget* Parent = nullptr);

    // The value of the text, which may lie outside the range while the field is edited.
    std::int32_t Value() const;
    // The value the field settles on when it loses the focus.
    std::int32_t SettledValue() const;

    void stepBy(int Steps) override;

protected:
    QValidator::State validate(QString& Input, int& Pos) const override;
    int valueFromText(const QString& Text) const override;

private:
    SpinRange range_;
};

} // namespace quintrel
