// The updater layer: reading an appcast, comparing versions, and what a check tells the user,
// against a feed served on this machine.

#include "FeedServer.h"

#include "app/Updater.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Registers both enums as metatypes so data columns, QFETCH and QVariant::value can carry them, as
// the checks and deadline rows and runCheck need.
Q_DECLARE_METATYPE(Updater::Outcome)
Q_DECLARE_METATYPE(FeedServer::Mode)

namespace {

// Builds a whole appcast document: channelExtra is placed inside the channel after its title and
// before the items, which lets rows add a channel-level link.
QByteArray feed(const QByteArray &items, const QByteArray &channelExtra = {})
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Flexigraph</title>
)" + channelExtra
        + items + R"(
  </channel>
</rss>)";
}

// Builds one item whose version sits in a sparkle:version element. The link and the short version
// string are added only when non-empty, and the enclosure URL is derived from the version, so
// item("2.0") yields an item with no page and no display version of its own.
QByteArray item(const QByteArray &version, const QByteArray &link = {},
                const QByteArray &shortVersion = {})
{
    QByteArray out = "<item><title>Flexigraph " + version + "</title>";
    if (!link.isEmpty())
        out += "<link>" + link + "</link>";
    out += "<sparkle:version>" + version + "</sparkle:version>";
    if (!shortVersion.isEmpty())
        out += "<sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>";
    out += "<enclosure url=\"https://flexigraph.org/download/flexigraph-" + version
        + ".tar.gz\" length=\"1\" type=\"application/octet-stream\"/></item>\n";
    return out;
}

// Runs one check, asked by the user or in the background, while `answering` answers what it
// shows; its outcome, or nothing when it did not end.
std::optional<Updater::Outcome> runCheck(Updater &updater, bool byUser, QTimer &answering)
{
    // The answering timer is started before the check is asked for, so a box shown during a user
    // check (which waits on it) is answered at a 10 ms pace.
    answering.start(10);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    if (byUser)
        updater.checkForUpdates();
    else
        updater.checkForUpdatesInBackground();
    // Waits at most 10 s for checkFinished. The timer is stopped either way so it cannot answer
    // boxes of a later test.
    const bool ended = finished.wait(10000);
    answering.stop();
    if (!ended)
        return std::nullopt;
    // The outcome is the first argument of the first emission. Later emissions are not looked at
    // here.
    return finished.first().first().value<Updater::Outcome>();
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds. The others run once.
class tst_Updater : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void versions_data();
    void versions();
    void checks_data();
    void checks();
    void noServerIsSilent();
    void checkEndsByItsDeadline_data();
    void checkEndsByItsDeadline();
    void newsIsPlainText_data();
    void newsIsPlainText();
    void userCheckJoinsTheRunningOne();
};

void tst_Updater::parsing_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("page");

    // Items are listed out of order. 2.0.11 must win over 2.0.9, which shows numeric rather than
    // textual comparison picks the newest item and its link.
    QTest::newRow("newest of several, in any order")
        << feed(item("2.0.1", "https://flexigraph.org/2.0.1")
                + item("2.0.11", "https://flexigraph.org/2.0.11")
                + item("2.0.9", "https://flexigraph.org/2.0.9"))
        << true << "2.0.11"
        << "2.0.11"
        << "https://flexigraph.org/2.0.11";
    // The machine version 210 is what is compared, while the short version string 2.1 is only what
    // the user reads.
    QTest::newRow("display version apart")
        << feed(item("210", "https://flexigraph.org/r", "2.1")) << true << "210"
        << "2.1"
        << "https://flexigraph.org/r";
    // The item has no version elements, so both versions must be read from attributes on the
    // enclosure.
    QTest::newRow("versions on the enclosure only") << feed(
        R"(<item><link>https://flexigraph.org/e</link><enclosure url="https://x/y" sparkle:version="3.0" sparkle:shortVersionString="3.0 final"/></item>)")
                                                    << true << "3.0"
                                                    << "3.0 final"
                                                    << "https://flexigraph.org/e";
    // With no link in the item, the release notes link becomes the page.
    QTest::newRow("release notes when there is no link") << feed(
        R"(<item><sparkle:version>2.2</sparkle:version><sparkle:releaseNotesLink>https://flexigraph.org/notes</sparkle:releaseNotesLink></item>)")
                                                         << true << "2.2"
                                                         << "2.2"
                                                         << "https://flexigraph.org/notes";
    // Neither a link nor release notes in the item, so the channel's own link is used.
    QTest::newRow("the channel's page as the last resort")
        << feed(item("2.3"), "<link>https://flexigraph.org/</link>\n") << true << "2.3"
        << "2.3"
        << "https://flexigraph.org/";
    // A javascript: item link and a file: channel link are both rejected. The release is still
    // found, but with an empty page.
    QTest::newRow("no page that a browser should open")
        << feed(item("2.4", "javascript:alert(1)"), "<link>file:///etc/passwd</link>") << true
        << "2.4"
        << "2.4"
        << "";
    // The first item has no version at all. It must be skipped rather than failing the parse, so
    // the 1.5 item is returned.
    QTest::newRow("item without a version is passed over")
        << feed("<item><title>News</title><link>https://flexigraph.org/news</link></item>"
                + item("1.5", "https://flexigraph.org/1.5"))
        << true << "1.5"
        << "1.5"
        << "https://flexigraph.org/1.5";
    // A well-formed channel with no items gives no release.
    QTest::newRow("no items") << feed({}) << false << ""
                              << ""
                              << "";
    QTest::newRow("not a feed") << QByteArray("<html><body>Not found</body></html>") << false << ""
                                << ""
                                << "";
    // The feed is cut to its first 200 bytes, so the document never closes. The row expects no
    // release rather than a partial one.
    QTest::newRow("broken XML") << feed(item("2.0")).left(200) << false << ""
                                << ""
                                << "";
    QTest::newRow("not XML at all") << QByteArray("\x00\x01\x02garbage", 10) << false << ""
                                    << ""
                                    << "";
    // Each entity repeats the previous one ten times: 20, 200, 2000, 20000 and 200000 characters.
    // Four copies of e would expand to 800000 characters, and the row expects the parse to give no
    // release.
    QTest::newRow("entity expansion bomb") << QByteArray(
        R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaaaaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">]><rss><channel><item><sparkle:version>&e;&e;&e;&e;</sparkle:version></item></channel></rss>)")
                                           << false << ""
                                           << ""
                                           << "";
}

void tst_Updater::parsing()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, found);
    QFETCH(QString, version);
    QFETCH(QString, display);
    QFETCH(QString, page);
    // parseAppcast returns an empty optional when no usable release is found. The remaining fields
    // are compared only when one is.
    const std::optional<Updater::Release> r = Updater::parseAppcast(xml);
    QCOMPARE(r.has_value(), found);
    if (!r)
        return;
    QCOMPARE(r->version, version);
    QCOMPARE(r->displayVersion, display);
    // An empty page compares as an empty string, because an empty URL's toString is empty.
    QCOMPARE(r->webPage.toString(), page);
}

void tst_Updater::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("same") << "1.0.0"
                          << "1.0.0" << 0;
    QTest::newRow("bug release") << "1.0.1"
                                 << "1.0.0" << 1;
    QTest::newRow("numbers, not text") << "1.10"
                                       << "1.9" << 1;
    QTest::newRow("missing part is 0") << "1.0"
                                       << "1.0.0" << 0;
    QTest::newRow("shorter and older") << "1.0"
                                       << "1.0.1" << -1;
    // Parts are compared as numbers, so 010 is 10 and beats 9.
    QTest::newRow("leading zeros") << "1.010"
                                   << "1.9" << 1;
    // Both parts exceed or sit at 2^64 - 1, so the comparison must not rely on converting them to
    // 64-bit integers.
    QTest::newRow("beyond 64 bits") << "99999999999999999999999"
                                    << "18446744073709551615" << 1;
    // A letter suffix marks a pre-release, which sorts before the plain release of the same
    // number.
    QTest::newRow("pre-release before release") << "2.0b1"
                                                << "2.0" << -1;
    QTest::newRow("pre-releases in order") << "2.0b2"
                                           << "2.0b1" << 1;
    QTest::newRow("major wins") << "2.0.0"
                                << "1.99.99" << 1;
}

void tst_Updater::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Updater::compareVersions(a, b), order);
    // Swapping the arguments must negate the result. For the equal rows that means 0 both ways.
    QCOMPARE(Updater::compareVersions(b, a), -order);
}

void tst_Updater::checks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("byUser");
    // Answers for the user's check go to the scripted dialogs. The background rows use the same
    // list to decide which key the timer presses on the notice.
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<Updater::Outcome>("outcome");
    // Dialog texts come first, then notice texts; a row produces only one of the two kinds.
    QTest::addColumn<QStringList>("said"); // alert messages and message texts, in order
    QTest::addColumn<QStringList>("opened");

    using O = Updater::Outcome;
    using A = Dialogs::Answer;
    // 1.2.0 is newer than the 1.1.0 that checks() sets as the running version.
    const QByteArray newer = feed(item("1.2.0", "https://flexigraph.org/releases/1.2.0"));
    const QString newerSaid = QStringLiteral("A new version of Flexigraph is available!");
    const QString upToDate = QStringLiteral("You're up to date!\n\nFlexigraph 1.1.0 is the newest "
                                            "version available.");
    const QString failed = QStringLiteral("Flexigraph could not check for updates.\n\nThe update "
                                          "information could not be read. Please try again later.");
    // Every row below is added twice, once as a background check and once as a user check.
    for (bool byUser : {false, true}) {
        const char *who = byUser ? "asked by the user" : "background";
        // Answering with the action is expected to open the item's link.
        QTest::addRow("newer, page shown, %s", who)
            << 200 << newer << false << byUser << QList<A>{A::Action} << O::NewerAvailable
            << QStringList{newerSaid} << QStringList{"https://flexigraph.org/releases/1.2.0"};
        // Cancelling, which is Escape on a notice, opens nothing but the outcome is still
        // NewerAvailable.
        QTest::addRow("newer, later, %s", who)
            << 200 << newer << false << byUser << QList<A>{A::Cancel} << O::NewerAvailable
            << QStringList{newerSaid} << QStringList{};
        // An equal version is up to date. Only a user check says so, and a background check stays
        // silent.
        QTest::addRow("same version, %s", who)
            << 200 << feed(item("1.1.0", "https://flexigraph.org/1.1.0")) << false << byUser
            << QList<A>{} << O::UpToDate << (byUser ? QStringList{upToDate} : QStringList{})
            << QStringList{};
        // A feed that offers an older version than the running one also counts as up to date.
        QTest::addRow("older in the feed, %s", who)
            << 200 << feed(item("0.9", "https://flexigraph.org/0.9")) << false << byUser
            << QList<A>{} << O::UpToDate << (byUser ? QStringList{upToDate} : QStringList{})
            << QStringList{};
        // An HTTP 404 is a failure, reported only to a user who asked.
        QTest::addRow("not found, %s", who)
            << 404 << QByteArray("missing") << false << byUser << QList<A>{} << O::Failed
            << (byUser ? QStringList{failed} : QStringList{}) << QStringList{};
        // A 200 reply whose body is not an appcast is treated as a failure, not as "no update".
        QTest::addRow("not a feed, %s", who)
            << 200 << QByteArray("<html>captive portal</html>") << false << byUser << QList<A>{}
            << O::Failed << (byUser ? QStringList{failed} : QStringList{}) << QStringList{};
        // The server drops the connection instead of answering.
        QTest::addRow("connection dropped, %s", who)
            << 200 << QByteArray() << true << byUser << QList<A>{} << O::Failed
            << (byUser ? QStringList{failed} : QStringList{}) << QStringList{};
        // The body begins with a valid newer feed but is longer than MaxFeedBytes by the length of
        // that feed. The whole check must fail rather than use the start of it.
        QTest::addRow("feed too large, %s", who)
            << 200 << newer + QByteArray(Updater::MaxFeedBytes, ' ') << false << byUser
            << QList<A>{} << O::Failed << (byUser ? QStringList{failed} : QStringList{})
            << QStringList{};
    }
    // An ftp: link gives no page, so the details go into the main text and the notice has only an
    // OK button. This is checked by the empty-explanation branch in checks().
    QTest::newRow("newer without a page")
        << 200 << feed(item("1.3", "ftp://flexigraph.org/1.3")) << false << false << QList<A>{}
        << O::NewerAvailable
        << QStringList{"A new version of Flexigraph is available!\n\nFlexigraph 1.3 is now "
                       "available (you have 1.1.0)."}
        << QStringList{};
}

void tst_Updater::checks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, dropped);
    QFETCH(bool, byUser);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(Updater::Outcome, outcome);
    QFETCH(QStringList, said);
    QFETCH(QStringList, opened);

    FeedServer server;
    server.status = status;
    server.body = body;
    // Drop closes the connection without a reply, which is why two requests are expected for those
    // rows.
    server.mode = dropped ? FeedServer::Mode::Drop : FeedServer::Mode::Answer;
    // The user's check asks through the dialogs and waits; the background check's news is a
    // window of its own that nobody waits for, answered here as a user answers it.
    ScriptedDialogs dialogs;
    // Only a user check goes through the scripted dialogs. A background check shows its own box,
    // answered by the timer below.
    if (byUser)
        dialogs.answers.append(answers);

    Updater updater;
    // The running version, which appears as "you have 1.1.0" in every expected text.
    updater.currentVersion = QStringLiteral("1.1.0");
    updater.feedURL = server.url();
    // Records what a notice showed. modal starts as true and is overwritten from the box when it
    // is seen.
    struct Notice
    {
        QString text, explanation;
        QStringList buttons;
        bool modal = true;
    };
    QList<Notice> notices;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&] {
        QMessageBox *box = updater.notice();
        // The timer fires every 10 ms, so a box is marked through a dynamic property to be
        // recorded and answered only once.
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        Notice n{box->text(), box->informativeText(), {}, false};
        for (QAbstractButton *b : box->buttons())
            n.buttons << b->text();
        // A notice counts as blocking if it is modal itself or if any modal widget is active while
        // it is up.
        n.modal = box->isModal() || QApplication::activeModalWidget();
        notices << n;
        // Answers are used in order. Action presses Return, which the rows expect to open the
        // page; anything else, or no answer left, presses Escape.
        const bool show = !answers.isEmpty() && answers.takeFirst() == Dialogs::Answer::Action;
        QTest::keyClick(box, show ? Qt::Key_Return : Qt::Key_Escape);
    });
    const std::optional<Updater::Outcome> ended = runCheck(updater, byUser, answering);
    QVERIFY(ended);
    QCOMPARE(*ended, outcome);
    // Qt tries a dropped GET once more by itself.
    QCOMPARE(server.paths.first(), QStringLiteral("/appcast/flexigraph.xml"));
    QCOMPARE(server.paths.size(), dropped ? 2 : 1);

    // The texts the user saw are rebuilt in order: first what went through the dialogs as alerts
    // or messages, then the notices.
    QStringList saidNow;
    for (const ScriptedDialogs::Call &c : dialogs.calls) {
        if (c.kind == ScriptedDialogs::Kind::Alert || c.kind == ScriptedDialogs::Kind::Message)
            saidNow << c.text;
    }
    for (const Notice &n : std::as_const(notices)) {
        saidNow << n.text;
        QVERIFY(!n.modal);
        // A notice without informative text must be a plain message with a single OK button.
        if (n.explanation.isEmpty()) {
            QCOMPARE(n.buttons, QStringList{"OK"});
            continue;
        }
        QCOMPARE(n.explanation,
                 QStringLiteral("Flexigraph 1.2.0 is now available (you have 1.1.0). Would you "
                                "like to read about it on its web page?"));
        QCOMPARE(n.buttons, (QStringList{"Show Web Page", "Later"}));
    }
    // A background check must never show more than one notice.
    if (!byUser)
        QVERIFY(notices.size() <= 1);
    QCOMPARE(saidNow, said);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::OpenUrl), opened);
    QVERIFY(!dialogs.anyUnexpected());
    // Every alert, which a user check that finds a newer version shows, must carry the explanation
    // and the two captions, with no third button.
    for (const ScriptedDialogs::Call &c : dialogs.calls) {
        if (c.kind != ScriptedDialogs::Kind::Alert)
            continue;
        QCOMPARE(c.alert.explanation,
                 QStringLiteral("Flexigraph 1.2.0 is now available (you have 1.1.0). Would you "
                                "like to read about it on its web page?"));
        QCOMPARE(c.alert.actionCaption, QStringLiteral("Show Web Page"));
        QCOMPARE(c.alert.cancelCaption, QStringLiteral("Later"));
        QVERIFY(c.alert.alternateCaption.isEmpty());
    }
}

void tst_Updater::noServerIsSilent()
{
    // The server listens on a free local port and is destroyed when the block ends. Nothing
    // listens there afterwards, so the background check's connection fails.
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    ScriptedDialogs dialogs;
    Updater updater;
    updater.feedURL = QStringLiteral("http://127.0.0.1:%1/appcast/flexigraph.xml").arg(port);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdatesInBackground();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().value<Updater::Outcome>(), Updater::Outcome::Failed);
    // A failed background check must reach the user through no dialog at all.
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_Updater::checkEndsByItsDeadline_data()
{
    QTest::addColumn<FeedServer::Mode>("mode");
    QTest::addColumn<bool>("background"); // a background check runs first
    QTest::addColumn<bool>("byUser");     // the user asks (joining the background check)

    using M = FeedServer::Mode;
    // Hang accepts the request and never replies. Trickle keeps the connection busy, so an idle
    // timeout alone would not end the check.
    QTest::newRow("no answer at all, asked by the user") << M::Hang << false << true;
    QTest::newRow("a byte now and then, asked by the user") << M::Trickle << false << true;
    QTest::newRow("a byte now and then, the user joins the background check")
        << M::Trickle << true << true;
    QTest::newRow("a byte now and then, background") << M::Trickle << true << false;
}

void tst_Updater::checkEndsByItsDeadline()
{
    QFETCH(FeedServer::Mode, mode);
    QFETCH(bool, background);
    QFETCH(bool, byUser);
    // The default deadline is 30 s. It is lowered to 600 ms below so the test ends quickly.
    QCOMPARE(Updater().deadlineMs, 30000);

    // A whole feed, newer than the running version, that takes a minute to come out byte by byte.
    FeedServer server;
    server.mode = mode;
    server.body = feed(item("9.0", "https://flexigraph.org/9.0"));
    // At 40 ms per byte only about 15 bytes arrive before a 600 ms deadline, far short of the
    // whole feed.
    server.trickleMs = 40;
    ScriptedDialogs dialogs;
    Updater updater;
    updater.currentVersion = QStringLiteral("1.1.0");
    updater.feedURL = server.url();
    updater.deadlineMs = 600;
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QElapsedTimer clock;
    clock.start();
    if (background)
        updater.checkForUpdatesInBackground();
    if (byUser) {
        if (background)
            QTest::qWait(200); // the user asks while the feed is coming in
        updater.checkForUpdates();
    }
    QVERIFY2(finished.wait(5000), "the check did not end");
    // Not before the deadline (a coarse timer may fire a little early).
    QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
    // A joined user check must not cause a second checkFinished or a second request.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<Updater::Outcome>(), Updater::Outcome::Failed);
    QCOMPARE(server.paths.size(), 1);
    // More than three bytes show the server was still sending when the check was ended, so the
    // check stopped on its deadline, not on a stalled connection.
    if (mode == FeedServer::Mode::Trickle)
        QVERIFY(server.trickled > 3); // bytes kept coming until the end
    // A deadline counts as a failure. Only a user who asked is told, and no notice is left up.
    const QStringList told = byUser
        ? QStringList{QStringLiteral("Flexigraph could not check for updates.\n\nThe update "
                                     "information could not be read. Please try again later.")}
        : QStringList{};
    QCOMPARE(dialogs.messages(), told);
    QVERIFY(!updater.notice());
}

void tst_Updater::newsIsPlainText_data()
{
    QTest::addColumn<QByteArray>("version"); // the version the user reads, as the feed writes it
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<QString>("shown"); // the version as the news shows it; empty: cut short

    // The entities are resolved by the XML reader, so the display version the user reads is
    // literally "<b>4.0</b>".
    const QByteArray markup = "&lt;b&gt;4.0&lt;/b&gt;";
    const QByteArray link = "https://flexigraph.org/4.0";
    // A display version of 20002 characters, used to test that the news is cut short.
    const QByteArray endless = QByteArray("4.") + QByteArray(20000, '9');
    for (bool byUser : {false, true}) {
        const char *who = byUser ? "asked by the user" : "background";
        QTest::addRow("markup with a page, %s", who) << markup << link << byUser << "<b>4.0</b>";
        QTest::addRow("markup without a page, %s", who)
            << markup << QByteArray() << byUser << "<b>4.0</b>";
        QTest::addRow("an endless version with a page, %s", who)
            << endless << link << byUser << QString();
        QTest::addRow("an endless version without a page, %s", who)
            << endless << QByteArray() << byUser << QString();
    }
}

void tst_Updater::newsIsPlainText()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, link);
    QFETCH(bool, byUser);
    QFETCH(QString, shown);

    FeedServer server;
    // The machine version is 4.0, newer than 1.1.0. The fetched value goes in as the short version
    // string, the one shown to the user.
    server.body = feed(item("4.0", link, version));
    // Qt's own boxes, as the user sees them: nothing scripted.
    Updater updater;
    updater.currentVersion = QStringLiteral("1.1.0");
    updater.feedURL = server.url();

    struct Seen
    {
        QStringList texts;
        QStringList markup; // texts that Qt takes for markup
        QRect frame;
    };
    std::optional<Seen> seen;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&] {
        // A user check's box is modal, so it is found as the active modal widget. A background
        // notice is reached through notice().
        QMessageBox *box = byUser ? qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                                  : updater.notice();
        // Only the first visible box is inspected; later timer ticks return at once.
        if (!box || !box->isVisible() || seen)
            return;
        Seen s;
        // Collects the visible, non-empty labels. A label counts as markup if it is set to rich
        // text, or if it is left on auto and Qt's heuristic would render it as rich text.
        for (const QLabel *l : box->findChildren<QLabel *>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            s.texts << l->text();
            if (l->textFormat() == Qt::RichText
                || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
                s.markup << l->text();
        }
        s.frame = box->frameGeometry();
        seen = s;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    const std::optional<Updater::Outcome> ended = runCheck(updater, byUser, answering);
    QVERIFY(ended);
    QCOMPARE(*ended, Updater::Outcome::NewerAvailable);
    QVERIFY(seen);

    const QString all = seen->texts.join(QLatin1Char('\n'));
    QVERIFY2(seen->markup.isEmpty(), qPrintable(seen->markup.join(QLatin1Char('\n'))));
    QVERIFY2(all.contains(QStringLiteral("A new version of Flexigraph is available!")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("(you have 1.1.0)")), qPrintable(all));
    // A short version must appear whole, with its angle brackets as plain characters.
    if (!shown.isEmpty()) {
        QVERIFY2(all.contains(QStringLiteral("Flexigraph %1 is now available").arg(shown)),
                 qPrintable(all));
    } else {
        // The news stays on the screen, the version cut short where it starts.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The cut-down box must fit within the primary screen's available area.
        QVERIFY2(
            seen->frame.width() <= screen.width() && seen->frame.height() <= screen.height(),
            qPrintable(QStringLiteral("%1x%2").arg(seen->frame.width()).arg(seen->frame.height())));
        // The start of the version is kept, and an ellipsis (U+2026) marks the cut. The total text
        // stays under 400 characters.
        QVERIFY2(all.contains(QStringLiteral("Flexigraph 4.999")), qPrintable(all.left(300)));
        QVERIFY(all.contains(QChar(0x2026)));
        QVERIFY(all.size() < 400);
    }
}

void tst_Updater::userCheckJoinsTheRunningOne()
{
    FeedServer server;
    server.body = feed(item("1.1.0", "https://flexigraph.org/1.1.0"));
    ScriptedDialogs dialogs;
    Updater updater;
    updater.currentVersion = QStringLiteral("1.1.0");
    updater.feedURL = server.url();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdatesInBackground();
    // Asked right after the background check starts, so both overlap.
    updater.checkForUpdates();
    QVERIFY(finished.wait(10000));
    // The extra 100 ms gives a second checkFinished time to arrive, so the count of 1 means the
    // two checks were merged.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    // Both requests were served by one request to the server.
    QCOMPARE(server.paths.size(), 1);
    // The user asked, so the user is told.
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Message), 1);
}

QTEST_MAIN(tst_Updater)
#include "tst_updater.moc"
