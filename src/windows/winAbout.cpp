#include "windows/winAbout.h"

#include "ui/Dialogs.h"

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
        : QWidget(parent), open_(std::move(open))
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
            open_();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> open_;
};

} // namespace

ModeTimer::ModeTimer(QObject *parent) : QTimer(parent) { }

void ModeTimer::setMode(int mode)
{
    mode_ = mode;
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

QPointer<winAbout> winAbout::open_;

winAbout *winAbout::instance()
{
    if (open_ && !open_->closed_)
        return open_;
    open_ = new winAbout;
    return open_;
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
    bg_ = new QLabel(this);
    bg_->setObjectName(QStringLiteral("bg"));
    bg_->setGeometry(0, 0, BoxWidth, BoxHeight);
    const QImage picture = AboutBox();
    if (!picture.isNull())
        bg_->setPixmap(QPixmap::fromImage(picture));

    lblVersion_ = new QLabel(bg_);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    lblVersion_->setGeometry(291, 51, 292, 20);
    lblVersion_->setTextFormat(Qt::PlainText);
    lblVersion_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    font.setItalic(true);
    lblVersion_->setFont(font);
    QPalette text = lblVersion_->palette();
    text.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    lblVersion_->setPalette(text);
    lblVersion_->setText(VersionText());

    hyperlinkCorlenVusk_ = new LinkArea(bg_, QRect(356, 150, 179, 23), "hyperlinkCorlenVusk",
                                        [this] { hyperlinkCorlenVusk_MouseDown(); });
    hyperlinkPelko_ = new LinkArea(bg_, QRect(294, 268, 157, 19), "hyperlinkPelko",
                                   [this] { hyperlinkPelko_MouseDown(); });

    windowCloseTimer_ = new ModeTimer(this);
    windowCloseTimer_->setObjectName(QStringLiteral("windowCloseTimer"));
    windowCloseTimer_->setInterval(3000);
    connect(windowCloseTimer_, &QTimer::timeout, this, &winAbout::windowCloseTimer_Action);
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
    if (!closed_)
        close();
}

void winAbout::done(int result)
{
    closed_ = true;
    windowCloseTimer_->setMode(0);
    QDialog::done(result);
}

void winAbout::closeEvent(QCloseEvent *event)
{
    // A window closed before it was ever shown never passes through done().
    QDialog::closeEvent(event);
    if (event->isAccepted()) {
        closed_ = true;
        windowCloseTimer_->setMode(0);
    }
}

void winAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        wasActive_ = true;
    else if (wasActive_ && isVisible() && !closed_)
        close();
}

void winAbout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
