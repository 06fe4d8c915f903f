/*
 * Offers the calls that ask the user something and the geometry that keeps windows on screen. The
 * asking functions pack their arguments into a request and pass it to the current provider, so
 * they show nothing themselves. Centring picks a screen, computes a position over a form or the
 * monitor and corrects it against the work area. KeepFullyVisible attaches an event filter that,
 * after a show or resize, first makes oversized contents scrollable and then shrinks and moves the
 * window into the work area.
 */
#include "foundation/dialogs/Dialogs.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/MessageForm.h"
#include "foundation/settings/FormPosition.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QScrollArea>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

QWidget *ApplicationMainForm()
{
    if (QWidget *main = ApplicationMainWindow())
        return main;
    // Without a registered main window the first top-level QMainWindow found serves; the result is
    // null when there is none, and callers must cope with that.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

// Chooses the screen sharing the largest area with the widget's window, frame included. A window
// with 300 columns on one screen and 500 on the next belongs to the second. On a tie the earlier
// screen stays, and a window that overlaps no screen falls back to the one Qt assigns.
QScreen *ScreenOfWidget(const QWidget *widget)
{
    if (!widget)
        return QGuiApplication::primaryScreen();
    const QRect r = widget->window()->frameGeometry();
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(r);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best ? best : widget->screen();
}

namespace {

TMessageDialogRequest MessageRequest(const QString &msg, TMsgDlgType dlgType,
                                     TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                     QWidget *parent, int helpContext)
{
    TMessageDialogRequest request;
    request.text = msg;
    request.type = dlgType;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.parent = parent;
    request.helpContext = helpContext;
    return request;
}

} // namespace

int ShowMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton, QWidget *parent, int helpContext)
{
    return GetDialogProvider().MessageDialog(
        MessageRequest(msg, dlgType, buttons, defaultButton, parent, helpContext));
}

int ShowCustomMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            const QStringList &captions, TMsgDlgBtn defaultButton,
                            const QString &title, QWidget *parent, int helpContext,
                            const QString &unattendedOutcome)
{
    TMessageDialogRequest request =
        MessageRequest(msg, dlgType, buttons, defaultButton, parent, helpContext);
    // Marks the captions and title as meant to be used; requests from ShowMessageDialog leave this
    // false.
    request.custom = true;
    request.captions = captions;
    request.title = title;
    request.unattendedOutcome = unattendedOutcome;
    return GetDialogProvider().MessageDialog(request);
}

// Relabels the buttons from left to right and lays them out again. The first keeps its place: at x
// 20 with a text 60 wide it becomes 100 wide, so the next one starts at 20 + 100 + 10 = 130.
// Missing or empty captions keep the old text, but those buttons are still resized and moved.
void SetDialogButtonCaptions(TMessageForm &form, const QStringList &captions)
{
    const QFontMetrics metrics(form.font());
    int maxRight = 0;
    QPushButton *previous = nullptr;
    const QList<QPushButton *> buttons = form.Buttons();
    for (qsizetype k = 0; k < buttons.size(); ++k) {
        QPushButton *button = buttons[k];
        if (k < captions.size() && !captions[k].isEmpty())
            button->setText(captions[k]);
        QString plain = button->text();
        // The mnemonic mark is not drawn as a character, so it must not count towards the width.
        plain.remove(QLatin1Char('&'));
        button->resize(metrics.horizontalAdvance(plain) + 40, button->height());
        if (previous)
            button->move(previous->x() + previous->width() + 10, button->y());
        maxRight = std::max(maxRight, button->x() + button->width());
        previous = button;
    }
    // The form only grows; a row that already leaves 50 to the right keeps the form's width.
    if (form.width() < maxRight + 50)
        form.setFixedWidth(maxRight + 50);
}

bool ShowInputQuery(const QString &caption, const QString &prompt, QString &value,
                    QWidget *formToCenterOn, bool valueIsDefault)
{
    TInputQueryRequest request;
    request.caption = caption;
    request.prompt = prompt;
    request.value = value;
    request.formToCenterOn = formToCenterOn;
    request.valueIsDefault = valueIsDefault;
    // The request holds its own copy of the starting text, while the reference receives the answer
    // only when the prompt is accepted.
    return GetDialogProvider().InputQuery(request, value);
}

// Centres over the form if there is one, else over the monitor. A 400-wide window over a form at x
// 100 that is 301 wide gets 100 + (-99) / 2 = 51.
QPoint CenteredPositionOn(QSize size, std::optional<QRect> formRect, QRect monitorBounds,
                          QRect workArea)
{
    const QRect over = formRect ? *formRect : monitorBounds;
    // Integer division truncates toward zero, as the placement has always done.
    const int x = over.left() + (over.width() - size.width()) / 2;
    const int y = over.top() + (over.height() - size.height()) / 2;
    QPoint result(x, y);
    // Every test looks at the centred position, not at one already corrected.
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    // The limit is one past the last pixel: at x 600 a 400-wide window exactly fills up to 1000
    // and stays. When both tests of an axis hold, the later one wins, so the left or top edge is
    // the one kept visible.
    if (x + size.width() > right)
        result.setX(right - size.width());
    if (x < workArea.left())
        result.setX(workArea.left());
    if (y + size.height() > bottom)
        result.setY(bottom - size.height());
    if (y < workArea.top())
        result.setY(workArea.top());
    return result;
}

QPoint GetCenteredPosition(int w, int h, QWidget *form)
{
    if (!form)
        form = ApplicationMainForm();
    QScreen *screen = form ? ScreenOfWidget(form) : QGuiApplication::primaryScreen();
    if (!screen)
        return form ? QPoint(form->x() + (form->width() - w) / 2,
                             form->y() + (form->height() - h) / 2)
                    : QPoint(0, 0);
    // Uses the frame of the form's whole window, so passing a child widget centres on the window
    // that contains it.
    std::optional<QRect> formRect;
    if (form)
        formRect = form->window()->frameGeometry();
    return CenteredPositionOn(QSize(w, h), formRect, screen->geometry(),
                              screen->availableGeometry());
}

void CenterFormOnForm(QWidget *form, QWidget *parentForm, bool apply)
{
    if (!form)
        return;
    // The frame size is used because move() also places a top-level window by its frame, title bar
    // included.
    const QRect frame = form->frameGeometry();
    const QPoint p = GetCenteredPosition(frame.width(), frame.height(), parentForm);
    if (apply)
        form->move(p);
}

QRect FitFrameInside(QRect frame, QRect area)
{
    // Shrinking comes first so that both edges can then be brought inside. In an area from 0 to
    // 999, a frame at 800 that is 1200 wide becomes 1000 wide, its right edge moves from 1799 to
    // 999, and its left edge lands on 0.
    frame.setWidth(qMin(frame.width(), area.width()));
    frame.setHeight(qMin(frame.height(), area.height()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

void MakeFullyVisible(QWidget *window)
{
    QScreen *screen = ScreenOfWidget(window);
    // Maximized and full-screen windows get their size from the window system, so they are left
    // alone. The window itself must not be null.
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = FitFrameInside(frame, screen->availableGeometry());
    // A window larger than the screen (a design size, a placement saved on a larger one)
    // shrinks to it, as far as its minimum size lets it.
    if (fitted.size() != frame.size())
        window->resize(window->width() - (frame.width() - fitted.width()),
                       window->height() - (frame.height() - fitted.height()));
    // Compares with the frame read before the resize, so a window that only shrank in place is not
    // moved.
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

namespace {

// A window whose contents need more room than the work area gives: its largest part (not the
// buttons) scrolls instead, so that the window can shrink to the screen with its buttons.
void ScrollLargestPart(QWidget *window)
{
    QScreen *screen = ScreenOfWidget(window);
    QLayout *layout = window->layout();
    if (!screen || !layout)
        return;
    // The room taken by title bar and borders, added below because the work area has to hold the
    // whole frame.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize()) + frame;
    const QSize area = screen->availableGeometry().size();
    if (least.height() <= area.height() && least.width() <= area.width())
        return;
    QWidget *largest = nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *part = layout->itemAt(i)->widget();
        // Nested layouts and spacers have no widget and are passed over. Skipping scroll areas
        // keeps a part wrapped on an earlier pass from being wrapped again.
        if (!part || qobject_cast<QDialogButtonBox *>(part) || qobject_cast<QScrollArea *>(part))
            continue;
        if (!largest || part->minimumSizeHint().height() > largest->minimumSizeHint().height())
            largest = part;
    }
    if (!largest)
        return;
    auto *scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // replaceWidget returns the old layout item, which the caller must delete; the widget itself
    // lives on. This has to happen while the layout still holds the widget, before the scroll area
    // takes it over.
    delete layout->replaceWidget(largest, scroll);
    scroll->setWidget(largest);
    // An explicit minimum would still stop the window from shrinking in MakeFullyVisible.
    window->setMinimumSize(0, 0);
}

class TFullyVisibleKeeper : public QObject
{
public:
    // Being a child of the window, the keeper is destroyed with it, so the raw pointer stays valid
    // as long as the keeper exists.
    explicit TFullyVisibleKeeper(QWidget *window) : QObject(window), FWindow(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The keeper is the timer's context, so a pending pass is dropped if the window is
        // destroyed first. A resize made by the pass triggers another one, which changes nothing
        // once the frame fits.
        if (watched == FWindow && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            // Once the window system has placed it and its frame is known.
            QTimer::singleShot(0, this, [this] {
                // The window may have been hidden between the event and this call.
                if (!FWindow->isVisible())
                    return;
                ScrollLargestPart(FWindow);
                MakeFullyVisible(FWindow);
            });
        // The event is only observed; the window still has to handle it.
        return false;
    }

private:
    QWidget *FWindow;
};

} // namespace

void KeepFullyVisible(QWidget *window)
{
    // Each call adds another keeper, so one call per window is enough.
    window->installEventFilter(new TFullyVisibleKeeper(window));
}
