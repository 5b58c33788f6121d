#include "console/winCurveExportEOS.h"

#include "console/ConsoleConnection.h"
#include "core/AppCore.h"
#include "model/Numbers.h"
#include "osc/OSCParameter.h"
#include "ui/Dialogs.h"
#include "ui/FieldRule.h"
#include "ui/LockedEdges.h"
#include "ui/PanelStyle.h"

#include <QApplication>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

#include <limits>
#include <optional>

namespace {

constexpr int kDesignWidth = 476;
constexpr int kDesignHeight = 206;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QFont &font)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Texts here come from the console and from files: never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The user the first message names: a whole number of at most nine digits, above 0 (0 is what
// the application holds while the console has reported no user). Anything else is no user.
std::optional<qint64> userNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const qint64 n = t.toLongLong();
    if (n < 1)
        return std::nullopt;
    return n;
}

struct Message
{
    QString address;
    QList<PelkoOSC::OSCParameter> arguments;
};

} // namespace

winCurveExportEOS::winCurveExportEOS(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Export To Eos"));
    setSizeGripEnabled(false);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);

    // Created in this order; each placed in the design's coordinates with its edge locks.
    m_btnExport = new QPushButton(QStringLiteral("Export Now"), this);
    m_btnExport->setObjectName(QStringLiteral("btnExport"));
    m_btnExport->setFont(PanelFont(12, false));
    m_btnExport->setDefault(true);
    place(m_btnExport, {381, 174, 83, 20}, false, false, true, true);
    connect(m_btnExport, &QPushButton::clicked, this, &winCurveExportEOS::btnExport_Action);

    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFont(PanelFont(12, false));
    // Return presses the button that has the focus, as in every dialog here: a focused Cancel
    // cancels. From anywhere else it presses Export Now.
    m_btnCancel->setAutoDefault(true);
    place(m_btnCancel, {289, 174, 80, 20}, false, false, true, true);
    connect(m_btnCancel, &QPushButton::clicked, this, &winCurveExportEOS::btnCancel_Action);

    m_output = new QTreeWidget(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setFont(PanelFont(10, false));
    m_output->setColumnCount(2);
    m_output->setHeaderLabels({QStringLiteral("Control Input"), QStringLiteral("Output")});
    m_output->setRootIsDecorated(false);
    m_output->setItemsExpandable(false);
    m_output->setUniformRowHeights(true);
    m_output->setSortingEnabled(false);
    m_output->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_output->setSelectionMode(QAbstractItemView::SingleSelection);
    m_output->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One pixel smaller than the rows, so both headings fit the narrow list beside its scroll bar.
    m_output->header()->setFont(PanelFont(9, false));
    m_output->header()->setSectionsMovable(false);
    m_output->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_output->header()->setStretchLastSection(true);
    place(m_output, {0, 0, 120, 206}, true, true, false, true);

    const QFont caption = PanelFont(12, true);
    const QFont value = PanelFont(12, false);
    m_Label1 = makeLabel(this, "Label1", QStringLiteral("Console IP Address:"), caption);
    place(m_Label1, {130, 22, 125, 20}, true, true, false, false);
    m_Label2 = makeLabel(this, "Label2", QStringLiteral("Showfile Name:"), caption);
    place(m_Label2, {130, 2, 125, 20}, true, true, false, false);
    m_Label3 = makeLabel(this, "Label3", QStringLiteral("User ID:"), caption);
    place(m_Label3, {130, 42, 125, 20}, true, true, false, false);
    m_lblIP = makeLabel(this, "lblIP", QStringLiteral("Waiting..."), value);
    place(m_lblIP, {267, 22, 197, 20}, true, true, true, false);
    m_lblShowName = makeLabel(this, "lblShowName", QStringLiteral("Waiting..."), value);
    place(m_lblShowName, {267, 2, 197, 20}, true, true, true, false);
    m_lblUserID = makeLabel(this, "lblUserID", QStringLiteral("Waiting..."), value);
    place(m_lblUserID, {267, 42, 197, 20}, true, true, true, false);

    m_tfCurveNumber = new QLineEdit(QStringLiteral("1"), this);
    m_tfCurveNumber->setObjectName(QStringLiteral("tfCurveNumber"));
    m_tfCurveNumber->setFont(value);
    m_tfCurveNumber->setAlignment(Qt::AlignCenter);
    // Digits only, at most four of them for typing; the curve's number is shown whole.
    SetFieldRule(m_tfCurveNumber,
                 new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}"))));
    place(m_tfCurveNumber, {225, 109, 81, 24}, true, true, false, false);

    QFont warning = PanelFont(10, false);
    warning.setItalic(true);
    m_Label8 = makeLabel(this, "Label8", QStringLiteral("Don't be a jerk, warn this user first."),
                         warning);
    m_Label8->setWordWrap(true);
    m_Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette p = m_Label8->palette();
        p.setColor(QPalette::WindowText, QColor(0xFF, 0x06, 0x00));
        m_Label8->setPalette(p);
    }
    place(m_Label8, {267, 82, 197, 18}, true, true, true, false);

    m_Label7 = makeLabel(this, "Label7", QStringLiteral("Curve Number:"), caption);
    place(m_Label7, {130, 109, 93, 22}, true, true, false, false);
    m_Label9 = makeLabel(this, "Label9", QStringLiteral("Command Line:"), caption);
    place(m_Label9, {130, 62, 125, 20}, true, true, false, false);
    m_lblCommandLine = makeLabel(this, "lblCommandLine", QStringLiteral("Waiting..."), value);
    place(m_lblCommandLine, {267, 62, 197, 20}, true, true, true, false);

    m_tfCurveLabel = new QLineEdit(this);
    m_tfCurveLabel->setObjectName(QStringLiteral("tfCurveLabel"));
    m_tfCurveLabel->setFont(value);
    m_tfCurveLabel->setPlaceholderText(QStringLiteral("No Label"));
    // A label has no length limit: Qt's default one would cut a long label, and the cut label
    // would be sent and written back into the curve.
    m_tfCurveLabel->setMaxLength(std::numeric_limits<int>::max());
    m_tfCurveLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(m_tfCurveLabel, {225, 137, 239, 24}, true, true, true, false);

    m_Label10 = makeLabel(this, "Label10", QStringLiteral("Curve Label:"), caption);
    place(m_Label10, {131, 137, 92, 22}, true, true, false, false);

    setTabOrder(m_btnExport, m_btnCancel);
    setTabOrder(m_btnCancel, m_output);
    setTabOrder(m_output, m_tfCurveNumber);
    setTabOrder(m_tfCurveNumber, m_tfCurveLabel);
    // The number is what a user most often changes before sending.
    m_tfCurveNumber->setFocus();

    layoutControls();
}

winCurveExportEOS::~winCurveExportEOS()
{
    // Destroyed without closing (its window went first): it is no longer open. The application's
    // list holds it by QPointer, which empties itself now; nothing else needs telling.
    closing = true;
    for (const QMetaObject::Connection &c : std::as_const(m_sendWatch))
        disconnect(c);
}

winCurveExportEOS *winCurveExportEOS::Open(QWidget *parent, const Contents &contents)
{
    auto *sheet = new winCurveExportEOS(parent);
    sheet->Fill(contents);
    sheet->ShowSheet();
    if (AppCore *app = App())
        app->exportWindows.append(sheet);
    return sheet;
}

void winCurveExportEOS::Fill(const Contents &contents)
{
    m_lblShowName->setText(OneLineText(contents.showName));
    m_lblIP->setText(contents.ip);
    m_lblUserID->setText(contents.user);
    // The number opens selected in the focused field; the label is shown from its start, as
    // scrolled to its end a long label would read as another one.
    m_tfCurveNumber->setText(QString::number(contents.curveNumber));
    m_tfCurveLabel->setText(contents.label);
    m_tfCurveLabel->setCursorPosition(0);
    setLevels(contents.levels);
}

void winCurveExportEOS::setCommandLine(const QString &commandLine)
{
    m_lblCommandLine->setText(OneLineText(commandLine));
}

void winCurveExportEOS::setLevels(const QList<Point> &points)
{
    m_output->clear();
    levels.clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(points.size());
    for (const Point &p : points) {
        levels.append(p);
        rows.append(new QTreeWidgetItem(QStringList{NumberToText(p.X), NumberToText(p.Y)}));
    }
    m_output->addTopLevelItems(rows);
}

void winCurveExportEOS::ShowSheet()
{
    if (parentWidget())
        open();
    else
        show();
}

QString winCurveExportEOS::invalidNumberMessage()
{
    return QStringLiteral("Enter a valid curve number first!");
}

QString winCurveExportEOS::notConnectedMessage()
{
    return QStringLiteral("No console is connected. Nothing was sent.");
}

QString winCurveExportEOS::noUserMessage()
{
    return QStringLiteral("No console user number is known. Nothing was sent.");
}

QString winCurveExportEOS::sendFailedMessage()
{
    return QStringLiteral("The curve could not be sent: the connection to the console failed "
                          "before the whole curve had gone out. The curve's number and label "
                          "were not changed.");
}

void winCurveExportEOS::btnExport_Action()
{
    if (m_sending || closing)
        return;

    const qint64 n = saturatingInt64(TextToNumber(m_tfCurveNumber->text()));
    if (n < 1 || n > 9999) {
        Dialogs::beep();
        Dialogs::message(this, invalidNumberMessage());
        return;
    }
    AppCore *app = App();
    ConsoleConnection *console = app ? app->console : nullptr;
    if (!console || !console->IsConnected()) {
        Dialogs::message(this, notConnectedMessage());
        return;
    }
    const std::optional<qint64> user = userNumber(m_lblUserID->text());
    if (!user) {
        Dialogs::message(this, noUserMessage());
        return;
    }

    const QString number = QString::number(n);
    // One line, by the document's rule: the console gets no line break or control character, and
    // the curve takes back what the console got.
    const QString label = TypedLabel(m_tfCurveLabel->text());
    QList<Message> messages;
    messages.reserve(levels.size() + 4);
    messages.append({QStringLiteral("/eos/user/") + QString::number(*user), {}});
    messages.append(
        {QStringLiteral("/eos/newcmd/Blind/Curve/") + number + QStringLiteral("/Enter"), {}});
    messages.append({QStringLiteral("/eos/newcmd/Clear_Points/Enter"), {}});
    for (const Point &p : std::as_const(levels)) {
        messages.append({QStringLiteral("/eos/newcmd/0") + NumberToText(p.X)
                             + QStringLiteral("/At/0") + NumberToText(p.Y)
                             + QStringLiteral("/Enter"),
                         {}});
    }
    if (!label.isEmpty()) {
        messages.append({QStringLiteral("/eos/set/curve/") + number + QStringLiteral("/label"),
                         {PelkoOSC::OSCParameter(PelkoOSC::OSCParameterType::String, label)}});
    }

    m_sending = true;
    m_btnExport->setEnabled(false);
    m_console = console;
    m_sentNumber = n;
    m_sentLabel = label;

    bool written = true;
    try {
        for (const Message &m : std::as_const(messages)) {
            if (!console->SendMessage(m.address, m.arguments)) {
                written = false;
                break;
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Export to the console: a message could not be sent:" << e.what();
        written = false;
    } catch (...) {
        qWarning().noquote() << "Export to the console: a message could not be sent";
        written = false;
    }
    if (!written) {
        stopSending();
        Dialogs::message(this, sendFailedMessage());
        return;
    }

    // The frames are queued in the connection; the export counts once they have all left it.
    if (console->bytesToWrite() == 0) {
        finishExport();
        return;
    }
    m_sendWatch << connect(console, &QIODevice::bytesWritten, this,
                           &winCurveExportEOS::sendProgress);
    m_sendWatch << connect(console, &ConsoleConnection::ConsoleDisconnected, this,
                           &winCurveExportEOS::linkEndedWhileSending);
    m_sendWatch << connect(console, &QObject::destroyed, this,
                           &winCurveExportEOS::linkEndedWhileSending);
}

void winCurveExportEOS::sendProgress()
{
    // Also while a Disconnect lets the queued bytes go out first: they are gone once the queue
    // is empty. A link that ends with bytes still queued is reported by linkEndedWhileSending.
    if (m_sending && m_console && m_console->bytesToWrite() == 0)
        finishExport();
}

void winCurveExportEOS::linkEndedWhileSending()
{
    if (!m_sending)
        return;
    stopSending();
    // Told from the top of the event loop, not from inside the socket's own signal.
    reportLater(sendFailedMessage());
}

void winCurveExportEOS::stopSending()
{
    for (const QMetaObject::Connection &c : std::as_const(m_sendWatch))
        disconnect(c);
    m_sendWatch.clear();
    m_sending = false;
    m_console = nullptr;
    if (!closing)
        m_btnExport->setEnabled(true);
}

void winCurveExportEOS::finishExport()
{
    stopSending();
    const QPointer<winCurveExportEOS> self(this);
    emit Exported(m_sentNumber, m_sentLabel);
    if (self && !self->closing)
        accept();
}

void winCurveExportEOS::reportLater(const QString &text)
{
    QTimer::singleShot(0, this, [this, text] {
        if (!closing)
            Dialogs::message(this, text);
    });
}

void winCurveExportEOS::btnCancel_Action()
{
    reject();
}

void winCurveExportEOS::done(int result)
{
    const QPointer<winCurveExportEOS> self(this);
    QDialog::done(result);
    if (self)
        Event_Close();
}

void winCurveExportEOS::Event_Close()
{
    if (closing)
        return;
    // A sheet closed while its bytes were still leaving exports nothing.
    if (m_sending)
        stopSending();
    closing = true;
    if (AppCore *app = App())
        app->RemoveClosingWindows();
}

void winCurveExportEOS::place(QWidget *w, const QRect &design, bool left, bool top, bool right,
                              bool bottom)
{
    w->setGeometry(design);
    const int edges = (left ? LockedEdges::Left : 0) | (top ? LockedEdges::Top : 0)
        | (right ? LockedEdges::Right : 0) | (bottom ? LockedEdges::Bottom : 0);
    m_anchored.push_back({w, design, edges});
}

void winCurveExportEOS::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void winCurveExportEOS::layoutControls()
{
    const QSize grown(width() - kDesignWidth, height() - kDesignHeight);
    for (const Anchored &a : m_anchored)
        a.widget->setGeometry(LockedEdges::Follow(a.design, grown, a.edges));
    // The first column takes 60 % of the list, the second the rest.
    if (m_output)
        m_output->setColumnWidth(0, m_output->viewport()->width() * 60 / 100);
}
