#pragma once

#include <QString>

#include <functional>

class QWidget;
class TBaseOptionHandler;

// Binds a form's controls to options by name: every child widget whose dynamic property "Tag"
// is 1 or more edits the option named as the widget's objectName. The control's class decides
// how (first match): colour box, memo (comma text), check box ("1"/"0"), font edit (font
// text), spin box, radio group (item index), combo box (index when the stored value is all
// digits, else its text), line edit (text). A control of any other class is reported through
// Skipped ("Skipping component NAME Type: CLASS") and the rest goes on.
class TOptionBinder
{
public:
    using TSkipReport = std::function<void(const QString &Message)>;

    // Option to controls. A value a spin box cannot read loads the option's default; a combo
    // value that is neither digits nor one of its items leaves nothing selected. A bound
    // control without an option raises "Option not found: NAME".
    static void Load(QWidget &Form, const TBaseOptionHandler &Options, const TSkipReport &Skipped);
    // Controls to options, without forcing (an unchanged value is not marked modified). A combo
    // with nothing selected stores nothing.
    static void Store(const QWidget &Form, TBaseOptionHandler &Options, const TSkipReport &Skipped);
    // The option name of every bound control, in creation order.
    static QStringList BoundNames(const QWidget &Form);
};
