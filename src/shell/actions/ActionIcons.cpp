/*
 * Finds an icon name for an action by the action's object name, in one hash that is built once and
 * only read afterwards. TMainActionList asks for the name while it creates each action, and only
 * when DrawnRunIcon has returned a null icon for it. A name that is found goes on to
 * QIcon::fromTheme. No picture is loaded here, so the theme in force decides what a name looks
 * like.
 */
#include "shell/actions/ActionIcons.h"

#include <QHash>

// The keys must equal the Name of a row in the action table, letter case included. Nothing reports
// a mismatch: an action renamed in the table but not here just loses its picture. Each key belongs
// here once, as QHash keeps the last value given for a repeated key. Values may repeat:
// EditSelectAllAction and ScriptRunSelectionAction share "edit-select-all".
QString ActionIconName(const QString &action)
{
    // Names from the freedesktop icon naming scheme, which every desktop theme carries.
    static const QHash<QString, QString> names = {
        {QStringLiteral("FileNewAction"), QStringLiteral("document-new")},
        {QStringLiteral("FileOpenAction"), QStringLiteral("document-open")},
        {QStringLiteral("FileSaveAction"), QStringLiteral("document-save")},
        {QStringLiteral("FileSaveAsAction"), QStringLiteral("document-save-as")},
        {QStringLiteral("FileCloseTabAction"), QStringLiteral("window-close")},
        {QStringLiteral("FileExitAction"), QStringLiteral("application-exit")},
        {QStringLiteral("FilePageSettingsAction"), QStringLiteral("document-page-setup")},
        {QStringLiteral("FilePrintPreviewAction"), QStringLiteral("document-print-preview")},
        {QStringLiteral("PrintPreviewResultsAction"), QStringLiteral("document-print-preview")},
        {QStringLiteral("FilePrintSQLAction"), QStringLiteral("document-print")},
        {QStringLiteral("FilePrintResultsAction"), QStringLiteral("document-print")},
        {QStringLiteral("FileLoginAction"), QStringLiteral("system-run")},
        {QStringLiteral("EditUndoAction"), QStringLiteral("edit-undo")},
        {QStringLiteral("EditRedoAction"), QStringLiteral("edit-redo")},
        {QStringLiteral("EditCutAction"), QStringLiteral("edit-cut")},
        {QStringLiteral("EditCopyAction"), QStringLiteral("edit-copy")},
        {QStringLiteral("EditPasteAction"), QStringLiteral("edit-paste")},
        {QStringLiteral("EditSelectAllAction"), QStringLiteral("edit-select-all")},
        {QStringLiteral("EditFindAction"), QStringLiteral("edit-find")},
        {QStringLiteral("EditReplaceAction"), QStringLiteral("edit-find-replace")},
        {QStringLiteral("EditBlockIndentAction"), QStringLiteral("format-indent-more")},
        {QStringLiteral("EditBlockUnindentAction"), QStringLiteral("format-indent-less")},
        {QStringLiteral("ScriptRunAction"), QStringLiteral("media-playback-start")},
        {QStringLiteral("ScriptRunFromCaretAction"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("ScriptRunSingleAction"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("ScriptRunSelectionAction"), QStringLiteral("edit-select-all")},
        {QStringLiteral("ScriptRunEditAction"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("ScriptRunEditSingleAction"), QStringLiteral("document-properties")},
        {QStringLiteral("ScriptStopAction"), QStringLiteral("process-stop")},
        {QStringLiteral("ScriptStartTransactionAction"), QStringLiteral("list-add")},
        {QStringLiteral("ScriptCommitAction"), QStringLiteral("emblem-default")},
        {QStringLiteral("ScriptRollbackAction"), QStringLiteral("document-revert")},
        {QStringLiteral("GridAlignLeftAction"), QStringLiteral("format-justify-left")},
        {QStringLiteral("GridAlignCenterAction"), QStringLiteral("format-justify-center")},
        {QStringLiteral("GridAlignRightAction"), QStringLiteral("format-justify-right")},
        {QStringLiteral("GridSortAscendingAction"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("GridSortDescendingAction"), QStringLiteral("view-sort-descending")},
        {QStringLiteral("ResultsFindAction"), QStringLiteral("system-search")},
        {QStringLiteral("ViewSQLBuilderAction"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("ViewNextTabAction"), QStringLiteral("go-next")},
        {QStringLiteral("ViewPrevTabAction"), QStringLiteral("go-previous")},
        {QStringLiteral("ToolsAppOptionsAction"), QStringLiteral("preferences-system")},
        {QStringLiteral("FavRefreshAction"), QStringLiteral("view-refresh")},
        {QStringLiteral("HelpAction"), QStringLiteral("help-contents")},
        {QStringLiteral("HelpAboutAction"), QStringLiteral("help-about")},
    };
    // For a name without a row, value() returns a default-constructed, empty QString and adds
    // nothing to the hash. FileLogoutAction is such a name: the constructor of TMainActionList
    // tests for the empty result and skips the theme lookup.
    return names.value(action);
}
