#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// The schema browser's object list as a table model: it holds no texts of its own, the panel
// makes each cell's text when the view paints or searches it.
class TSchemaObjectModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using TCellText = std::function<QString(int Row, int Column)>;

    explicit TSchemaObjectModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // New headers and row count; the cells are asked for anew.
    void Reset(const QStringList &Headers, int Rows);
    // The rows' texts changed (case, schema prefix, aliases).
    void Repaint();
    void SetCellText(TCellText Text) { FText = std::move(Text); }
    void SetTipText(TCellText Tip) { FTip = std::move(Tip); }
    const QStringList &Headers() const { return FHeaders; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList FHeaders;
    int FRows = 0;
    TCellText FText, FTip;
};
