#include "console/HelloNotice.h"

#include "osc/OSCTCPSocket.h"

#include <QApplication>
#include <QMessageBox>

HelloNotice::HelloNotice(QObject *parent) : QObject(parent) { }

HelloNotice::~HelloNotice()
{
    delete m_box.data();
}

QMessageBox *HelloNotice::window() const
{
    return m_box && m_box->isVisible() ? m_box.data() : nullptr;
}

void HelloNotice::showGreeting(const QString &text)
{
    // A window the user just closed is hidden until its deletion runs: it counts as closed.
    if (!window()) {
        m_box = new QMessageBox(QMessageBox::Information, QStringLiteral("PelkoOSC"), text,
                                QMessageBox::Ok);
        // The text comes from the network: never read it as markup.
        m_box->setTextFormat(Qt::PlainText);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setModal(false);
        m_greetings = 1;
        m_box->show();
        return;
    }
    // Repeats update the open window without raising it or taking the focus.
    ++m_greetings;
    if (m_box->text() != text)
        m_box->setText(text);
    m_box->setInformativeText(QStringLiteral("%1 greetings received.").arg(m_greetings));
}

HelloNotice *InstallHelloNotice(PelkoOSC::OSCTCPSocket &endpoint)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *notice = new HelloNotice(&endpoint);
    endpoint.HelloNotice = [notice = QPointer<HelloNotice>(notice)](const QString &text) {
        if (notice)
            notice->showGreeting(text);
    };
    return notice;
}
