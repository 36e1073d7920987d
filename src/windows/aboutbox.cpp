/*
 * Builds the about box, a fixed-size dialog that shows the program's icon, name and version, a
 * credits group, and home-page and mail links, each link being a LinkLabel. A LinkLabel behaves
 * like a button. It emits clicked on a left press and release inside it, or on Return, Enter or
 * Space, and it draws the style's focus rectangle while focused. The dialog connects every link's
 * clicked signal to openLink, which hands that label's URL to the DesktopServices it was given, if
 * any. On showing, the box raises and activates itself, and on each activation it asks the
 * WindowLayer, once one is set, to keep its window above others.
 */
#include "aboutbox.h"

#include "platform/desktopservices.h"
#include "platform/windowlayer.h"
#include "widgets/appicon.h"
#include "widgets/dialogflags.h"
#include "windows/buildinfo.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// Reads the build info's text up to its terminating zero, since no length is passed.
QString fromBuild(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QUrl url, QWidget *parent)
    : QLabel(text, parent), m_url(std::move(url))
{
    // Plain text, so a credit name or address from the build info is shown as written and never
    // parsed as markup.
    setTextFormat(Qt::PlainText);
    // The theme's link colour, which reads on the theme's window colour, dark or light.
    setForegroundRole(QPalette::Link);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets Tab reach the label, which is what lets keyPressEvent follow the link.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(m_url.toString());
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click. Any other button disarms it, so a right press followed by
    // a left release does not count as a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Like a button: released over the label, after being pressed on it.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared whatever the outcome, so every click needs a fresh press on the label.
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The keypad modifier is allowed because the keypad's Enter carries it. With Ctrl, Shift
        // or Alt held, the key falls through to QLabel instead.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            Q_EMIT clicked();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    // The text is drawn first, so the focus rectangle lies over it.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The label has no frame of its own: the focus shows as the style's focus rectangle.
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Tells the style which colour the rectangle is drawn on, for styles that contrast their focus
    // rectangle against it.
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

TfrmVersion::TfrmVersion(platform::DesktopServices *desktop, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_desktop(desktop)
{
    setWindowTitle(u"バージョン情報"_s);
    setWindowIcon(appIcon());

    imgIcon = new QLabel(this);
    imgIcon->setPixmap(appIcon().pixmap(QSize(32, 32)));
    imgIcon->setFixedSize(32, 32);
    imgIcon->setAccessibleName(u"Hanapot"_s);

    lblName = new QLabel(u"Hanapot"_s, this);
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    lblVersion = new QLabel(versionText(), this);

    auto *title = new QVBoxLayout;
    title->addWidget(lblName);
    title->addWidget(lblVersion);
    auto *head = new QHBoxLayout;
    head->addWidget(imgIcon, 0, Qt::AlignTop);
    head->addSpacing(8);
    head->addLayout(title);
    head->addStretch();

    auto *thanks = new QGroupBox(u"Special Thanks"_s, this);
    auto *credits = new QVBoxLayout(thanks);
    // One LinkLabel per build credit, in the list's order. Each is also kept in lblCredits so that
    // its click can be connected once every widget exists.
    for (const buildinfo::Credit &credit : buildinfo::Credits) {
        auto *link = new LinkLabel(fromBuild(credit.name), QUrl(fromBuild(credit.url)), thanks);
        link->setAccessibleName(fromBuild(credit.name));
        link->setAccessibleDescription(fromBuild(credit.url));
        credits->addWidget(link);
        lblCredits.append(link);
    }
    // With no credits, the group box is hidden rather than shown empty.
    thanks->setVisible(!lblCredits.isEmpty());

    const QString homePage = fromBuild(buildinfo::HomePage);
    const QString mail = fromBuild(buildinfo::Mail);
    lblHomePage = new LinkLabel(homePage, QUrl(homePage), this);
    lblHomePage->setAccessibleName(u"WebSite"_s);
    lblHomePage->setAccessibleDescription(homePage);
    // The label shows the bare address, while a click opens the mailto: URL built from it.
    lblMail = new LinkLabel(mail, QUrl(u"mailto:"_s + mail), this);
    lblMail->setAccessibleName(u"E-mail"_s);
    lblMail->setAccessibleDescription(mail);
    auto *addresses = new QGridLayout;
    addresses->addWidget(new QLabel(u"WebSite :"_s, this), 0, 0);
    addresses->addWidget(lblHomePage, 0, 1);
    addresses->addWidget(new QLabel(u"E-mail :"_s, this), 1, 0);
    addresses->addWidget(lblMail, 1, 1);
    addresses->setColumnStretch(1, 1);

    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(thanks);
    layout->addLayout(addresses);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The box has the one size its contents give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each lambda captures its own label, so a click opens that label's URL and no other.
    for (LinkLabel *link : std::as_const(lblCredits))
        connect(link, &LinkLabel::clicked, this, [this, link] { openLink(*link); });
    connect(lblHomePage, &LinkLabel::clicked, this, [this] { openLink(*lblHomePage); });
    connect(lblMail, &LinkLabel::clicked, this, [this] { openLink(*lblMail); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // OK has the focus, so that Enter closes the box at once.
    btnOK->setFocus();
}

QString TfrmVersion::versionText()
{
    // With version V and release date D this gives "Version V  (D)", with two spaces before the
    // bracket.
    return u"Version %1  (%2)"_s.arg(fromBuild(buildinfo::Version),
                                     fromBuild(buildinfo::ReleaseDate));
}

void TfrmVersion::showEvent(QShowEvent *event)
{
    // The base handler runs first, so the dialog is already shown when it is raised and activated.
    QDialog::showEvent(event);
    // The box belongs to the window that opened it, so the window manager keeps it above that
    // one; asking to be raised and active brings it in front of everything else too.
    raise();
    activateWindow();
}

void TfrmVersion::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Asks only when the box has just become the active window and is visible, and only if a layer
    // was set. Otherwise the event is left to QDialog alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && m_layer)
        m_layer->setKeptAbove(winId(), true);
}

void TfrmVersion::openLink(const LinkLabel &label)
{
    // Without DesktopServices a click on a link does nothing.
    if (m_desktop)
        m_desktop->openUrl(label.url());
}

} // namespace hanapot
