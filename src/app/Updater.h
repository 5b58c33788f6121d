#pragma once
// Updater: tells the user whether a newer Flexigraph exists, and where to read about it.
//
// It fetches an appcast feed (the RSS form that Sparkle-style updaters publish) over HTTPS with Qt
// Network, finds the newest release listed in it and compares it with the running version. It
// never downloads or runs anything: all it offers is the release's web page, opened in the user's
// browser. The background check at start-up speaks only when a newer version exists and is silent
// when the network or the feed fails; the check the user asks for also says when the program is
// up to date or when the feed could not be read. What the background check says is a window of
// its own that waits for nobody: the program goes on while it is open, whatever it is doing.
//
// Outside input is bounded: a feed larger than MaxFeedBytes, or a check that has not ended within
// deadlineMs of its start (however the bytes come), fails the check; only http and https web
// pages are handed to the browser. What the feed says is shown as plain text, a long version cut
// short.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class Updater : public QObject
{
    Q_OBJECT

public:
    // Where our releases are announced.
    static constexpr const char *DefaultFeedURL = "https://flexigraph.org/appcast/flexigraph.xml";
    static constexpr qint64 MaxFeedBytes = 1024 * 1024;

    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    QString feedURL = QLatin1String(DefaultFeedURL);
    // Kept for the settings the start-up writes; this layer downloads nothing whatever it says.
    bool automaticallyDownloadsUpdates = false;
    // The running version, "<major>.<minor>.<bug>".
    QString currentVersion;
    // One deadline for the whole check, from its request to the feed's last byte: a server that
    // sends a byte now and then cannot keep it, and the user who asked, waiting.
    int deadlineMs = 30000;

    // Starts a check and returns at once. A second request while one runs joins it (a request by
    // the user makes the running check speak as the user's would).
    void checkForUpdatesInBackground();
    void checkForUpdates();

    struct Release
    {
        QString version;        // what is compared ("sparkle:version", else the display version)
        QString displayVersion; // what the user reads ("sparkle:shortVersionString", else version)
        QUrl webPage;           // http or https, or empty when the feed names none
    };
    // The newest release the feed lists; nothing when the text is not an appcast or lists no
    // release with a version.
    static std::optional<Release> parseAppcast(const QByteArray &xml);
    // Negative, zero or positive as a is older than, the same as, or newer than b. Versions are
    // compared part by part at the dots, numbers as numbers ("1.10" is newer than "1.9"), a
    // missing part as 0.
    static int compareVersions(const QString &a, const QString &b);

    enum class Outcome { NewerAvailable, UpToDate, Failed };

    // The background check's news while it is showing, else null.
    QMessageBox *notice() const { return m_notice; }

signals:
    // After every check, once what the user was told has been dismissed.
    void checkFinished(Updater::Outcome outcome);

private:
    void showNotice(const Release &release);
    void start(bool byUser);
    void finished();
    void report(Outcome outcome, const std::optional<Release> &release);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_pending;
    QTimer *m_deadline = nullptr;
    bool m_pendingByUser = false;
    bool m_tooLarge = false;
    QPointer<QMessageBox> m_notice;
};
