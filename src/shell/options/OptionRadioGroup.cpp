/*
 * Radio buttons in a vertical layout share one exclusive button group, where each button's id is
 * its position in the item list, so index and id are the same number.
 */
#include "OptionRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TOptionRadioGroup::TOptionRadioGroup(const QString &Title, const QStringList &Items,
                                     QWidget *parent)
    : QGroupBox(Title, parent), FGroup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto *b = new QRadioButton(Items[i], this);
        FGroup->addButton(b, i);
        layout->addWidget(b);
    }
}

int TOptionRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TOptionRadioGroup::SetItemIndex(int Index)
{
    if (QAbstractButton *b = FGroup->button(Index)) {
        b->setChecked(true);
        return;
    }
    // No button: none checked.
    FGroup->setExclusive(false);
    // While the group is exclusive its checked button cannot be unchecked, hence the switch around
    // this loop.
    for (QAbstractButton *b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}
