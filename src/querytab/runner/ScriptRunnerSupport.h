#pragma once

// Small helpers the script runner's source files share.
#include "foundation/encoding/Encoding.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbCharset.h"
#include "shared/tasks/TaskResult.h"

#include <QString>

#include <exception>
#include <optional>

namespace ScriptRunnerSupport {

inline const QString kShowPage = QStringLiteral("ShowPage");
inline const QString kLostTransactionText =
    QStringLiteral("The open transaction was lost: its uncommitted work was rolled back.");

inline const QString kLostSessionText =
    QStringLiteral("The session was lost with the connection, and with it everything the script "
                   "set there; the run ends here.");

inline TTaskResult LocalResult(const QString &Name, TFeedbackType Feedback,
                               const QString &ErrorMessage = QString())
{
    TTaskResult r;
    r.Action = taLocal;
    r.Name = Name;
    r.FeedbackType = Feedback;
    r.ErrorMessage = ErrorMessage;
    return r;
}

inline TOptionHandler *Options()
{
    return GetOptionHandler();
}

// The character set a script's text goes to the server in: that of its file (UTF-8, stray
// bytes kept, or the ANSI code page), so that it arrives as the file holds it; none for a
// script without a file, whose text follows the session's character set.
inline std::optional<TDbCharset> SourceCharset(const TEncoding &FileEncoding)
{
    if (FileEncoding.IsUTF8())
        return TDbCharset();
    if (FileEncoding.kind() == TEncoding::Kind::Ansi)
        return TDbCharset::Ansi();
    return std::nullopt;
}

inline bool BoolOption(const char *Name)
{
    const TOptionHandler *o = Options();
    const QString name = QLatin1String(Name);
    return o && o->Exists(name) && o->GetBooleanOption(name);
}

// Our exceptions give their message as UTF-8.
inline QString MessageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// An error text on one line (the server's message may span several).
inline QString OneLine(const QString &Text)
{
    QString s = Text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.trimmed();
}

} // namespace ScriptRunnerSupport
