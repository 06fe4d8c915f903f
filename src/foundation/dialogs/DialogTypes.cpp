/*
 * Maps message box buttons and types to results, captions and titles. The two tables are indexed
 * directly by the button's enum value, so a change to the enum's order must be made in both.
 */
#include "foundation/dialogs/DialogTypes.h"

#include <QCoreApplication>

int ModalResultOf(TMsgDlgBtn button)
{
    // mbOK is 2, so it reads the third entry, mrOk, whose own value is 1; the two numberings
    // differ.
    static constexpr int results[MsgDlgBtnCount] = {mrYes,     mrNo,       mrOk,     mrCancel,
                                                    mrAbort,   mrRetry,    mrIgnore, mrAll,
                                                    mrNoToAll, mrYesToAll, mrHelp,   mrClose};
    return results[button];
}

QString StandardButtonCaption(TMsgDlgBtn button)
{
    static const char *const captions[MsgDlgBtnCount] = {
        "&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
        "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help",  "&Close"};
    return QString::fromLatin1(captions[button]);
}

QString MessageDialogTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    return QCoreApplication::applicationName();
}

TMsgDlgBtn EscapeButtonOf(TMsgDlgButtons buttons)
{
    // The list order is the priority: a Yes/No box gives No, and a box with only Yes and Help
    // falls through to mbHelp.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (buttons.contains(b))
            return b;
    return mbHelp;
}
