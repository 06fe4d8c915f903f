#pragma once

// Checks what a person would see of an open window: it shows, it has a caption, it is not
// smaller than its layout needs, and no visible control lies outside it. With
// TAVRIMOOR_SHOTS_DIR set, each window looked at is also saved as a picture, numbered in order.
#include "../../support/WindowShot.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <gtest/gtest.h>

namespace TestSupport {

// Visible controls of Window whose rectangle leaves the window's, by object or class name.
// Controls inside a scrolled view are left out: scrolling them out of sight is their job.
inline QStringList ControlsOutside(QWidget &Window)
{
    QStringList outside;
    const QRect area = Window.rect();
    for (QWidget *child : Window.findChildren<QWidget *>()) {
        if (child->isWindow() || !child->isVisibleTo(&Window))
            continue;
        bool scrolled = false;
        for (QWidget *p = child->parentWidget(); p && p != &Window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p)) {
                scrolled = true;
                break;
            }
        if (scrolled)
            continue;
        const QRect r(child->mapTo(&Window, QPoint(0, 0)), child->size());
        if (!area.contains(r))
            outside << (child->objectName().isEmpty()
                            ? QString::fromLatin1(child->metaObject()->className())
                            : child->objectName());
    }
    return outside;
}

class TWindowInspector
{
public:
    // Shows Window when it is not shown yet, checks it and saves its picture as Name.
    void Look(QWidget &Window, const QString &Name)
    {
        SCOPED_TRACE(Name.toStdString());
        const bool wasShown = Window.isVisible();
        if (!wasShown)
            Window.show();
        QApplication::processEvents();
        Looked << Name;
        EXPECT_TRUE(Window.isVisible());
        // Pop-ups and tips have no title bar to put a caption in.
        const Qt::WindowType type = Window.windowType();
        if (type != Qt::ToolTip && type != Qt::Popup)
            EXPECT_FALSE(Window.windowTitle().trimmed().isEmpty()) << "a window without a caption";
        const QSize need = Window.minimumSizeHint();
        if (need.isValid()) {
            EXPECT_GE(Window.width(), need.width()) << "narrower than its controls need";
            EXPECT_GE(Window.height(), need.height()) << "lower than its controls need";
        }
        EXPECT_EQ(ControlsOutside(Window), QStringList()) << "controls outside the window";
        // Numbered across the whole run, so the pictures sort in the order they were taken.
        static int taken = 0;
        const QByteArray file =
            QStringLiteral("%1-%2.png").arg(++taken, 3, 10, QLatin1Char('0')).arg(Name).toUtf8();
        SaveWindowShot(Window, file.constData());
        if (!wasShown)
            Window.hide();
    }

    // Looks at Window, then at each page of its page trees and tab controls.
    void LookAtPages(QWidget &Window, const QString &Name)
    {
        Look(Window, Name);
        for (QTabWidget *tabs : Window.findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(&Window))
                continue;
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                LookShown(Window, Name + "-" + PageName(tabs->tabText(i)));
            }
            tabs->setCurrentIndex(0);
        }
        // A tree of topics beside a stack of pages: every topic once.
        if (Window.findChild<QStackedWidget *>()) {
            for (QTreeWidget *tree : Window.findChildren<QTreeWidget *>()) {
                QList<QTreeWidgetItem *> items;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    items << *it;
                if (items.size() < 2)
                    continue;
                for (QTreeWidgetItem *item : items.mid(1)) {
                    tree->setCurrentItem(item);
                    LookShown(Window, Name + "-" + PageName(item->text(0)));
                }
                tree->setCurrentItem(items.first());
            }
        }
    }

    QStringList Looked;

private:
    void LookShown(QWidget &Window, const QString &Name)
    {
        const bool wasShown = Window.isVisible();
        Window.show();
        Look(Window, Name);
        if (!wasShown)
            Window.hide();
    }
    static QString PageName(QString Caption)
    {
        Caption.remove(QLatin1Char('&'));
        return Caption.simplified().replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                            QStringLiteral("_"));
    }
};

} // namespace TestSupport
