#pragma once

#include <QGroupBox>

class QButtonGroup;

// A titled group of radio buttons chosen by index (-1: none).
class TOptionRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TOptionRadioGroup(const QString &Title, const QStringList &Items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int Index);

private:
    QButtonGroup *FGroup;
};
