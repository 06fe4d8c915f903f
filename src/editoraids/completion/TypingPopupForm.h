#pragma once

#include "PopupFrame.h"
#include "TypingPopupEngine.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class TCompletionListModel;
class QMenu;
class QToolButton;
class SqlEditor;

// The completion pop-up: a list under the word being typed, a list-type button and the schema
// and table it refers to. The editor keeps the focus; the tab hands it the editor's keys.
class TTypingPopupForm : public TPopupFrame
{
    Q_OBJECT
    // Made before Engine, which keeps a reference to it.
    std::unique_ptr<ICompletionSource> FOwnSource;

public:
    // Without a source, the process's connection and aliases.
    explicit TTypingPopupForm(QWidget *parent, ICompletionSource *Source = nullptr);
    ~TTypingPopupForm() override;

    TTypingPopupEngine Engine;
    QPointer<SqlEditor> CallingEditor;
    // Called when a list the set-up waited for is in memory (the tab sets the request up
    // again when it is still current).
    std::function<void()> OnSetupListArrived;

    void SetSource(ICompletionSource &Source);
    ICompletionSource &Source() const { return *FSource; }

    // True: show the pop-up. A Pending answer leaves it hidden until OnSetupListArrived.
    TPopupFill SetupFill(SqlEditor *AEditor, bool AIsForcedPopup);
    bool Setup(SqlEditor *AEditor, bool AIsForcedPopup)
    {
        return SetupFill(AEditor, AIsForcedPopup) == TPopupFill::Show;
    }
    void ShowPopup();
    // Key is set to 0 when the editor must not handle the key.
    void KeyDownHandler(int &Key, Qt::KeyboardModifiers Shift);
    void KeyPressHandler(QChar &Key);
    void HidePopupForm(const QString &Description, bool ForceHide = false);
    // The lists follow the login counter; nothing to drop here.
    void Disconnect() {}

    QListView *List() const { return PopupVTree; }
    // The entries shown, and the one with the list's focus.
    QStringList Items() const;
    QString CurrentText() const;
    QToolButton *ListTypeButtonWidget() const { return ListTypeButton; }
    QString SelectedText() const;
    QStringList SelectedItems() const;
    void AcceptPopupText();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowLists(TPopupFill Fill);
    void LoadRows();
    void SwitchTo(std::function<TPopupFill()> Change);
    void BuildListTypeMenu();

    ICompletionSource *FSource = nullptr;
    QListView *PopupVTree = nullptr;
    TCompletionListModel *FModel = nullptr;
    QToolButton *ListTypeButton = nullptr;
    QMenu *ListTypePopupMenu = nullptr;
    QLabel *SchemaStatusPane = nullptr;
    QLabel *ObjectStatusPane = nullptr;
    // Bumped by every switch: a list arriving for an older one is dropped.
    int FSwitchSerial = 0;
};

bool TypingPopupFormExists();
bool IsTypingPopupVisible();
// The one completion pop-up, made on first use as a child of Owner's window.
TTypingPopupForm *GetTypingPopupForm(QWidget *Owner);
// Hides the pop-ups and tells them the connection changed (login and logout).
void DisconnectEditorPopups();
// Hides the visible pop-ups, each unless it holds the focus itself (always with ForceHide).
void HideEditorPopups(const QString &Description, bool ForceHide);
