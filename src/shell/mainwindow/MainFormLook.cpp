// The main window's look: the theme menu and switch, the dock's colour, its context menu with
// the toolbar customizer, arranging, resetting and the toolbar icon size, and the stored
// toolbar layout.
#include "MainForm.h"

#include "editoraids/routines/EditorSetup.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/settings/RegistryLock.h"
#include "platform/registry/RegistryBatch.h"
#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"
#include "shell/files/MRUMenuHandler.h"
#include "shell/look/StyleMenu.h"
#include "shell/look/ToolbarCustomizer.h"
#include "shell/look/ToolbarLayout.h"
#include "shell/startup/StartupLook.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

const QStringList kToolbarNames{QStringLiteral("MainToolbar"), QStringLiteral("PrintingToolbar"),
                                QStringLiteral("EditorToolbar"), QStringLiteral("ScriptRunToolbar"),
                                QStringLiteral("ToolToolbar")};

QString ItemName(const QAction *a)
{
    return a->isSeparator() ? TToolbarLayout::Separator : a->objectName();
}

} // namespace

void TMainForm::BuildLookMenus()
{
    FWorkspaceMRU = std::make_unique<TKVMRUMenuHandler>();
    for (QToolBar *bar : MainToolbars()) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](QPoint p) {
            CustomizeToolbarsSpTBXPopupMenuPopup();
            FDockMenu->popup(bar->mapToGlobal(p));
        });
    }
    FDockMenu = new QMenu(this);
    FDockMenu->setObjectName(QStringLiteral("CustomizeToolbarsSpTBXPopupMenu"));
    connect(FDockMenu, &QMenu::aboutToShow, this,
            [this] { CustomizeToolbarsSpTBXPopupMenuPopup(); });
    if (QMenu *themes = findChild<QMenu *>(QStringLiteral("ThemeChoicesSubmenu")))
        TKVStyleSimpleMenu::CreateStyleMenu(themes, [this](const QString &style, bool &changed) {
            GuardedCall([&] { StyleClicked(style, changed); });
        });
    FDefaultToolbarState = saveState();
}

QList<QToolBar *> TMainForm::MainToolbars() const
{
    QList<QToolBar *> bars;
    for (const QString &name : kToolbarNames)
        if (auto *bar = findChild<QToolBar *>(name, Qt::FindDirectChildrenOnly))
            bars << bar;
    return bars;
}

QMenu *TMainForm::createPopupMenu()
{
    // The toolbar area's own context menu is the dock menu.
    CustomizeToolbarsSpTBXPopupMenuPopup();
    auto *menu = new QMenu(this);
    menu->addActions(FDockMenu->actions());
    return menu;
}

void TMainForm::CustomizeToolbarsSpTBXPopupMenuPopup()
{
    for (QAction *old : FDockMenu->actions()) {
        FDockMenu->removeAction(old);
        if (old->parent() == FDockMenu)
            old->deleteLater();
    }
    for (QToolBar *bar : MainToolbars()) {
        QAction *item = FDockMenu->addAction(bar->objectName());
        item->setCheckable(true);
        item->setChecked(!bar->isHidden());
        connect(item, &QAction::toggled, bar, &QWidget::setVisible);
    }
    FDockMenu->addSeparator();
    QAction *customize = FDockMenu->addAction(QStringLiteral("Customize..."));
    customize->setObjectName(QStringLiteral("CustomizeTbxItem"));
    connect(customize, &QAction::triggered, this,
            [this] { GuardedCall([&] { CustomizeTbxItemClick(); }); });
    QAction *arrange = FDockMenu->addAction(QStringLiteral("Arrange Toolbars"));
    arrange->setObjectName(QStringLiteral("ArrangeToolbarsSpTBXItem"));
    arrange->setStatusTip(QStringLiteral("Removes empty space between toolbars."));
    arrange->setToolTip(arrange->statusTip());
    connect(arrange, &QAction::triggered, this,
            [this] { GuardedCall([&] { ArrangeToolbarsSpTBXItemClick(); }); });
    if (ActionList)
        if (QAction *reset = ActionList->Action(QStringLiteral("HelpResetToolbarsAction")))
            FDockMenu->addAction(reset);
}

void TMainForm::CustomizeTbxItemClick()
{
    QList<QAction *> commands;
    if (ActionList)
        for (QAction *a : ActionList->Actions())
            if (!a->text().isEmpty() && ActionList->Category(a) != QLatin1String("Focus"))
                commands << a;
    for (QToolBar *bar : MainToolbars())
        for (QAction *a : bar->actions())
            if (a->menu() && !commands.contains(a))
                commands << a;
    TToolbarCustomizer customizer(MainToolbars(), commands, this);
    GetDialogProvider().ExecModal(customizer);
}

void TMainForm::ArrangeToolbarsSpTBXItemClick()
{
    // Rows are told apart by their top edge; each row is re-added in order with a break
    // before the next, which closes the gaps within and between rows.
    // Until the window is first shown every toolbar stands at the top edge: arranging then
    // (the icon size applied at start-up) would pile all rows into one, dropping the first
    // start's two rows and the rows of a stored layout. A layout not shown has no gaps yet.
    if (!isVisible())
        return;
    QList<TToolbarPlace> places;
    QList<QToolBar *> hidden;
    for (QToolBar *bar : MainToolbars()) {
        if (toolBarArea(bar) != Qt::TopToolBarArea)
            continue;
        if (bar->isHidden())
            hidden << bar;
        else
            places << TToolbarPlace{bar->objectName(), bar->geometry().top(),
                                    bar->geometry().left()};
    }
    const QList<QStringList> rows = TToolbarArrange::Rows(places);
    for (QToolBar *bar : MainToolbars())
        if (toolBarArea(bar) == Qt::TopToolBarArea)
            removeToolBarBreak(bar);
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            addToolBarBreak(Qt::TopToolBarArea);
        for (const QString &name : rows[r])
            if (auto *bar = findChild<QToolBar *>(name, Qt::FindDirectChildrenOnly)) {
                addToolBar(Qt::TopToolBarArea, bar);
                bar->show();
            }
    }
    for (QToolBar *bar : hidden) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->hide();
    }
}

void TMainForm::ResetToolbarsBarButtonClick()
{
    if (ShowMessageDialog(QStringLiteral("Reset all menus and toolbars to original defaults?"),
                          mtConfirmation, {mbYes, mbNo}, mbYes, this) != mrYes)
        return;
    ResetMenus = true;
    ShowMessageDialog(QStringLiteral("Exit and restart to reset the toolbars to the original "
                                     "defaults."),
                      mtInformation, {mbOK}, mbOK, this);
}

void TMainForm::SetToolbarIconSize(int Size)
{
    static const int pixels[] = {16, 24, 32};
    if (Size < 0 || Size > 2)
        return;
    for (QToolBar *bar : MainToolbars())
        bar->setIconSize(QSize(pixels[Size], pixels[Size]));
    ArrangeToolbarsSpTBXItemClick();
    GetOptionHandler()->SetOption(QStringLiteral("IconSize"), QString::number(Size));
    GetOptionHandler()->WriteSingleOptionToRegistry(QStringLiteral("IconSize"));
    UpdateMainActions();
}

void TMainForm::ViewSmallIconsClick()
{
    SetToolbarIconSize(0);
}

void TMainForm::ViewMediumIconsClick()
{
    SetToolbarIconSize(1);
}

void TMainForm::ViewLargeIconsClick()
{
    SetToolbarIconSize(2);
}

void TMainForm::StyleClicked(const QString &StyleName, bool &WasChanged)
{
    for (int i = 0; i < TabCount(); ++i) {
        const TTabForm *tab = TabAt(i);
        if (!tab)
            continue;
        if (tab->isBusy()) {
            ShowMessageDialog(QStringLiteral("Theme can not be changed while a script is "
                                             "running.."),
                              mtWarning, {mbOK}, mbOK, this);
            return;
        }
        if (tab->isEditingData()) {
            ShowMessageDialog(QStringLiteral("Theme can not be changed while any tab is in edit "
                                             "mode."),
                              mtWarning, {mbOK}, mbOK, this);
            return;
        }
    }
    if (StyleName.isEmpty() || !TKVStyleSimpleMenu::StyleNames().contains(StyleName))
        return;
    StartupLook::ApplyStyle(StyleName, false);
    GetAppManager().SetStyleName(StyleName);
    WasChanged = true;
    // The open editors take the new theme's colours (keyword colours follow in ApplyOptions).
    for (int i = 0; i < TabCount(); ++i)
        if (TTabForm *tab = TabAt(i))
            ApplyStyleColorsToEditor(tab->Editor());
    ApplyOptions(false);
    // The schema browser's icons follow the theme.
    RefreshSchemaBrowser(false);
}

void TMainForm::UpdateDockColor()
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (QToolBar *bar : MainToolbars()) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, face);
        bar->setPalette(p);
        bar->setAutoFillBackground(true);
    }
}

void TMainForm::LoadToolbars()
{
    QStringList lines;
    GetAppManager().ReadSectionValues(TToolbarLayout::Section, lines);
    QMap<QString, QString> values;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    if (values.isEmpty())
        return;
    const TToolbarLayout layout = TToolbarLayout::FromValues(values);
    for (QToolBar *bar : MainToolbars()) {
        const auto stored = layout.Items.constFind(bar->objectName());
        if (stored == layout.Items.cend())
            continue;
        QList<QAction *> items;
        for (const QString &name : *stored) {
            if (name == TToolbarLayout::Separator) {
                items << nullptr;
                continue;
            }
            QAction *a = bar->findChild<QAction *>(name);
            if (!a && ActionList)
                a = ActionList->Action(name);
            if (!a)
                a = findChild<QAction *>(name);
            // A command this version no longer has is left out.
            if (a)
                items << a;
        }
        TToolbarCustomizer::SetToolbarItems(bar, items);
    }
    if (!layout.State.isEmpty())
        restoreState(layout.State);
}

QMap<QString, QString> TMainForm::ToolbarValues() const
{
    TToolbarLayout layout;
    layout.State = saveState();
    for (QToolBar *bar : MainToolbars()) {
        QStringList names;
        for (const QAction *a : bar->actions())
            names << ItemName(a);
        layout.Items.insert(bar->objectName(), names);
    }
    return layout.ToValues();
}

QStringList TMainForm::ToolbarArrangement() const
{
    QList<TToolbarSpot> spots;
    for (QToolBar *bar : MainToolbars()) {
        const Qt::ToolBarArea area = toolBarArea(bar);
        const QRect place = bar->geometry();
        const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
        spots.append({bar->objectName(), !bar->isHidden(), int(area), bar->isFloating(),
                      vertical ? place.left() : place.top(),
                      vertical ? place.top() : place.left()});
    }
    return TToolbarArrange::Arrangement(spots);
}

void TMainForm::TakeToolbarBaseline()
{
    FToolbarBaseline = ToolbarValues();
    FToolbarArrangement = ToolbarArrangement();
}

void TMainForm::SaveToolbars()
{
    if (!ResetMenus && !GetAppManager().StoresWindowLayout())
        return;
    // Another copy may have stored its layout since this one loaded: only what this window's
    // user changed is written, value by value, so the rest of the other copy's layout stands
    // (nor, on a new profile, are the defaults written). The dock state is written only when
    // the arrangement changed, not for the new pixels of a resize or an icon size. It holds
    // every toolbar: written, it also carries this copy's view of toolbars it did not touch.
    const QMap<QString, QString> values = ToolbarValues();
    const QStringList arrangement = ToolbarArrangement();
    QMap<QString, QString> changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key() == TToolbarLayout::StateName ? arrangement != FToolbarArrangement
                                                  : FToolbarBaseline.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    if (!ResetMenus && changed.isEmpty())
        return;
    RunLockedRegUpdate([this, &changed] {
        TKorvaneAppManager &app = GetAppManager();
        // One rewrite of the settings file: a program stopped meanwhile leaves the old layout
        // or the new, never a part of it.
        TRegistryBatch batch;
        if (ResetMenus) {
            app.EraseSection(TToolbarLayout::Section);
            return;
        }
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            app.WriteString(TToolbarLayout::Section, it.key(), it.value());
    });
    // Written once: a later save (the session's end, then the exit) writes again only on a
    // further change.
    FToolbarBaseline = values;
    FToolbarArrangement = arrangement;
}
