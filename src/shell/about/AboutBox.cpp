#include "AboutBox.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/version/InfoVersion.h"
#include "shell/updatecheck/UpdateCheck.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The resource's initialiser has external linkage, so it is named outside any namespace.
static void InitLogo()
{
    Q_INIT_RESOURCE(About);
}

namespace {

QLabel *Centred(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    // The logo's resource has to be registered before QPixmap looks up its ":/" path; an unknown
    // path gives a null pixmap and so an empty label, not an exception.
    InitLogo();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *top = new QFrame(this);
    top->setFrameShape(QFrame::StyledPanel);
    top->setFrameShadow(QFrame::Raised);
    auto *topLayout = new QVBoxLayout(top);
    Image1 = Centred(top, QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/KVLOGO_1")));
    const QString server = TUpdateCheck::ServerAddress();
    auto *product = Centred(top, QStringLiteral("ProductLabel"));
    // The address goes into an HTML attribute, so quotes and ampersands in it are escaped to keep
    // the tag intact.
    product->setText(QStringLiteral("<a href=\"%1\" style=\"color:navy;text-decoration:none\">"
                                    "<b><i>Tavrimoor</i></b></a>")
                         .arg(TUpdateCheck::HomePageUrl(server).toHtmlEscaped()));
    // Without this a click would only emit linkActivated, to which nothing here is connected.
    product->setOpenExternalLinks(true);
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(27);
    product->setFont(big);
    auto *tag = new QLabel(QStringLiteral("Queries, scripts and results for every database"), top);
    tag->setAlignment(Qt::AlignRight);
    tag->setStyleSheet(QStringLiteral("color: blue"));
    topLayout->addWidget(Image1);
    topLayout->addWidget(product);
    topLayout->addWidget(tag);

    auto *middle = new QFrame(this);
    auto *mid = new QVBoxLayout(middle);
    VersionLabel = Centred(middle, QStringLiteral("VersionLabel"));
    ReleaseDateLabel = Centred(middle, QStringLiteral("ReleaseDateLabel"));
    WebSiteURLLabel = Centred(middle, QStringLiteral("WebSiteURLLabel"));
    // Both values go through one arg call: with chained calls, a percent-encoded %20 in the first
    // address would be taken for a place marker by the second.
    WebSiteURLLabel->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(TUpdateCheck::HomePageUrl(server).toHtmlEscaped(), server.toHtmlEscaped()));
    WebSiteURLLabel->setOpenExternalLinks(true);
    SupportEmailURLLabel = Centred(middle, QStringLiteral("SupportEmailURLLabel"));
    SupportEmailURLLabel->setText(
        QStringLiteral("<a href=\"mailto:support@korvane.example\">support@korvane.example</a>"));
    SupportEmailURLLabel->setOpenExternalLinks(true);
    CopyrightLabel = Centred(middle, QStringLiteral("CopyrightLabel"));
    // The list order is the order on screen, from top to bottom.
    for (QLabel *l :
         {VersionLabel, ReleaseDateLabel, WebSiteURLLabel, SupportEmailURLLabel, CopyrightLabel})
        mid->addWidget(l);

    Button1 = new QPushButton(QStringLiteral("&Close"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(middle);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
    // The layout holds the box at its size hint, so the user cannot resize it and longer texts
    // widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Filled before the box is placed: it is centred at the size it shows.
    TInfoVersion v;
    v.Execute();
    VersionLabel->setText(VersionText(v.MajorMinor(), v.Build()));
    ReleaseDateLabel->setText(v.ReleaseDate());
    CopyrightLabel->setText(QStringLiteral("Copyright \u00A9 ") + v.LegalCopyright());
    adjustSize();
}

QString TAboutBox::VersionText(const QString &MajorMinor, const QString &Build)
{
    return QStringLiteral("Version: ") + MajorMinor + QStringLiteral("  Build: ") + Build +
           QStringLiteral(" 64bit");
}

// The constructor has already settled the size, so the placement here works with the final one.
void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}
