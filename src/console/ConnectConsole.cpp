#include "console/ConnectConsole.h"

#include "console/ConsoleConnection.h"
#include "core/AppCore.h"
#include "ui/Dialogs.h"
#include "ui/FieldRule.h"
#include "ui/PanelStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>
#include <optional>

namespace {

// The address field. Qt shows no cue text in a focused field whose text is centred (the caret
// stands in the middle of it); the sheet opens with the focus here and a user must still see
// what to type, so the field draws the cue itself in that one case, where Qt's own is hidden.
class AddressField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        if (!text().isEmpty() || placeholderText().isEmpty() || !hasFocus()
            || !(alignment() & Qt::AlignHCenter))
            return;
        QStyleOptionFrame option;
        initStyleOption(&option);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        r = r.marginsRemoved(textMargins());
        const QFontMetrics fm = fontMetrics();
        // Where Qt puts a line of text in the field: two pixels in from each side, centred
        // vertically.
        const QRect line(r.x() + 2, r.y() + (r.height() - fm.height() + 1) / 2, r.width() - 4,
                         fm.height());
        QPainter p(this);
        p.setClipRect(r);
        p.setPen(palette().placeholderText().color());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                   fm.elidedText(placeholderText(), Qt::ElideRight, line.width()));
    }
};

// The four numbers of a dotted IPv4 address, each 0 to 255 and written in decimal; nothing for
// any other text, which a resolver would look up as a host name or expand ("127.1").
std::optional<QString> dottedAddress(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        const int n = m.captured(i).toInt();
        if (n > 255)
            return std::nullopt;
        // Written anew: a leading zero would read as octal to some resolvers.
        parts << QString::number(n);
    }
    return parts.join(QLatin1Char('.'));
}

// At most four groups of one to three digits each.
bool fourGroupsAtMost(QStringView text)
{
    const QList<QStringView> groups = text.split(QLatin1Char('.'));
    return groups.size() <= 4 && std::all_of(groups.begin(), groups.end(), [](QStringView g) {
               return !g.isEmpty() && g.size() <= 3;
           });
}

// The address as it is typed: digits and dots, no digit silently moving into another group. A
// key or a paste that would move digits already in the field into another group (text typed or
// pasted over a dot, a paste with a dot inside a group) is refused. A dot typed inside a group
// splits it where the user sees it, and is taken while the address then has at most four groups
// of one to three digits: a dot deleted by mistake can be typed back ("100.0.1" to "10.0.0.1").
// A group too long, an empty group or a fifth group typed at the end stays as typed, for Connect
// to refuse with a word: refusing a key at the end would send the digits typed after it into the
// group before ("1.2.3.4.5" would read "1.2.3.45", "192.168.1.1000" would read "192.168.1.100"),
// another host. Deleting is the user's own edit, seen as it is made, and always allowed.
class AddressValidator final : public QValidator
{
public:
    explicit AddressValidator(QLineEdit *field) : QValidator(field)
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString &t) { m_held = t; });
    }

    State validate(QString &input, int &pos) const override
    {
        for (const QChar c : std::as_const(input)) {
            if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                return Invalid;
        }
        // What follows the caret is what the edit left in place; the caret ends the new text.
        qsizetype keep = input.size() - pos;
        if (keep < 0 || keep > m_held.size() || !m_held.endsWith(QStringView(input).mid(pos))) {
            keep = 0;
            while (keep < input.size() && keep < m_held.size()
                   && input.at(input.size() - 1 - keep) == m_held.at(m_held.size() - 1 - keep))
                ++keep;
        }
        const QStringView kept = QStringView(input).right(keep);
        const QStringView before = QStringView(input).left(input.size() - keep);
        const QStringView heldBefore = QStringView(m_held).left(m_held.size() - keep);
        const bool keptDigits =
            std::any_of(kept.begin(), kept.end(), [](QChar c) { return c != QLatin1Char('.'); });
        const bool onlyDeleted = heldBefore.startsWith(before);
        const bool typedDot = before.size() == heldBefore.size() + 1
            && before.startsWith(heldBefore) && before.endsWith(QLatin1Char('.'));
        if (keptDigits && !onlyDeleted
            && before.count(QLatin1Char('.')) != heldBefore.count(QLatin1Char('.'))
            && !(typedDot && fourGroupsAtMost(input)))
            return Invalid;
        return dottedAddress(input) ? Acceptable : Intermediate;
    }

private:
    QString m_held; // the field's text before the edit being validated
};

} // namespace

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

    m_tfIP = new AddressField(this);
    m_tfIP->setObjectName(QStringLiteral("tfIP"));
    m_tfIP->setFont(PanelFont(12, false));
    m_tfIP->setAlignment(Qt::AlignCenter);
    m_tfIP->setPlaceholderText(QStringLiteral("192.168.1.100"));
    SetFieldRule(m_tfIP, new AddressValidator(m_tfIP));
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
    // Return presses the button that has the focus, as in every dialog here: a focused Cancel
    // cancels. From anywhere else it presses Connect.
    m_btnCancel->setAutoDefault(true);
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
    // Only a whole dotted address is connected to: anything else would go to a resolver, which
    // looks up a host name or expands a short form into another host.
    const std::optional<QString> address = dottedAddress(m_tfIP->text());
    if (!address) {
        Dialogs::message(this, invalidAddressMessage(m_tfIP->text()));
        return;
    }
    console->Address = *address;
    console->Port = 3032;
    console->UseSLIP = m_pmOSCFormat->currentIndex() == 1;
    console->Connect();
}

QString ConnectConsole::invalidAddressMessage(const QString &typed)
{
    const QString form = QStringLiteral("four numbers from 0 to 255 separated by dots, such as "
                                        "192.168.1.100.");
    if (typed.isEmpty())
        return QStringLiteral("Type the console's IP address first: ") + form;
    return QStringLiteral("%1 is not an IP address. Type the console's IP address as ")
               .arg(Dialogs::quoted(typed))
        + form;
}

void ConnectConsole::btnCancel_Action()
{
    reject();
}
