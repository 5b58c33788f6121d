#include "windows/winOpenMultiple.h"

#include "core/AppCore.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QAction>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

const QSize designSize(542, 304);

QFont arial12()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    return f;
}

} // namespace

void TickBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QPointer<winOpenMultiple> winOpenMultiple::open_;

winOpenMultiple *winOpenMultiple::instance()
{
    if (open_ && !open_->closed_)
        return open_;
    open_ = new winOpenMultiple;
    return open_;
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

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setFont(arial12());
    label1_->setTextFormat(Qt::PlainText);
    label1_->setWordWrap(true);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1_->setText(
        QStringLiteral("The file you are opening has multiple curves in it.\nSelect the ones you "
                       "want to open.  Curves will open in separate windows."));
    QPalette black = label1_->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label1_->setPalette(black);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setFont(arial12());
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Label")});
    list_->setColumnWidth(0, 60);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsMovable(false);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragEnabled(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The current row is the selection: a Ctrl+click that clears the highlight leaves it, so
    // the list keeps a chosen row once it has one.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { list_Change(); });
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == 0 && !filling_)
            list_CellAction();
    });

    btnOpen_ = new QPushButton(QStringLiteral("Open 0 Curves"), this);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    btnOpen_->setFont(arial12());
    btnOpen_->setAutoDefault(false);
    btnOpen_->setDefault(true);
    btnOpen_->setEnabled(false);
    connect(btnOpen_, &QPushButton::clicked, this, &winOpenMultiple::btnOpen_Action);

    viewer_ = new ctlCurveEditor(this);
    viewer_->setObjectName(QStringLiteral("viewer"));
    viewer_->DrawHDGrid = true;
    viewer_->DrawSDGrid = true;
    viewer_->DrawBezier = true;
    viewer_->DrawEOSCurve = true;
    viewer_->Draw8BCurve = false;
    viewer_->DrawHandles = false;
    viewer_->DrawHandlePaths = false;
    viewer_->DrawAcelDecel = false;
    viewer_->DrawGuideCurve = true;
    viewer_->edgeBufferTop = 20;
    viewer_->edgeBufferLeft = 20;
    viewer_->EdgeBufferRight = 20;
    viewer_->EdgeBufferBottom = 20;
    viewer_->gridSzX = 0;
    viewer_->gridSzY = 0;
    // The preview answers Undo and Redo of its own moves; the window has no menu bar of its own,
    // so the two items join the window for their shortcuts.
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar()) {
            viewer_->BindMenuHandlers(*bar);
            for (const char *name : {"EditUndo", "EditRedo"}) {
                if (QAction *a = bar->item(QLatin1String(name)))
                    addAction(a);
            }
        }
    }

    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setFont(arial12());
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &winOpenMultiple::btnCancel_Action);

    selectAll_ = new TickBox(QStringLiteral("Select All"), this);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    selectAll_->setFont(arial12());
    selectAll_->setCheckState(Qt::Unchecked);
    // Only the user's click copies the box into the rows; the recount sets the box by code.
    connect(selectAll_, &QCheckBox::clicked, this, &winOpenMultiple::selectAll_Action);

    setTabOrder(list_, btnOpen_);
    setTabOrder(btnOpen_, btnCancel_);
    setTabOrder(btnCancel_, selectAll_);

    // Design geometry and locked edges. "Select All" keeps 3 points under the list, whose bottom
    // follows the window's, so it is held to the bottom edge as well.
    placements_ = {
        {label1_, QRect(20, 7, 502, 42), true, true, true, false},
        {list_, QRect(20, 50, 243, 202), true, true, false, true},
        {btnOpen_, QRect(402, 264, 120, 20), false, false, true, true},
        {viewer_, QRect(264, 50, 258, 202), true, true, true, true},
        {btnCancel_, QRect(318, 264, 72, 20), false, false, true, true},
        {selectAll_, QRect(20, 255, 79, 20), true, false, false, true},
    };
    resize(designSize);
    for (const Placement &p : placements_)
        place(p, designSize);

    Event_Open();
}

winOpenMultiple::~winOpenMultiple() = default;

void winOpenMultiple::place(const Placement &p, const QSize &size)
{
    const QRect &d = p.design;
    const int right = designSize.width() - (d.x() + d.width());
    const int bottom = designSize.height() - (d.y() + d.height());
    int x = d.x();
    int w = d.width();
    if (p.lockRight && p.lockLeft)
        w = size.width() - right - d.x();
    else if (p.lockRight)
        x = size.width() - right - d.width();
    int y = d.y();
    int h = d.height();
    if (p.lockBottom && p.lockTop)
        h = size.height() - bottom - d.y();
    else if (p.lockBottom)
        y = size.height() - bottom - d.height();
    p.control->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
}

void winOpenMultiple::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    for (const Placement &p : placements_)
        place(p, event->size());
}

void winOpenMultiple::Event_Open()
{
    viewer_->DrawBezier = true;
    viewer_->DrawEOSCurve = false;
    viewer_->Draw8BCurve = false;
    viewer_->DrawHandles = false;
    viewer_->DrawHandlePaths = false;
}

void winOpenMultiple::UpdateList()
{
    filling_ = true;
    list_->clear();
    for (const std::shared_ptr<cCurve> &c : std::as_const(curves)) {
        if (!c)
            continue;
        auto *row = new QTreeWidgetItem(list_);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setText(0, QString::number(c->id));
        row->setText(1, c->label);
        row->setCheckState(0, Qt::Unchecked);
        row->setData(0, RowTagRole, Json::text(c->AsJSON()).value_or(QString()));
    }
    filling_ = false;
    // The caption and the box describe the rows there are now, not those of an earlier fill.
    list_CellAction();
    if (list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(0));
        // Selecting the row that was already current raises no change; the preview must still
        // show this fill's first curve.
        list_Change();
    }
}

void winOpenMultiple::list_Change()
{
    QTreeWidgetItem *row = list_->currentItem();
    if (!row)
        return; // no rows: the preview keeps what it showed
    const QJsonDocument doc = QJsonDocument::fromJson(row->data(0, RowTagRole).toString().toUtf8());
    if (doc.isObject())
        viewer_->curve->setAsJSON(QJsonValue(doc.object()));
    viewer_->update();
}

void winOpenMultiple::list_CellAction()
{
    int ticked = 0;
    int others = 0;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++ticked;
        else
            ++others;
    }
    if (ticked > 0 && others > 0)
        selectAll_->setCheckState(Qt::PartiallyChecked);
    else if (ticked > 0)
        selectAll_->setCheckState(Qt::Checked);
    else
        selectAll_->setCheckState(Qt::Unchecked);
    btnOpen_->setText(QStringLiteral("Open %1 Curves").arg(ticked));
    btnOpen_->setEnabled(ticked > 0);
}

void winOpenMultiple::selectAll_Action()
{
    // Every row takes the box's state first; one recount after the last row, so a count between
    // two rows never turns the box mixed and hands that to the rows after it.
    filling_ = true;
    const Qt::CheckState state = selectAll_->checkState();
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setCheckState(0, state);
    filling_ = false;
    list_CellAction();
}

void winOpenMultiple::btnOpen_Action()
{
    QStringList texts;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list_->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            texts << row->data(0, RowTagRole).toString();
    }
    if (!texts.isEmpty()) {
        if (AppCore *app = App())
            app->OpenCollectionCurves(texts, file, openAsCopy);
    }
    done(QDialog::Accepted);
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
    closed_ = true;
    QDialog::done(result);
}
