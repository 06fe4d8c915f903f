#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The entries a completion list shows, read in place (a list of many thousand names is never
// copied into items).
class TCompletionListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows Entries, which must outlive the model or the next SetEntries.
    void SetEntries(const QStringList *Entries);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QStringList *FEntries = nullptr;
};
