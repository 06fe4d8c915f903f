/*
 * Shows a decoded picture in a scroll area with a page list, a zoom list and a context menu. Setup
 * loads the bytes into FPicture, fills the page list and calls ShowPage, which decodes one page
 * into FPage and hands on to ApplyZoom to scale it into the label. A zoom change, or a resize of
 * the box while fitting, runs only ApplyZoom on the page already decoded. A null FPage marks the
 * window as empty for zooming and copying.
 */
#include "resultgrid/cellview/PicViewForm.h"

#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

TPicViewForm::TPicViewForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PicViewForm"));
    setWindowTitle(QStringLiteral("Image Viewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ImageScrollBox = new QScrollArea(this);
    ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
    ImageScrollBox->setAlignment(Qt::AlignCenter);
    // Resizes are watched on the viewport, because its size is what a fitted picture is scaled to.
    ImageScrollBox->viewport()->installEventFilter(this);
    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    // The picture sets its own size; it never asks the box for room (no scroll-bar loop).
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ImageScrollBox->setWidget(Image);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    TextRzStatusPane = new QLabel(status);
    TextRzStatusPane->setObjectName(QStringLiteral("TextRzStatusPane"));
    PageComboBox = new QComboBox(status);
    PageComboBox->setObjectName(QStringLiteral("PageComboBox"));
    PageComboBox->setToolTip(QStringLiteral("Page"));
    PageComboBox->hide();
    ZoomLevelComboBox = new QComboBox(status);
    ZoomLevelComboBox->setObjectName(QStringLiteral("ZoomLevelComboBox"));
    ZoomLevelComboBox->setToolTip(QStringLiteral("Image Zoom Level"));
    ZoomLevelComboBox->addItems(TPicImage::ZoomItems());
    LengthStatusPane = new QLabel(QStringLiteral("Size: 0"), status);
    LengthStatusPane->setObjectName(QStringLiteral("LengthStatusPane"));
    status->addWidget(TextRzStatusPane, 1);
    status->addPermanentWidget(PageComboBox);
    status->addPermanentWidget(ZoomLevelComboBox);
    status->addPermanentWidget(LengthStatusPane);

    layout->addWidget(ImageScrollBox, 1);
    layout->addWidget(status);

    PopupMenu = new QMenu(this);
    QAction *copy =
        PopupMenu->addAction(QStringLiteral("&Copy"), this, [this] { CopyToClipboard(); });
    copy->setToolTip(QStringLiteral("Copy image to clipboard"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context does not work from a popup menu alone, so the action is added to
    // the window too.
    addAction(copy);
    QAction *closeItem = PopupMenu->addAction(QStringLiteral("Close"), this, [this] { close(); });
    closeItem->setShortcut(QKeySequence(Qt::Key_Escape));
    closeItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(closeItem);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu->popup(mapToGlobal(at)); });

    // activated comes only from the user's choice, so the setCurrentIndex in ShowPage does not
    // lead back here.
    connect(PageComboBox, &QComboBox::activated, this, [this](int index) { ShowPage(index + 1); });
    // currentIndexChanged also reports changes made by code; the list was filled before this
    // connection, so filling it zooms nothing.
    connect(ZoomLevelComboBox, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });
    resize(640, 480);
    GetAppManager().LoadFormStateEx(this, fsoPosition | fsoSize | fsoMaximized);
}

TPicViewForm::~TPicViewForm()
{
    // An exception leaving a destructor would end the program, so it is stopped here.
    try {
        GetAppManager().SaveFormStateEx(this);
    } catch (...) {
        // A placement that cannot be stored is only lost.
    }
}

void TPicViewForm::Setup(const QByteArray &Bytes)
{
    // Load keeps its old picture when it raises, so the clearing has to come first.
    ClearPicture();
    FPicture.Load(Bytes);
    PageComboBox->clear();
    for (int page = 1; page <= FPicture.PageCount(); ++page)
        PageComboBox->addItem(QString::number(page));
    PageComboBox->setVisible(FPicture.PageCount() > 1);
    TextRzStatusPane->setText(FPicture.StatusText());
    ShowPage(1);
}

void TPicViewForm::ClearPicture()
{
    FPicture.Clear();
    FPage = QImage();
    Image->clear();
    Image->resize(0, 0);
    PageComboBox->clear();
    PageComboBox->hide();
}

void TPicViewForm::ShowPage(int Number)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FPage = FPicture.Page(Number);
    QApplication::restoreOverrideCursor();
    if (PageComboBox->currentIndex() != Number - 1)
        PageComboBox->setCurrentIndex(Number - 1);
    ApplyZoom();
}

// Scales from FPage, not from the pixmap on show, so losses do not add up over repeated zooming.
// Fitting may also enlarge: 320 x 200 in a 640 x 480 box becomes 640 x 400.
void TPicViewForm::ApplyZoom()
{
    if (FPage.isNull()) {
        Image->clear();
        return;
    }
    const int percent = TPicImage::ZoomPercent(ZoomLevelComboBox->currentText());
    QSize size;
    if (percent == 0) {
        // Fit to window: the whole box, keeping the picture's proportions.
        size = FPage.size().scaled(ImageScrollBox->viewport()->size(), Qt::KeepAspectRatio);
        ImageScrollBox->setWidgetResizable(true);
    } else {
        size = TPicImage::ZoomSize(FPage.size(), percent);
        ImageScrollBox->setWidgetResizable(false);
    }
    // Rounding can reach 0, as for a side of 1 at 25%, and scaling to an empty size would give a
    // null image.
    if (size.isEmpty())
        size = QSize(1, 1);
    Image->setPixmap(
        QPixmap::fromImage(FPage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // At a fixed zoom the scroll area leaves the label's size alone, so it is set here; when
    // fitting, the area sizes the label.
    if (percent != 0)
        Image->resize(size);
}

void TPicViewForm::CopyToClipboard()
{
    if (!FPage.isNull())
        QApplication::clipboard()->setImage(FPage);
}

bool TPicViewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only fitting depends on the size of the box. The event is passed on, so the viewport still
    // handles its resize.
    if (watched == ImageScrollBox->viewport() && event->type() == QEvent::Resize &&
        TPicImage::ZoomPercent(ZoomLevelComboBox->currentText()) == 0 && !FPage.isNull())
        ApplyZoom();
    return QWidget::eventFilter(watched, event);
}
