#include "windows/winAbout.h"

#include "ui/Dialogs.h"
#include "ui/PanelStyle.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QUrl>

#include <functional>
#include <utility>

#ifndef FLEX_VERSION_MAJOR
#error "FLEX_VERSION_MAJOR, FLEX_VERSION_MINOR and FLEX_VERSION_BUG come from the build"
#endif

namespace {

// The size of the window and of the picture that fills it, in logical pixels.
constexpr int BoxWidth = 600;
constexpr int BoxHeight = 300;

// A transparent area over a link text of the picture: it paints nothing, shows the pointing
// hand and claims the presses that fall on it, so they never reach the window (which would
// close). The left button's press opens the link once; the second press of a double click
// opens nothing more.
class LinkArea final : public QWidget
{
public:
    LinkArea(QWidget *parent, const QRect &geometry, const char *name, std::function<void()> open)
        : QWidget(parent), m_open(std::move(open))
    {
        setObjectName(QLatin1String(name));
        setGeometry(geometry);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_open();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> m_open;
};

} // namespace

ModeTimer::ModeTimer(QObject *parent) : QTimer(parent) { }

void ModeTimer::setMode(int mode)
{
    m_mode = mode;
    if (mode == 0) {
        stop();
        return;
    }
    setSingleShot(mode == 1);
    start();
}

QImage AboutBox()
{
    static QImage picture;
    if (picture.isNull()) {
        QImage loaded(QStringLiteral(":/windows/AboutBox.png"));
        if (!loaded.isNull()) {
            loaded.setDevicePixelRatio(static_cast<qreal>(loaded.width()) / BoxWidth);
            picture = loaded;
        }
    }
    return picture;
}

QPointer<winAbout> winAbout::m_open;

winAbout *winAbout::instance()
{
    if (m_open && !m_open->m_closed)
        return m_open;
    m_open = new winAbout;
    return m_open;
}

winAbout::winAbout() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winAbout"));
    setWindowTitle(QString());
    setFixedSize(BoxWidth, BoxHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xBB, 0xBB, 0xBB));
    setPalette(pal);

    // The picture fills the window; a missing picture leaves the grey face and everything else.
    m_bg = new QLabel(this);
    m_bg->setObjectName(QStringLiteral("bg"));
    m_bg->setGeometry(0, 0, BoxWidth, BoxHeight);
    const QImage picture = AboutBox();
    if (!picture.isNull())
        m_bg->setPixmap(QPixmap::fromImage(picture));

    m_lblVersion = new QLabel(m_bg);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setGeometry(291, 51, 292, 20);
    m_lblVersion->setTextFormat(Qt::PlainText);
    m_lblVersion->setAlignment(Qt::AlignCenter);
    QFont font = PanelFont(18, true);
    font.setItalic(true);
    m_lblVersion->setFont(font);
    QPalette text = m_lblVersion->palette();
    text.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    m_lblVersion->setPalette(text);
    m_lblVersion->setText(VersionText());

    m_hyperlinkCorlenVusk = new LinkArea(m_bg, QRect(356, 150, 179, 23), "hyperlinkCorlenVusk",
                                         [this] { hyperlinkCorlenVusk_MouseDown(); });
    m_hyperlinkPelko = new LinkArea(m_bg, QRect(294, 268, 157, 19), "hyperlinkPelko",
                                    [this] { hyperlinkPelko_MouseDown(); });

    m_windowCloseTimer = new EmbeddedTimer(this);
    m_windowCloseTimer->_SetWindow(this);
    m_windowCloseTimer->setObjectName(QStringLiteral("windowCloseTimer"));
    m_windowCloseTimer->setInterval(3000);
    connect(m_windowCloseTimer, &QTimer::timeout, this, &winAbout::windowCloseTimer_Action);
}

winAbout::~winAbout() = default;

QString winAbout::VersionText(qint64 major, qint64 minor, qint64 bug)
{
    return QStringLiteral("Version ") + QString::number(major) + QLatin1Char('.')
        + QString::number(minor) + QLatin1Char('.') + QString::number(bug);
}

QString winAbout::VersionText()
{
    return VersionText(FLEX_VERSION_MAJOR, FLEX_VERSION_MINOR, FLEX_VERSION_BUG);
}

void winAbout::hyperlinkCorlenVusk_MouseDown()
{
    Dialogs::openUrl(QUrl(QLatin1String(AuthorURL)));
}

void winAbout::hyperlinkPelko_MouseDown()
{
    Dialogs::openUrl(QUrl(QLatin1String(MakerURL)));
}

void winAbout::windowCloseTimer_Action()
{
    // A countdown that outlived its window's close must not reach it.
    if (!m_closed)
        close();
}

void winAbout::done(int result)
{
    m_closed = true;
    m_windowCloseTimer->setMode(0);
    QDialog::done(result);
}

void winAbout::closeEvent(QCloseEvent *event)
{
    // A window closed before it was ever shown never passes through done().
    QDialog::closeEvent(event);
    if (event->isAccepted()) {
        m_closed = true;
        m_windowCloseTimer->setMode(0);
    }
}

void winAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive && isVisible() && !m_closed)
        close();
}

void winAbout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
