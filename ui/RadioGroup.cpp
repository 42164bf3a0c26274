/*
 * Builds the framed column of radio buttons. Each button is entered in one button group with its
 * position in Items as its id, so the group's checked id is the index of the chosen item.
 */
#include "RadioGroup.h"

#include <QVBoxLayout>

namespace quintrel {

RadioGroup::RadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent) : CaptionedFrame(Caption, Parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 8, 2);
    column->setSpacing(0);
    for (int index = 0; index < Items.size(); ++index) {
        auto* item = new QRadioButton(Items[index], this);
        // The id must equal the list index, because ItemIndex, SetItemIndex and Item all look
        // buttons up by it.
        buttons_.addButton(item, index);
        column->addWidget(item);
    }
}

void RadioGroup::SetItemIndex(int Index)
{
    Item(Index)->setChecked(true);
}

QRadioButton* RadioGroup::Item(int Index) const
{
    return qobject_cast<QRadioButton*>(buttons_.button(Index));
}

} // namespace quintrel
