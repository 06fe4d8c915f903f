#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QByteArray>
#include <QWidget>

#include <functional>

class IFindResultsLine;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class SqlEditor;

// The "Text Viewer" window: one cell's bytes in six views (see TTextViewRender), read-only,
// with a find bar. One per process, reused for every cell; the caller fills Data, picks the
// view in ViewComboBox, sets CursorPos and calls Setup.
class TTextViewForm : public QWidget
{
    Q_OBJECT
public:
    explicit TTextViewForm(QWidget *parent = nullptr);
    ~TTextViewForm() override;

    QByteArray Data;
    bool KeepHex = false;
    bool HasBeenShown = false;
    int LastViewIndex = 0;
    // Caret offset in the text of the plain view (its own line breaks, not the editor's).
    qsizetype CursorPos = 0;

    SqlEditor *BigText;
    QFrame *FindPanel;
    QToolButton *CloseFindButton;
    QLineEdit *FindEdit;
    QToolButton *FindForwardButton;
    QToolButton *FindBackButton;
    QComboBox *ViewComboBox;
    QCheckBox *Wrap;
    QLabel *LengthStatusPane;
    QLabel *CaretStatusPane;
    QMenu *PopupMenu;

    // Renders Data in the view chosen in ViewComboBox.
    void Setup();
    void SetupCaretLabel();
    void ShowFindBar();
    void HideFindBar();
    // Searches for FindEdit's text, wrapping at the end; true when a match was selected.
    bool FindNext(bool Forward);

    // The search routine (FindInEditor); tests put a recorder here.
    std::function<bool(SqlEditor &, IFindResultsLine *, const QString &, TFindUserChoices)>
        FindRoutine;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // CR LF breaks in the shown text (each counts as one character); -1 when not yet counted.
    int FCrLfBreaks = -1;
    void BuildWidgets();
    void ApplyWrap(bool WordWrap);
    void BeginChunks(qint64 Utf8Length);
    void EndChunks();
    // The caret's offset in the plain view's text.
    qsizetype PlainCaret() const;

    // The value shown (shared with Data, not a copy).
    QByteArray FRendered;
};
