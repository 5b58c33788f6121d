#include "windows/winOpenMultiple.h"

#include "core/AppCore.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/Dialogs.h"
#include "ui/LockedEdges.h"
#include "ui/PanelStyle.h"

#include <QAction>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

const QSize designSize(542, 304);

// Each curve opens a window of its own; past this many at once the user is asked first, as
// hundreds of windows take seconds and a great deal of memory to open.
constexpr qsizetype MaxWindowsWithoutAsking = 50;

} // namespace

void TickBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QPointer<winOpenMultiple> winOpenMultiple::m_open;

winOpenMultiple *winOpenMultiple::instance()
{
    if (m_open && !m_open->m_closed)
        return m_open;
    m_open = new winOpenMultiple;
    return m_open;
}

winOpenMultiple::winOpenMultiple() : QDialog(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winOpenMultiple"));
    // A movable modal dialog without close, minimise or maximise buttons: it ends by Open or
    // Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Load Multiple Curves"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    setPalette(pal);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(PanelFont(12, false));
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setText(
        QStringLiteral("The file you are opening has multiple curves in it.\nSelect the ones you "
                       "want to open.  Curves will open in separate windows."));
    QPalette black = m_label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_label1->setPalette(black);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setFont(PanelFont(12, false));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Label")});
    m_list->setColumnWidth(0, 60);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The current row is the selection: a Ctrl+click that clears the highlight leaves it, so
    // the list keeps a chosen row once it has one.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { list_Change(); });
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == 0 && !m_filling)
            list_CellAction();
    });

    m_btnOpen = new QPushButton(QStringLiteral("Open 0 Curves"), this);
    m_btnOpen->setObjectName(QStringLiteral("btnOpen"));
    m_btnOpen->setFont(PanelFont(12, false));
    m_btnOpen->setAutoDefault(false);
    m_btnOpen->setDefault(true);
    m_btnOpen->setEnabled(false);
    connect(m_btnOpen, &QPushButton::clicked, this, &winOpenMultiple::btnOpen_Action);

    m_viewer = new ctlCurveEditor(this);
    m_viewer->setObjectName(QStringLiteral("viewer"));
    m_viewer->DrawHDGrid = true;
    m_viewer->DrawSDGrid = true;
    m_viewer->DrawBezier = true;
    m_viewer->DrawEOSCurve = true;
    m_viewer->Draw8BCurve = false;
    m_viewer->DrawHandles = false;
    m_viewer->DrawHandlePaths = false;
    m_viewer->DrawAcelDecel = false;
    m_viewer->DrawGuideCurve = true;
    m_viewer->edgeBufferTop = 20;
    m_viewer->edgeBufferLeft = 20;
    m_viewer->EdgeBufferRight = 20;
    m_viewer->EdgeBufferBottom = 20;
    m_viewer->gridSzX = 0;
    m_viewer->gridSzY = 0;
    // The preview answers Undo and Redo of its own moves; the window has no menu bar of its own,
    // so the two items join the window for their shortcuts.
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar()) {
            m_viewer->BindMenuHandlers(*bar);
            for (const char *name : {"EditUndo", "EditRedo"}) {
                if (QAction *a = bar->item(QLatin1String(name)))
                    addAction(a);
            }
        }
    }

    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFont(PanelFont(12, false));
    // Return presses the button that has the focus, as in every dialog here: a focused Cancel
    // cancels. From anywhere else it presses Open.
    m_btnCancel->setAutoDefault(true);
    connect(m_btnCancel, &QPushButton::clicked, this, &winOpenMultiple::btnCancel_Action);

    m_selectAll = new TickBox(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_selectAll->setFont(PanelFont(12, false));
    m_selectAll->setCheckState(Qt::Unchecked);
    // Only the user's click copies the box into the rows; the recount sets the box by code.
    connect(m_selectAll, &QCheckBox::clicked, this, &winOpenMultiple::selectAll_Action);

    setTabOrder(m_list, m_btnOpen);
    setTabOrder(m_btnOpen, m_btnCancel);
    setTabOrder(m_btnCancel, m_selectAll);

    // Design geometry and locked edges. "Select All" keeps 3 points under the list, whose bottom
    // follows the window's, so it is held to the bottom edge as well.
    m_placements = {
        {m_label1, QRect(20, 7, 502, 42), true, true, true, false},
        {m_list, QRect(20, 50, 243, 202), true, true, false, true},
        {m_btnOpen, QRect(402, 264, 120, 20), false, false, true, true},
        {m_viewer, QRect(264, 50, 258, 202), true, true, true, true},
        {m_btnCancel, QRect(318, 264, 72, 20), false, false, true, true},
        {m_selectAll, QRect(20, 255, 79, 20), true, false, false, true},
    };
    resize(designSize);
    for (const Placement &p : m_placements)
        place(p, designSize);

    Event_Open();
}

winOpenMultiple::~winOpenMultiple() = default;

void winOpenMultiple::place(const Placement &p, const QSize &size)
{
    const int edges = (p.lockLeft ? LockedEdges::Left : 0) | (p.lockTop ? LockedEdges::Top : 0)
        | (p.lockRight ? LockedEdges::Right : 0) | (p.lockBottom ? LockedEdges::Bottom : 0);
    const QRect r = LockedEdges::Follow(p.design, size - designSize, edges);
    p.control->setGeometry(r.x(), r.y(), std::max(r.width(), 0), std::max(r.height(), 0));
}

void winOpenMultiple::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    for (const Placement &p : m_placements)
        place(p, event->size());
}

void winOpenMultiple::Event_Open()
{
    m_viewer->DrawBezier = true;
    m_viewer->DrawEOSCurve = false;
    m_viewer->Draw8BCurve = false;
    m_viewer->DrawHandles = false;
    m_viewer->DrawHandlePaths = false;
}

void winOpenMultiple::UpdateList()
{
    ++m_fills;
    m_filling = true;
    m_list->clear();
    for (qsizetype i = 0; i < curves.size(); ++i) {
        const std::shared_ptr<cCurve> &c = curves.at(i);
        if (!c)
            continue;
        auto *row = new QTreeWidgetItem(m_list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setText(0, QString::number(c->id));
        row->setText(1, c->label);
        row->setCheckState(0, Qt::Unchecked);
        row->setData(0, RowTagRole, Json::text(c->AsJSON()).value_or(QString()));
        row->setData(0, RowPositionRole, positions.value(i, -1));
    }
    m_filling = false;
    // The caption and the box describe the rows there are now, not those of an earlier fill.
    list_CellAction();
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        // Selecting the row that was already current raises no change; the preview must still
        // show this fill's first curve.
        list_Change();
    }
}

void winOpenMultiple::list_Change()
{
    QTreeWidgetItem *row = m_list->currentItem();
    if (!row)
        return; // no rows: the preview keeps what it showed
    const QJsonDocument doc = QJsonDocument::fromJson(row->data(0, RowTagRole).toString().toUtf8());
    if (doc.isObject())
        m_viewer->curve->setAsJSON(QJsonValue(doc.object()));
    m_viewer->update();
}

void winOpenMultiple::list_CellAction()
{
    int ticked = 0;
    int others = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++ticked;
        else
            ++others;
    }
    if (ticked > 0 && others > 0)
        m_selectAll->setCheckState(Qt::PartiallyChecked);
    else if (ticked > 0)
        m_selectAll->setCheckState(Qt::Checked);
    else
        m_selectAll->setCheckState(Qt::Unchecked);
    m_btnOpen->setText(QStringLiteral("Open %1 Curves").arg(ticked));
    m_btnOpen->setEnabled(ticked > 0);
}

void winOpenMultiple::selectAll_Action()
{
    // Every row takes the box's state first; one recount after the last row, so a count between
    // two rows never turns the box mixed and hands that to the rows after it.
    m_filling = true;
    const Qt::CheckState state = m_selectAll->checkState();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, state);
    m_filling = false;
    list_CellAction();
}

void winOpenMultiple::btnOpen_Action()
{
    QStringList texts;
    QList<qsizetype> places;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked) {
            texts << row->data(0, RowTagRole).toString();
            places << row->data(0, RowPositionRole).toLongLong();
        }
    }
    // The question waits for the user, and the window may be filled again meanwhile: what opens
    // is what was asked about, and rows of a later fill stay for the user to pick from.
    const QString from = file;
    const QByteArray read = digest;
    const bool copies = openAsCopy;
    const int fill = m_fills;
    if (!MayOpenAtOnce(this, texts.size()))
        return; // Cancel opens nothing and leaves the rows as they are, to tick fewer
    if (!texts.isEmpty()) {
        if (AppCore *app = App())
            app->OpenCollectionCurves(texts, from, copies, places, read);
    }
    if (fill == m_fills)
        done(QDialog::Accepted);
}

bool winOpenMultiple::MayOpenAtOnce(QWidget *parent, qsizetype windows)
{
    if (windows <= MaxWindowsWithoutAsking)
        return true;
    Dialogs::Alert alert;
    alert.icon = Dialogs::Icon::Caution;
    alert.message = QStringLiteral("Do you want to open %1 curves at once?").arg(windows);
    alert.explanation = QStringLiteral("Each curve opens in a window of its own. Opening this "
                                       "many windows can take a long time and a lot of memory.");
    alert.actionCaption = QStringLiteral("Open %1 Curves").arg(windows);
    alert.cancelVisible = true;
    return Dialogs::alert(parent, alert) == Dialogs::Answer::Action;
}

void winOpenMultiple::btnCancel_Action()
{
    done(QDialog::Rejected);
}

void winOpenMultiple::reject()
{
    btnCancel_Action();
}

void winOpenMultiple::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}
