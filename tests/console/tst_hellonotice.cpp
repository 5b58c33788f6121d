// The greeting notice on a real endpoint over 127.0.0.1: a peer that greets many times gets one
// window that counts the greetings, and the dispatch behind the greetings is never held up.
#include "console/HelloNotice.h"
#include "osc/OSCContainer.h"
#include "osc/OSCFraming.h"
#include "osc/OSCTCPSocket.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace PelkoOSC;

namespace {

// "/PelkoOSC/Hello" without arguments, as the peer frames it.
QByteArray helloFrames(int count, bool slip)
{
    const QByteArray one =
        FramePacket(OSCMethod(QStringLiteral("/PelkoOSC/Hello")).OSCData(), slip);
    return one.repeated(count);
}

QByteArray frame(const char *address, bool slip)
{
    return FramePacket(OSCMethod(QString::fromLatin1(address)).OSCData(), slip);
}

QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            out << b;
    return out;
}

// Our endpoint as the client with the notice installed, a plain socket as the peer.
class Link
{
public:
    explicit Link(bool slip)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        endpoint.UseSLIP = slip;
        notice = InstallHelloNotice(endpoint);
        QObject::connect(&endpoint, &OSCTCPSocket::MethodInvoked,
                         [this](const QString &a, const QList<OSCParameter> &) { received << a; });
        endpoint.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_VERIFY(server.hasPendingConnections());
        peer = server.nextPendingConnection();
        QTRY_COMPARE(endpoint.state(), QAbstractSocket::ConnectedState);
    }

    QTcpServer server;
    OSCTCPSocket endpoint;
    QTcpSocket *peer = nullptr;
    HelloNotice *notice = nullptr;
    QStringList received;
};

} // namespace

class TestHelloNotice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void manyGreetingsOneWindow_data();
    void manyGreetingsOneWindow();
    void closedWindowOpensAgain();
    void windowClosesWithTheEndpoint();
};

void TestHelloNotice::cleanup()
{
    for (QMessageBox *b : visibleBoxes())
        b->close();
    QTRY_VERIFY(visibleBoxes().isEmpty());
}

void TestHelloNotice::manyGreetingsOneWindow_data()
{
    QTest::addColumn<bool>("slip");
    QTest::newRow("length prefix") << false;
    QTest::newRow("slip") << true;
}

void TestHelloNotice::manyGreetingsOneWindow()
{
    QFETCH(bool, slip);
    Link link(slip);
    QVERIFY(link.notice);
    const int windowsBefore = QApplication::topLevelWidgets().size();

    link.peer->write(helloFrames(2000, slip) + frame("/after", slip));
    // The message behind the greetings is dispatched: nothing waited for the user.
    QTRY_COMPARE(link.received, QStringList{"/after"});

    const QList<QMessageBox *> boxes = visibleBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    QMessageBox *box = boxes.first();
    QCOMPARE(box, link.notice->window());
    QCOMPARE(link.notice->greetings(), 2000);
    QVERIFY(!box->isModal());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("Hello from 127.0.0.1"));
    QCOMPARE(box->informativeText(), QStringLiteral("2000 greetings received."));
    QCOMPARE(link.peer->bytesAvailable(), 0); // a greeting is never answered
}

void TestHelloNotice::closedWindowOpensAgain()
{
    Link link(false);
    link.peer->write(helloFrames(3, false) + frame("/one", false));
    QTRY_COMPARE(link.received, QStringList{"/one"});
    QPointer<QMessageBox> first = link.notice->window();
    QVERIFY(first);
    QCOMPARE(first->informativeText(), QStringLiteral("3 greetings received."));

    // The user dismisses it with its button; the window goes away.
    QPushButton *ok = qobject_cast<QPushButton *>(first->button(QMessageBox::Ok));
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!link.notice->window());
    QCOMPARE(link.notice->greetings(), 0);

    // The next greeting, even before the closed window is deleted, opens a fresh one.
    link.peer->write(helloFrames(1, false) + frame("/two", false));
    QTRY_COMPARE(link.received, (QStringList{"/one", "/two"}));
    QMessageBox *second = link.notice->window();
    QVERIFY(second);
    QVERIFY(second != first.data());
    QCOMPARE(visibleBoxes(), QList<QMessageBox *>{second});
    QCOMPARE(link.notice->greetings(), 1);
    QVERIFY(second->informativeText().isEmpty());
    QTRY_VERIFY(!first); // the dismissed window deletes itself

    // Escape dismisses it too.
    second->activateWindow();
    QTest::keyClick(second, Qt::Key_Escape);
    QTRY_VERIFY(!link.notice->window());
}

void TestHelloNotice::windowClosesWithTheEndpoint()
{
    QPointer<QMessageBox> box;
    {
        Link link(false);
        link.peer->write(helloFrames(2, false) + frame("/x", false));
        QTRY_COMPARE(link.received, QStringList{"/x"});
        box = link.notice->window();
        QVERIFY(box);
    }
    QVERIFY(!box);
}

QTEST_MAIN(TestHelloNotice)
#include "tst_hellonotice.moc"
