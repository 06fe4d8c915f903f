#pragma once

#include <QValidator>

// The alias box's key rule for every change, typed or pasted: a letter first, then letters,
// digits, "_" and "$".
class TAliasKeyValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
