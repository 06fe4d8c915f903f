#pragma once

#include "foundation/options/BaseOptionHandler.h"

class TKSQLFormatter;

namespace SQLFormatterOptionHand {

// The formatter's nine options in the section "SQLFormatterOptions" of the program key.
class TOptionHandler : public TBaseOptionHandler
{
public:
    explicit TOptionHandler(const QString &AppRegKey);

    void SetupOptions() override;

    // Copies the options into the formatter's settings; IndentSize is the program option
    // "TabSize" of AppOptions (-1, no indent, when it is not an integer). Protocol: the
    // login's driver protocol (empty with no login), whose comments, literals and quoted
    // names the layout and its validation step over.
    void ApplyTo(TKSQLFormatter &Formatter, const TBaseOptionHandler &AppOptions,
                 const QString &Protocol) const;
};

// The process-wide handler the main window owns (null before it is made and after it is
// gone); the main window sets it.
TOptionHandler *FormatterOptions();
void SetFormatterOptions(TOptionHandler *Handler);

} // namespace SQLFormatterOptionHand
