#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseOptionHandler;

// The program options dialog ("Options"): a topic tree on the left, one page per topic, each
// control bound by name to an option of OptionHandler (TOptionBinder). "Ok" changes the options
// of the running process; "Ok & Save as Defaults" also writes every stored option; "Restore
// All Defaults" deletes the stored section at once.
class TOptionsDlgEx : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsDlgEx(QWidget *parent = nullptr);

    TBaseOptionHandler *OptionHandler = nullptr; // set before loading; not owned

    void SetInterfaceFromOptionList();
    void SetOptionListFromInterface();
    // The added keywords between load and store.
    QStringList KeywordList() const { return FKeywordList; }
    void SetKeywordList(const QStringList &Words) { FKeywordList = Words; }
    // The name of the page shown.
    QString CurrentPage() const;
    // The sample texts of the grid's date and time formats.
    QString DateSample() const;
    QString TimeSample() const;

    // OK runs the exit checks of the edits and refuses an invalid date or time
    // format (message, focus in the edit, dialog stays open).
    void done(int r) override;

protected:
    // Fully on the screen it opens on, shrunk to it when the screen is smaller.
    void showEvent(QShowEvent *event) override;

private:
    void BuildPages();
    void FillTopicsTree();
    void ShowTopicPage(QTreeWidgetItem *Item);
    void SelectPageByName(const QString &Name);
    void UpdateDateTimeSamples();
    void UpdateEnabling();
    // The six samples of the syntax page in their colours and styles.
    void UpdateSyntaxSamples();
    void RunExitCheck(QWidget *Control);
    bool CheckFormats();
    void EditKeywordsButtonClick();
    void RestoreDefaultsButtonClick();
    void OKDefaultsButtonClick();
    void DefaultFiltersButtonClick();
    void TestFileFilterButtonClick();

    QStringList FKeywordList;
    QTreeWidget *TopicsTreeView;
    QStackedWidget *OptionsPageControl;
    QLabel *GridDateSample = nullptr;
    QLabel *GridTimeSample = nullptr;
    bool FSaveDefaults = false;
};
