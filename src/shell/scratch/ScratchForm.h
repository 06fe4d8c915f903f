#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ITabInfoInterface;
class QLabel;
class QMenu;
class TDataGrid;
class TKVSimpleDataSet;

// "Scratch Results": a frozen copy of the current tab's result grid in a tool window of its
// own, so a result stays in view while the tab runs other statements. The copy holds at most
// what TimeoutMs lets it read (everything with Shift held) and the status line says when it
// was cut short.
class TScratchForm : public QWidget
{
    Q_OBJECT
public:
    explicit TScratchForm(ITabInfoInterface &TabInfo, QWidget *MainWindow = nullptr);
    ~TScratchForm() override;

    // Takes a new copy of the current tab's grid.
    void SetScratchDataSet();
    void Lineupwithtopofspreadsheet1Click();
    void Lineupwithleftsideofspeadsheet1Click();
    // The current cell's text in the shared text viewer (data cells only).
    void Showcelldetaildoubleclick1Click();
    // A double click at Pos (grid coordinates): the detail of the data cell there; a caption
    // or row-number cell shows nothing.
    void DataGridDblClick(QPoint Pos);
    void SelectAll1Click();
    // 0 selection, 1 all, 2 selection with titles, 3 all with titles.
    void CopyClick(int Tag);

    TDataGrid *DataGrid;
    QLabel *StatusLabel;
    QMenu *PopupMenu1;
    int TimeoutMs = 10000;
    // Keyboard modifiers (Shift copies everything); tests set them.
    std::function<Qt::KeyboardModifiers()> KeyState;
    const TKVSimpleDataSet *Copy() const { return DS.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TDataGrid *SourceGrid();
    void ShowCellDetailAt(int Col, int Row);
    ITabInfoInterface &TabInfoInterface;
    QWidget *FMainWindow;
    std::unique_ptr<TKVSimpleDataSet> DS;
};
