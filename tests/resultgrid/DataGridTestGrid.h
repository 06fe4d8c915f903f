/*
 * Gives the grid tests a real grid widget whose data and edit answers are under their control. The
 * constructor installs the callbacks before it sets the grid up, and the flags are read at each
 * call, so a test can change them at any time. Clicks and keys are sent as real events and
 * processed before the helper returns. What the grid then asked for can be read from the request
 * counter and the two edit logs. ShowFocused has to run before anything that depends on focus.
 */
#pragma once

#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QLabel>
#include "support/SharedTestStyle.h"
#include <QTest>

#include <stdexcept>

// A shown, focused result grid over fake cells "c<dataCol>r<dataRow>", with record edits
// answered from scripted flags and logged.
class DataGridTestGrid : public TDataGrid
{
public:
    explicit DataGridTestGrid(int cols = 6, int rows = 20, TGridMode mode = gmBrowse,
                              QSize size = {600, 400})
    {
        // Style, border, scroll bars and size are fixed because cell positions and painted pixels
        // depend on them.
        setStyle(TestSupport::SharedFusionStyle());
        SetBorderStyle(bsNone);
        SetScrollBars(ssNone);
        resize(size);
        OnGetCellData = [this](TDataGrid *, int c, int r, bool, TCellValue &v) {
            // Counted before the failure check, so failed fetches count as well.
            ++requests;
            if (failRow == r)
                throw std::runtime_error("fetch failed");
            v = QStringLiteral("c%1r%2").arg(c).arg(r);
        };
        OnStartRecordEdit = [this](TDataGrid *, TEditType t, TEditContext ctx, int rec,
                                   bool &allow) {
            // Logged before the throw, so a start that fails still leaves its entry.
            starts.push_back({t, ctx, rec});
            if (throwOnStart)
                throw std::runtime_error("locked by another session");
            allow = allowStart;
        };
        OnFinishRecordEdit = [this](TDataGrid *, TEditType t, TEditContext, int rec,
                                    const TColInfoList &cols, bool canceled, bool &allow) {
            Finish f{t, rec, canceled, {}};
            // One value per column passed in, so positions in the log match the grid's list.
            for (const auto &c : cols)
                f.values.append(c->Modified ? c->NewEditValue : QStringLiteral("-"));
            finishes.push_back(f);
            // A canceled edit leaves allow as the grid passed it.
            if (!canceled)
                allow = allowFinish;
        };
        Setup(cols, rows, mode);
    }

    void Setup(int cols, int rows, TGridMode mode, bool clear = true)
    {
        // Creates the columns, so it has to come before the captions.
        SetupGrid(cols, rows, mode, clear, false);
        for (int c = 1; c <= cols; ++c)
            SetColCaption(c, citData, QStringLiteral("Col%1").arg(c));
    }

    void ShowFocused()
    {
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
        setFocus();
        QApplication::processEvents();
    }

    QPoint CellCenter(int c, int r) const { return CellRect(c, r).center(); }
    // A caption press left of the sort button.
    QPoint CaptionPoint(int c) const
    {
        const QRect r = CellRect(c, 0);
        return QPoint(r.left() + 8, r.center().y());
    }
    QPoint SortButtonPoint(int c) const
    {
        const QRect r = CellRect(c, 0);
        // Measured from the right edge: past the margin, then half the button's width to its
        // middle.
        return QPoint(r.right() - CellMarginHorz - SortButtonWidth() / 2, r.center().y());
    }
    void ClickAt(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, mods, p);
        QApplication::processEvents();
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        // Keys go to whichever widget has the focus, such as an editor opened over a cell; the
        // grid gets them only when nothing has it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    void Type(const QString &text)
    {
        // The focus is looked up again for each character, since the first one may open an editor
        // that must receive the rest.
        for (QChar ch : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
            QTest::keyClick(target, ch.toLatin1());
            QApplication::processEvents();
        }
    }

    using TDataGrid::FinishColumnDrag;
    void TickDrag() { TimerTick(2); }

    struct Start
    {
        TEditType type;
        TEditContext context;
        int record;
    };
    struct Finish
    {
        TEditType type;
        int record;
        bool canceled;
        QStringList values; // "-" for a column not modified
    };
    std::vector<Start> starts;
    std::vector<Finish> finishes;
    bool allowStart = true;
    bool allowFinish = true;
    bool throwOnStart = false;
    // Data rows count from 1, so -1 lets no fetch fail.
    int failRow = -1;
    int requests = 0;
};
