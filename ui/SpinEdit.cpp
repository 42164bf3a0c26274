#include "SpinEdit.h"

#include <QLineEdit>

namespace quintrel {

SpinEdit::SpinEdit(const SpinRange& Range, QWidget* Parent) : QSpinBox(Parent), range_(Range)
{
    setRange(Range.Minimum, Range.Maximum);
    setValue(Range.Default);
}

std::int32_t SpinEdit::Value() const
{
    return SpinValueFromText(lineEdit()->text(), range_);
}

std::int32_t SpinEdit::SettledValue() const
{
    return NearestInRange(Value(), range_);
}

// Steps from the value the text shows, not from QSpinBox's own.
void SpinEdit::stepBy(int Steps)
{
    setValue(NearestInRange(std::int64_t{Value()} + std::int64_t{Steps} * singleStep(), range_));
}

// Every text stands for a value, so nothing typed is refused; QSpinBox bounds the
// value it keeps, and puts it back as the text when the field loses the focus.
QValidator::State SpinEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& Text) const
{
    return SpinValueFromText(Text, range_);
}

} // namespace quintrel
