#include "console/ConnectConsole.h"

#include "console/ConsoleConnection.h"
#include "core/AppCore.h"
#include "ui/PanelStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

ConnectConsole::ConnectConsole(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Console Connect"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setFixedSize(250, 140);

    m_Label1 = new QLabel(QStringLiteral("IP Address:"), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setFont(PanelFont(12, false));
    m_Label1->setGeometry(12, 11, 68, 20);

    m_tfIP = new QLineEdit(this);
    m_tfIP->setObjectName(QStringLiteral("tfIP"));
    m_tfIP->setFont(PanelFont(12, false));
    m_tfIP->setAlignment(Qt::AlignCenter);
    m_tfIP->setPlaceholderText(QStringLiteral("192.168.1.100"));
    // An IPv4 address as it is being typed: up to four groups of one to three digits between
    // dots. What the field holds goes to the connection as it stands.
    m_tfIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,3}(\\.[0-9]{1,3}){3}")), m_tfIP));
    m_tfIP->setGeometry(104, 11, 137, 24);

    m_Label2 = new QLabel(QStringLiteral("Console connection supports ETC EOS Family consoles "
                                         "running version 2.4.0 or later."),
                          this);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    QFont note = PanelFont(11, false);
    note.setItalic(true);
    m_Label2->setFont(note);
    m_Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_Label2->setWordWrap(true);
    m_Label2->setGeometry(0, 70, 250, 40);

    m_btnConnect = new QPushButton(QStringLiteral("Connect"), this);
    m_btnConnect->setObjectName(QStringLiteral("btnConnect"));
    m_btnConnect->setFont(PanelFont(12, false));
    m_btnConnect->setDefault(true);
    m_btnConnect->setGeometry(139, 108, 100, 20);
    connect(m_btnConnect, &QPushButton::clicked, this, &ConnectConsole::btnConnect_Action);

    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFont(PanelFont(12, false));
    // Return presses Connect even while Cancel has the focus.
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setGeometry(12, 108, 80, 20);
    connect(m_btnCancel, &QPushButton::clicked, this, &ConnectConsole::btnCancel_Action);

    m_Label3 = new QLabel(QStringLiteral("OSC Format:"), this);
    m_Label3->setObjectName(QStringLiteral("Label3"));
    m_Label3->setFont(PanelFont(12, false));
    m_Label3->setGeometry(12, 38, 80, 20);

    m_pmOSCFormat = new QComboBox(this);
    m_pmOSCFormat->setObjectName(QStringLiteral("pmOSCFormat"));
    m_pmOSCFormat->setFont(PanelFont(12, false));
    m_pmOSCFormat->addItems({QStringLiteral("OSC 1.0"), QStringLiteral("OSC 1.1 (SLIP)")});
    m_pmOSCFormat->setCurrentIndex(1);
    m_pmOSCFormat->setGeometry(104, 38, 137, 20);

    for (QLabel *l : {m_Label1, m_Label2, m_Label3})
        l->setTextFormat(Qt::PlainText);

    setTabOrder(m_tfIP, m_btnConnect);
    setTabOrder(m_btnConnect, m_btnCancel);
    setTabOrder(m_btnCancel, m_pmOSCFormat);
    m_tfIP->setFocus();
}

ConnectConsole::~ConnectConsole() = default;

ConnectConsole *ConnectConsole::Open(QWidget *parent)
{
    // The sheet to close is the one opened before this call, never the new one.
    AppCore *app = App();
    const QPointer<QWidget> earlier = app ? app->connectWindow : QPointer<QWidget>();
    auto *sheet = new ConnectConsole(parent);
    if (earlier)
        earlier->close();
    sheet->ShowSheet();
    return sheet;
}

void ConnectConsole::ShowSheet()
{
    if (parentWidget())
        open();
    else
        show();
}

void ConnectConsole::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void ConnectConsole::Event_Open()
{
    if (AppCore *app = App())
        app->connectWindow = this;
}

void ConnectConsole::btnConnect_Action()
{
    AppCore *app = App();
    ConsoleConnection *console = app ? app->console : nullptr;
    if (!console)
        return;
    console->Address = m_tfIP->text();
    console->Port = 3032;
    console->UseSLIP = m_pmOSCFormat->currentIndex() == 1;
    console->Connect();
}

void ConnectConsole::btnCancel_Action()
{
    reject();
}
