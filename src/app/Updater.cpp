#include "app/Updater.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

const QString sparkleNamespace =
    QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

bool isSparkle(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.name() == name
        && (xml.namespaceUri() == sparkleNamespace
            || xml.qualifiedName() == QLatin1String("sparkle:") + name);
}

QUrl webPageUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return {};
    return url;
}

// The feed's version as the news shows it: as written, but a version wider than about thirty
// characters is cut short, so that the rest of the news stays in the window (a word that long
// would make the message box wider than the screen, or Qt would break it over many lines).
QString shownVersion(const QString &version)
{
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    return metrics.elidedText(version, Qt::ElideRight, 30 * metrics.averageCharWidth());
}

// What a newer release is told with, by the check the user asked for and by the background
// check alike: a message alone when the release has no web page, else a question that offers it.
Dialogs::Alert news(const Updater::Release &release, const QString &currentVersion)
{
    const QString offered = QStringLiteral("Flexigraph %1 is now available (you have %2).")
                                .arg(shownVersion(release.displayVersion), currentVersion);
    Dialogs::Alert a;
    a.icon = Dialogs::Icon::Note;
    // Without a web page there is nothing to offer: the news is one message.
    if (release.webPage.isEmpty()) {
        a.message = QStringLiteral("A new version of Flexigraph is available!\n\n") + offered;
        return a;
    }
    a.message = QStringLiteral("A new version of Flexigraph is available!");
    a.explanation = offered + QStringLiteral(" Would you like to read about it on its web page?");
    a.actionCaption = QStringLiteral("Show Web Page");
    a.cancelCaption = QStringLiteral("Later");
    return a;
}

} // namespace

Updater::Updater(QObject *parent)
    : QObject(parent), currentVersion(QLatin1String(FLEXIGRAPH_VERSION)),
      m_network(new QNetworkAccessManager(this)), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // An aborted transfer finishes at once, as a failed check.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_pending)
            m_pending->abort();
    });
}

Updater::~Updater()
{
    // Its news goes with it; nobody would hear the answer.
    delete m_notice.data();
    // An aborted transfer reports that it finished; nobody may be told about it any more.
    if (m_pending) {
        QObject::disconnect(m_pending, nullptr, this, nullptr);
        m_pending->abort();
    }
}

void Updater::checkForUpdatesInBackground()
{
    start(false);
}

void Updater::checkForUpdates()
{
    start(true);
}

void Updater::start(bool byUser)
{
    if (m_pending) {
        m_pendingByUser = m_pendingByUser || byUser;
        return;
    }
    m_pendingByUser = byUser;
    m_tooLarge = false;

    QNetworkRequest request{QUrl(feedURL)};
    // Never follow a redirect from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Flexigraph/") + currentVersion);
    QNetworkReply *reply = m_network->get(request);
    m_pending = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > MaxFeedBytes && !m_tooLarge) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &Updater::finished);
    m_deadline->start(deadlineMs);
}

void Updater::finished()
{
    QNetworkReply *reply = m_pending;
    if (!reply)
        return;
    m_deadline->stop();
    reply->deleteLater();

    std::optional<Release> release;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool httpOk = status == 0 || status == 200; // 0: a scheme without status (file:)
    if (reply->error() == QNetworkReply::NoError && httpOk && !m_tooLarge) {
        const QByteArray body = reply->read(MaxFeedBytes + 1);
        if (body.size() <= MaxFeedBytes)
            release = parseAppcast(body);
    }
    m_pending = nullptr;

    if (!release)
        report(Outcome::Failed, release);
    else if (compareVersions(release->version, currentVersion) > 0)
        report(Outcome::NewerAvailable, release);
    else
        report(Outcome::UpToDate, release);
}

void Updater::report(Outcome outcome, const std::optional<Release> &release)
{
    const bool byUser = m_pendingByUser;
    m_pendingByUser = false;

    switch (outcome) {
    case Outcome::NewerAvailable: {
        if (!byUser) {
            // Told when it is dismissed.
            showNotice(*release);
            return;
        }
        const Dialogs::Alert a = news(*release, currentVersion);
        if (release->webPage.isEmpty()) {
            Dialogs::message(nullptr, a.message);
            break;
        }
        if (Dialogs::alert(nullptr, a) == Dialogs::Answer::Action)
            Dialogs::openUrl(release->webPage);
        break;
    }
    case Outcome::UpToDate:
        if (byUser) {
            Dialogs::message(nullptr,
                             QStringLiteral("You're up to date!\n\nFlexigraph %1 is the newest "
                                            "version available.")
                                 .arg(currentVersion));
        }
        break;
    case Outcome::Failed:
        // Without a network the background check says nothing; the user who asked is told.
        if (byUser) {
            Dialogs::message(nullptr,
                             QStringLiteral("Flexigraph could not check for updates.\n\n"
                                            "The update information could not be read. "
                                            "Please try again later."));
        }
        break;
    }
    emit checkFinished(outcome);
}

void Updater::showNotice(const Release &release)
{
    // Nobody asked and nobody waits: a window of its own, shown without a modal loop, so that
    // start-up, a window that is opening and the quit go on while the news stays up.
    if (m_notice)
        m_notice->close();
    auto *box = new QMessageBox;
    m_notice = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Flexigraph"));
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    const Dialogs::Alert a = news(release, currentVersion);
    box->setText(a.message);
    QPushButton *showPage = nullptr;
    if (release.webPage.isEmpty()) {
        box->setDefaultButton(box->addButton(QMessageBox::Ok));
    } else {
        Dialogs::setPlainInformativeText(box, a.explanation);
        showPage = box->addButton(a.actionCaption, QMessageBox::AcceptRole);
        QPushButton *later = box->addButton(a.cancelCaption, QMessageBox::RejectRole);
        box->setDefaultButton(showPage);
        box->setEscapeButton(later);
    }
    const QUrl page = release.webPage;
    connect(box, &QMessageBox::finished, this, [this, box, showPage, page] {
        if (showPage && box->clickedButton() == showPage)
            Dialogs::openUrl(page);
        emit checkFinished(Outcome::NewerAvailable);
    });
    box->show();
}

std::optional<Updater::Release> Updater::parseAppcast(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    std::optional<Release> newest;
    QUrl channelLink;
    bool sawRss = false;

    // One <item> at a time; the values found inside it.
    bool inItem = false;
    Release item;
    QUrl releaseNotes;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rss")) {
                sawRss = true;
            } else if (xml.name() == QLatin1String("item") && xml.namespaceUri().isEmpty()) {
                inItem = true;
                item = Release();
                releaseNotes = QUrl();
            } else if (!inItem && xml.name() == QLatin1String("link")
                       && xml.namespaceUri().isEmpty()) {
                channelLink = webPageUrl(xml.readElementText());
            } else if (inItem && xml.name() == QLatin1String("link")
                       && xml.namespaceUri().isEmpty()) {
                item.webPage = webPageUrl(xml.readElementText());
            } else if (inItem && isSparkle(xml, QLatin1String("version"))) {
                item.version = xml.readElementText().trimmed();
            } else if (inItem && isSparkle(xml, QLatin1String("shortVersionString"))) {
                item.displayVersion = xml.readElementText().trimmed();
            } else if (inItem && isSparkle(xml, QLatin1String("releaseNotesLink"))) {
                releaseNotes = webPageUrl(xml.readElementText());
            } else if (inItem && xml.name() == QLatin1String("enclosure")) {
                // Older feeds carry the versions on the enclosure only.
                for (const QXmlStreamAttribute &at : xml.attributes()) {
                    const bool sparkle = at.namespaceUri() == sparkleNamespace
                        || at.qualifiedName().startsWith(QLatin1String("sparkle:"));
                    if (!sparkle)
                        continue;
                    if (at.name() == QLatin1String("version") && item.version.isEmpty())
                        item.version = at.value().trimmed().toString();
                    if (at.name() == QLatin1String("shortVersionString")
                        && item.displayVersion.isEmpty())
                        item.displayVersion = at.value().trimmed().toString();
                }
            }
        } else if (token == QXmlStreamReader::EndElement && inItem
                   && xml.name() == QLatin1String("item") && xml.namespaceUri().isEmpty()) {
            inItem = false;
            if (item.version.isEmpty())
                item.version = item.displayVersion;
            if (item.displayVersion.isEmpty())
                item.displayVersion = item.version;
            if (item.webPage.isEmpty())
                item.webPage = releaseNotes;
            if (!item.version.isEmpty()
                && (!newest || compareVersions(item.version, newest->version) > 0))
                newest = item;
        }
    }
    if (xml.hasError() || !sawRss || !newest)
        return std::nullopt;
    if (newest->webPage.isEmpty())
        newest->webPage = channelLink;
    return newest;
}

int Updater::compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    static const QRegularExpression leadingNumber(QStringLiteral("^(\\d*)(.*)$"));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString sa = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString sb = i < pb.size() ? pb[i] : QStringLiteral("0");
        const auto ma = leadingNumber.match(sa);
        const auto mb = leadingNumber.match(sb);
        // Leading digits compare as numbers of any length: drop leading zeros, then the longer
        // is larger, then digit by digit.
        QString na = ma.captured(1);
        QString nb = mb.captured(1);
        while (na.size() > 1 && na.startsWith(QLatin1Char('0')))
            na.remove(0, 1);
        while (nb.size() > 1 && nb.startsWith(QLatin1Char('0')))
            nb.remove(0, 1);
        if (na.isEmpty())
            na = QStringLiteral("0");
        if (nb.isEmpty())
            nb = QStringLiteral("0");
        if (na.size() != nb.size())
            return na.size() < nb.size() ? -1 : 1;
        if (const int c = na.compare(nb); c != 0)
            return c < 0 ? -1 : 1;
        // A part with text after its number is a pre-release of the plain number ("2.0b1" comes
        // before "2.0").
        const QString xa = ma.captured(2);
        const QString xb = mb.captured(2);
        if (xa != xb) {
            if (xa.isEmpty())
                return 1;
            if (xb.isEmpty())
                return -1;
            return xa.compare(xb) < 0 ? -1 : 1;
        }
    }
    return 0;
}
