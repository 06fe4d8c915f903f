#include "shell/actions/ActionAvailability.h"

namespace {

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace

const std::vector<TPendingFeature> &PendingFeatures()
{
    static const std::vector<TPendingFeature> features = {
        // No handler at all: always disabled, never switched on.
        {QStringLiteral("No handler"),
         Names({"FileClearRecentFilesAction", "FileClearRecentWorkspacesAction",
                "ScriptBindVarsClearAction"})},
        {QStringLiteral("Result grid commands"), Names({"EditGridCopyAction",
                                                        "EditGridCopyAllAction",
                                                        "EditGridCopySelAction",
                                                        "EditGridCopyAllWTAction",
                                                        "EditGridCopyTitlesAction",
                                                        "EditGridCopyTitlesCommaAction",
                                                        "GridAlignLeftAction",
                                                        "GridAlignCenterAction",
                                                        "GridAlignRightAction",
                                                        "GridSortAscendingAction",
                                                        "GridSortDescendingAction",
                                                        "GridAutosizeAllAction",
                                                        "GridAutosizeDataAction",
                                                        "GridAutosizeCaptionsAction",
                                                        "ViewToggleGridViewAction",
                                                        "ViewGridAction",
                                                        "ViewTextAction",
                                                        "ViewLogAction",
                                                        "ViewToggleSQLPositionAction",
                                                        "FocusResultsAction",
                                                        "FocusResuls2Action"})},
        {QStringLiteral("Editor commands"),
         Names({"EditBlockIndentAction", "EditBlockUnindentAction", "EditCommentAction",
                "EditUncommentAction", "EditGotoLineNumberAction", "EditToggleCaseAction",
                "FocusPrevMatchAction", "FocusNextMatchAction", "FocusMatchingBracketAction"})},
        {QStringLiteral("Tab run options and variables"),
         Names({"ScriptScanToggleAction",
                "ScriptIgnoreErrorsAction", "ScriptPromptVarsEditAction",
                "ScriptPromptVarsClearAction"})},
        {QStringLiteral("Help"), Names({"HelpAction"})},
    };
    return features;
}

QSet<QString> PendingActionNames()
{
    QSet<QString> names;
    for (const TPendingFeature &feature : PendingFeatures())
        for (const QString &name : feature.Actions)
            names.insert(name);
    return names;
}
