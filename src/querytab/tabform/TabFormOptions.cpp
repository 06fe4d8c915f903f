// The options a query tab takes from the option catalogue.
#include "TabForm.h"

#include "TabInfoInterface.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "editoraids/routines/EditorSetup.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/options/OptionColors.h"
#include "foundation/options/OptionHandler.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSplitter>

#include <algorithm>
#include <cmath>

namespace {

// Sets or clears all the given bits at once and leaves the others alone, so two options can hang
// on one setting, as the Home and End key pair does.
TEditorOptions Switch(TEditorOptions options, TEditorOptions bits, bool on)
{
    return on ? options | bits : options & ~bits;
}

} // namespace

// Runs for a new tab and again whenever options are pulled later. FirstTime guards what a later
// pull must not reset: the editor's defaults and theme colours, the splitter position and the
// command line's colours. Everything else is read afresh each time.
void TTabForm::PullOptions(bool FirstTime)
{
    const TOptionHandler &o = *GetOptionHandler();
    auto on = [&o](const char *name) { return o.GetBooleanOption(QLatin1String(name)); };

    if (FirstTime)
        SetupEditorDefaults(*ScriptText);
    SetSelectionAlphaForTheme(*ScriptText, ThemeKind());
    // A new editor takes the active theme's colours (the command line's come on top below); the
    // grid's fixed cells follow the theme at every pull, so a theme change reaches open tabs.
    if (FirstTime)
        ApplyStyleColorsToEditor(*ScriptText);
    FResultsGrid->SetFixedColor(QApplication::palette().color(QPalette::Button));
    FResultsGrid->SetDrawingStyle(ThemeKind() != 0 ? gdsThemed : gdsClassic);
    InkEditModeGlyphs();

    // Read after the editor's defaults are set, because the switches below change single bits of
    // this set and keep the rest.
    TEditorOptions options = ScriptText->Options();
    const bool pastEol = on("AllowCursorPastEOL");
    options = Switch(options, eoScrollPastEol, pastEol);
    // Without it the caret keeps its column when moving up and down.
    if (!pastEol)
        options |= eoKeepCaretX;
    options = Switch(options, eoAutoIndent, on("AutoIndent"));
    options = Switch(options, eoTabsToSpaces, on("UseSpaces"));
    options = Switch(options, eoEnhanceHomeKey | eoEnhanceEndKey, on("EnhancedHomeKey"));
    options = Switch(options, eoShowSpecialChars, on("ShowSpecialChars"));
    options = Switch(options, eoDragDropEditing, on("AllowTextDragging"));
    ScriptText->SetOptions(options);
    // A missing option gives -1; zero or less keeps the editor's present tab width.
    const int tabSize = o.GetIntegerOption(QStringLiteral("TabSize"), -1);
    if (tabSize > 0)
        ScriptText->SetTabWidth(tabSize);

    ConfigureEditorGutter(*ScriptText, on("ShowBookmarks"), on("ShowLineNumbers"),
                          on("ShowChangeTracker"));
    ScriptText->setIndentationGuides(on("ShowIndentGuides"));
    ScriptText->SetGutterVisible(true);
    ScriptText->SetLineNumbersVisible(on("ShowLineNumbers"));

    LocalBraceHighlighting = on("BraceHighlighting");
    ApplyFonts();

    GridManager.AutoAlign = on("AutoAlign");
    FResultsGrid->SetNullText(o.GetOption(QStringLiteral("NullText")));
    GridManager.ApplyShowSortButtonsOption(on("ShowSortButtons"));
    FResultsGrid->ShowCellEllipses = on("ShowCellEllipses");
    GridManager.FetchBlobs = on("FetchBlobs");

    State.ScriptScanForVarsFlag = on("ScanForVarsDefault");
    State.ScriptPromptForBindVars = on("PromptForBindVars");

    if (FirstTime) {
        // The clamp to 1..99 keeps both panes from getting size zero. With 35 the stretch factors
        // are 35 and 65 and the sizes 3500 and 6500; QSplitter takes these as proportions and fits
        // them to the space it has.
        const int percent =
            std::clamp(o.GetIntegerOption(QStringLiteral("EditorPercent"), 35), 1, 99);
        TabSplitter->setStretchFactor(0, percent);
        TabSplitter->setStretchFactor(1, 100 - percent);
        TabSplitter->setSizes({percent * 100, (100 - percent) * 100});
        ApplyCommandLineColors();
    }

    SetSyntaxHighlighting();

    // A run reads its statements from the editor as it comes to them: the editor stays
    // read-only until the run ends, which applies the rule then.
    const QString readOnlyHandling = o.GetOption(QStringLiteral("ReadOnlyFileHandling"));
    // "1" makes the editor follow the file's read-only flag and "0" makes it writable; any other
    // value leaves the editor as it is.
    if (!isBusy() && readOnlyHandling == QLatin1String("1"))
        ScriptText->SetReadOnly(FileInfo.IsReadonly);
    else if (!isBusy() && readOnlyHandling == QLatin1String("0"))
        ScriptText->SetReadOnly(false);

    FResultsGrid->update();
    UpdateTabIcon();
}

// The share of the splitter held by its first pane, in the form PullOptions takes it. Panes of 300
// and 500 give 37.5, rounded to 38. A collapsed first pane gives 1, not 0, and a splitter whose
// sizes add up to zero gives the default of 35.
int TTabForm::EditorPercent() const
{
    const QList<int> sizes = TabSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    return total > 0 ? std::clamp(int(std::lround(sizes.value(0) * 100.0 / total)), 1, 99) : 35;
}

// Each font option is applied over the font the widget has now, not over a blank one. The two
// memos take the editor's font with only the family replaced, so their size follows the editor's.
void TTabForm::ApplyFonts()
{
    const TOptionHandler &o = *GetOptionHandler();
    TOptionFont editorFont;
    editorFont.Font = ScriptText->font();
    o.SetFontFromOption(QStringLiteral("EditorFont2"), editorFont);
    ScriptText->SetEditorFont(editorFont.Font);
    QFont memoFont = editorFont.Font;
    memoFont.setFamily(QStringLiteral("Courier New"));
    LogMemo->setFont(memoFont);
    TextPageMemo->setFont(memoFont);

    TOptionFont gridFont;
    gridFont.Font = FResultsGrid->font();
    o.SetFontFromOption(QStringLiteral("SpreadFont2"), gridFont);
    FResultsGrid->setFont(gridFont.Font);
}

// A colour is applied only if its parameter is present and its text gives a valid colour;
// otherwise the colour set earlier stays. It has to run after the theme's colours have been
// applied, or they would cover the command line's choice.
void TTabForm::ApplyCommandLineColors()
{
    const TKVCLManager *cl = CLManager();
    if (!cl)
        return;
    QColor color;
    if (cl->CLParamExists(QStringLiteral("b")) &&
        TextToOptionColor(cl->CLParamValue(QStringLiteral("b")), color) && color.isValid())
        ScriptText->SetEditorColor(color);
    if (cl->CLParamExists(QStringLiteral("f")) &&
        TextToOptionColor(cl->CLParamValue(QStringLiteral("f")), color) && color.isValid())
        ScriptText->SetFontColor(color);
}

void TTabForm::SetSyntaxHighlighting()
{
    const TOptionHandler &o = *GetOptionHandler();
    if (!o.GetBooleanOption(QStringLiteral("UseSyntaxHighlighting"))) {
        // Only this editor lets go of the highlighter; its colours are left alone for the other
        // editors that share it.
        ScriptText->SetHighlighter(nullptr);
        return;
    }
    // An editor that already has a highlighter keeps it; one that lost it while the option was off
    // gets it back here.
    if (!ScriptText->Highlighter())
        AssignSQLHighlighter(*ScriptText);
    // The highlighter is shared: every editor that uses it takes these colours.
    if (TSynKvSQLSyn *h = ScriptText->Highlighter()) {
        // Only theme kind 2 reads the dark set of colours; the other kinds share the second set.
        // The font styles below do not depend on the theme.
        const bool dark = ThemeKind() == 2;
        auto color = [&o](const char *name) { return o.GetColorOption(QLatin1String(name)); };
        auto style = [&o](const char *name) {
            return int(o.GetFontStyleOption(QLatin1String(name)));
        };
        h->KeyAttri()->SetForeground(color(dark ? "DarkKeyWordsColor" : "SHKeyWordColor"));
        h->CommentAttri()->SetForeground(color(dark ? "DarkCommentsColor" : "SHCommentColor"));
        h->StringAttri()->SetForeground(color(dark ? "DarkStringsColor" : "SHStringColor"));
        h->KeyAttri()->SetStyle(style("KeywordStyle"));
        h->CommentAttri()->SetStyle(style("CommentStyle"));
        h->StringAttri()->SetStyle(style("StringStyle"));
    }
    BraceFGColor = o.GetColorOption(QStringLiteral("BraceFGColor"));
}
