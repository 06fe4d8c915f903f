#pragma once

#include "resultgrid/gridbase/GridTypes.h"

#include <QPlainTextEdit>

class TCustomGridEx;

// The in-place cell editor. Multi-line underneath so that a cell's text, however long and
// whatever line breaks it holds, comes back unchanged unless the user changed it; Enter never
// inserts a line break (the grid uses it). The grid shows, places, loads and hides it.
class TInplaceEdit : public QPlainTextEdit
{
    Q_OBJECT
    friend class TCustomGridEx;

public:
    explicit TInplaceEdit(QWidget *owner = nullptr);

    void SetGrid(TCustomGridEx *grid);
    TCustomGridEx *Grid() const { return FGrid; }

    // The edited text with the line breaks the loaded text used.
    QString Text() const;
    // Loads a text as the unmodified contents.
    void SetText(const QString &text);
    // Replaces the text as an edit would (marks it modified, tells the grid).
    void ReplaceText(const QString &text);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &value) { FEditMask = value; }
    bool Modified() const;
    void SetModified(bool value);
    QColor Color() const;
    void SetColor(const QColor &value);

    void Deselect();
    void Hide();
    void Invalidate();
    void Move(const QRect &Loc);
    void UpdateLoc(const QRect &Loc);
    bool PosEqual(const QRect &Rect) const;
    void SetFocus();
    bool Visible() const { return isVisible(); }
    void SetAlignment(TAlignment Value);
    void SetMargins(int Horz, int Vert);
    // Puts back the text the editor was loaded with.
    void RestoreContents();
    bool AllSelected() const;

    virtual void AdjustTextRect();
    virtual void LoadContents();

protected:
    // Key-down and character steps; false when the key was consumed.
    virtual bool EditorKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    virtual bool EditorKeyPress(QChar &Key);

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // A double click in the text area.
    virtual void EditorDblClick();
    // Right margin kept free for a button.
    virtual int ButtonSpace() const { return 0; }

    void SendToGrid(int &Key, Qt::KeyboardModifiers Shift);
    void StoreToGrid();

    TAlignment FAlignment = taLeftJustify;
    int FMarginHorz = 0;
    int FMarginVert = 0;
    TCustomGridEx *FGrid = nullptr;
    qint64 FClickTime = 0;

private:
    QString FLoadedText;
    QString FLineBreak = QStringLiteral("\n");
    QString FEditMask;
    int FMaxLength = 0;
    bool FLoading = false;
};
