#pragma once

#include "PopupFrame.h"

#include <QPointer>
#include <QStringList>

class QListWidget;
class SqlEditor;

// The argument pop-up for the parameters after an opening parenthesis. Nothing fills it yet:
// typing "(" only places it, so it stays hidden; its keys and list are ready for when it does.
class TArgPopupForm : public TPopupFrame
{
    Q_OBJECT
public:
    explicit TArgPopupForm(QWidget *parent);

    QPointer<SqlEditor> CallingEditor;
    QString ContextWord;
    QChar ContextTriggerChar;
    QString CurrentSchema;

    void KeyDownHandler(int &Key, Qt::KeyboardModifiers Shift);
    void Disconnect() {}
    void SelectNext();
    void SelectPrev();
    QString GetSelectedText() const;
    void AcceptPopupText();
    void HidePopupForm(const QString &Description);
    QListWidget *List() const { return PopupVTree; }

private:
    void SelectStep(int Step);

    int BeginParenPos = 0;
    int EditorLine = 0;
    QStringList SourceItemsList;
    QListWidget *PopupVTree = nullptr;
};

bool ArgPopupFormExists();
bool IsArgPopupVisible();
// The one argument pop-up, made on first use; with an Owner it becomes a child of its window.
TArgPopupForm *GetArgPopupForm(QWidget *Owner);
