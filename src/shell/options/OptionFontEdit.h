#pragma once

#include <QLineEdit>

// A font shown as its option text ("Arial,10,[],clWindowText,0") with a button that opens the
// font dialog; the text is what the option stores.
class TOptionFontEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TOptionFontEdit(QWidget *parent = nullptr);
    QString FontText() const { return text(); }
    void SetFontText(const QString &Text) { setText(Text); }
    // An editor's font: a face that is not installed shows as the fixed-pitch face the editor
    // uses in its place.
    void SetMonospace(bool Value) { FMonospace = Value; }

private:
    void ChooseFont();

    bool FMonospace = false;
};
