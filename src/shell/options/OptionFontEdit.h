#pragma once

#include <QLineEdit>

// A font option with a button that opens the font dialog. The edit shows the font the program
// really draws ("Liberation Mono",10,... where the stored "Courier New" is not installed);
// the option keeps its stored text until the user picks a font.
class TOptionFontEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TOptionFontEdit(QWidget *parent = nullptr);
    // What the option stores.
    QString FontText() const { return FText; }
    void SetFontText(const QString &Text);
    // An editor's font: a face that is not installed shows as the fixed-pitch face the editor
    // uses in its place.
    void SetMonospace(bool Value);

private:
    void ChooseFont();
    void ShowFont();

    QString FText;
    bool FMonospace = false;
};
