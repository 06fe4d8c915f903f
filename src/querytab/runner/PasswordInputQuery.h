#pragma once

#include <QString>

class QWidget;

// The input box of a hidden ACCEPT: the platform input box's layout with the typed text shown
// as "*". Runs through the dialog provider (object name "PasswordInputQuery", edit box
// "ValueEdit"). True with Value set on OK; false with Value untouched otherwise.
// ValueIsDefault: Value is a default a run no one can answer takes.
bool PasswordInputQuery(const QString &Caption, const QString &Prompt, QString &Value,
                        QWidget *Parent = nullptr, bool ValueIsDefault = false);
