#pragma once
// A tiny HTTP server on 127.0.0.1 that answers every GET with one scripted response, so the
// updater's checks run against a peer the test controls and never reach the internet.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class FeedServer : public QObject
{
public:
    // Trickle: the headers at once, then the body one byte every trickleMs, a server that is
    // never quite silent and never done.
    enum class Mode { Answer, Hang, Drop, Trickle };

    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray body;
    int trickleMs = 50;
    QStringList paths;   // the request paths, in order
    qint64 trickled = 0; // body bytes sent so far in Trickle mode

    FeedServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/appcast/flexigraph.xml")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

private:
    void serve(QTcpSocket *s)
    {
        buffers[s] += s->readAll();
        const QByteArray &request = buffers[s];
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        paths << QString::fromLatin1(line.value(1));
        buffers.remove(s);
        if (mode == Mode::Hang)
            return;
        if (mode == Mode::Drop) {
            s->abort();
            return;
        }
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n"
            + "Content-Type: application/rss+xml\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (mode == Mode::Trickle) {
            s->write(head);
            // Owned by the socket: it stops with the connection, or when the body is out.
            auto *tick = new QTimer(s);
            connect(tick, &QTimer::timeout, s, [this, s, tick, sent = qsizetype(0)]() mutable {
                if (sent >= body.size()) {
                    tick->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(body.mid(sent++, 1));
                ++trickled;
            });
            tick->start(trickleMs);
            return;
        }
        s->write(head + body);
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};
