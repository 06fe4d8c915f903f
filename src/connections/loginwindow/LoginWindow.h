#pragma once

#include "LoginSession.h"

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;
class TBaseOptionHandler;
class TKorvaneAppManager;
class TLoginListManager;
class TProtocolMap;
class TRivazAEditForm;

// "Database Login": the simple-login fields, the saved-login list with its colours, sorting,
// filters, find bar and edit commands, and the login options. It never connects: it ends with
// OK and the connection manager reads the login from it.
class TRivazAForm : public QDialog
{
    Q_OBJECT

public:
    // Raises "Login window created before application window." without an owner.
    TRivazAForm(QWidget *AOwner, TKorvaneAppManager &AKVApp, TBaseOptionHandler *AKVOpt,
                TLoginListManager &ALoginListManager);

    static QSize DesignSize() { return {710, 511}; }

    // The types of the DB Type list; the type shown stays when the new list has it, else the
    // first is shown.
    void SetProtocols(const QStringList &DisplayNames);
    // Reads the settings (the first time also sort, last login, columns and widths) and
    // chooses the first focus; Execute runs it before the window shows.
    void LoadWindowSettings();
    bool Execute();
    void SaveWindowSettings();
    void NotifyGoodLogin();

    TLoginItem *CurrentLoginItem() const { return FSession.Current(); }
    TLoginSession &Session() { return FSession; }
    TLoginFields Fields() const;
    void ShowLoginItem(TLoginItem *Item);
    // The field the window gives the focus to when it opens.
    QWidget *FirstFocus() const { return m_firstFocus; }

    // List actions.
    void FillLoginList();
    void AutosizeColumns();
    QList<int> ColumnWidths() const;
    void ColumnClick(int Column);
    // The filter submenu of a column, rebuilt.
    void FillFilterMenu(QMenu *Menu, TViewItem Column);
    void ClearFilter();
    void ShowFindPanel();
    void CloseFindPanel();
    void FindNext();
    void NewButtonClick();
    void EditButtonClick();
    void EditMultipleItems();
    void DeleteButtonClick();
    void SaveLoginsToFile();
    void LoadLoginsFromFile();
    void DatabaseButtonClick();
    void OptionsButtonClick();
    QList<TLoginItem *> SelectedItems() const;
    void SelectRow(int Row);

    // Hooks to the connection manager (none in tests that do not need them).
    TProtocolMap *ProtocolMap = nullptr;
    std::function<void()> SaveProtocolProperties;
    std::function<bool(TLoginItem &)> TestLogin;
    std::function<QString(QWidget *, const QString &, const QString &)> BuildConnectString;

    QComboBox *ProtocolComboBox;
    QLineEdit *UserName;
    QLineEdit *Password;
    QLineEdit *Database;
    QCheckBox *ReadOnlyCheckbox;
    QLabel *ColorPanel;
    QGroupBox *LoginGroupBox;
    QGroupBox *LoginListGroupBox;
    QTreeWidget *LoginListView;
    QWidget *FindPanel;
    QLineEdit *FindEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *OptionsButton;
    QToolButton *FilterButton;
    QToolButton *ImportExportButton;

    // Logs in (ends with OK) only with the saved login as it is stored: one another running
    // copy changed since this window read it is shown anew, one it renamed or deleted leaves
    // the window, and the user is told instead.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildLayout();
    QWidget *BuildListArea();
    void BuildColorImages();
    void BuildColumns();
    void Detach();
    void SelectionChanged();
    void DoubleClick();
    void FillFilterMenus(QMenu *Menu);
    void PrepareEditor(TRivazAEditForm &Editor, const QString &CaptionSuffix);
    void TakeEditorFields(const TRivazAEditForm &Editor, TLoginItem &Item) const;
    void AfterEdit(TLoginItem *Item);
    // What other running copies did to the current saved login.
    enum class TStoredCurrent
    {
        Same,
        Changed,
        Gone
    };
    // Reads the saved logins again (TLoginListManager::Refresh) and shows what changed: the
    // current login as stored now, keeping a password or read-only flag the user set; none
    // when it is gone.
    TStoredCurrent RefreshList();
    void TellGone(const QString &Key);
    void ScrollToCurrent();

    TKorvaneAppManager &FApp;
    TBaseOptionHandler *FOpt;
    TLoginSession FSession;
    bool FFirstTimeOpenedForInstance = true;
    bool FFindFresh = true;
    QList<int> FColumnsAutosizeMinWidth;
    QList<QIcon> FColorImages;
    QWidget *m_firstFocus = nullptr;
    QMenu *m_popupMenu = nullptr;
    QMenu *m_filterMenu = nullptr;
};
