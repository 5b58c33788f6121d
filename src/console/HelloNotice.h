#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace PelkoOSC {
class OSCTCPSocket;
}

// Shows the greeting of a peer that sent "/PelkoOSC/Hello" in one non-modal window at a time.
// While the window is open, each further greeting replaces its text and is counted in it, so a
// peer that sends thousands of greetings costs one window, not thousands. Once the window is
// closed, the next greeting opens a new one. Nothing here waits for the user.
class HelloNotice : public QObject
{
    Q_OBJECT

public:
    explicit HelloNotice(QObject *parent = nullptr);
    // Closes the window still open: it belongs to the endpoint that greeted.
    ~HelloNotice() override;

    void showGreeting(const QString &text);

    // The open window, or null.
    QMessageBox *window() const;
    // Greetings shown in the open window, 0 when none is open.
    int greetings() const { return window() ? m_greetings : 0; }

private:
    QPointer<QMessageBox> m_box;
    int m_greetings = 0;
};

// Makes a notice owned by the endpoint and installs it as the endpoint's HelloNotice. Without a
// QApplication there are no windows: the endpoint keeps its own log line and null is returned.
HelloNotice *InstallHelloNotice(PelkoOSC::OSCTCPSocket &endpoint);
