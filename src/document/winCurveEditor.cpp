/*
 * Builds and runs one curve document window: a title strip, the editor canvas, sidebar panels and
 * a console status strip, each placed in content-pane coordinates and tied to edges through
 * m_locks, so a resize of the pane moves or stretches it. Edits flow from the panels and title
 * fields into the editor's shared curve; each real change records an undo step through the editor,
 * redraws and refreshes the modified mark. The curve flows back into the controls through
 * UpdateUIFromCurve, and SkipInvalidate is raised while the window itself writes into panels, so
 * controlPointChanged does not take those writes for edits. UpdateContentIndicator compares the
 * curve's JSON with LastSaveData, calls watchShownFiles when File changes, and refreshes the
 * menus.
 */
#include "document/winCurveEditor.h"

#include "automation/ccAutomationTrack.h"
#include "core/AppCore.h"
#include "document/DocumentControls.h"
#include "ui/EmbeddedControl.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"
#include "model/cCurve.h"
#include "ui/Dialogs.h"
#include "ui/EditFocus.h"
#include "ui/FieldRule.h"
#include "ui/PanelStyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStackedWidget>

#include <charconv>
#include <cmath>
#include <limits>

// Outside any namespace, as the resource system wants it.
static void initDocumentResources()
{
    // Registers the resources named document, so that ":/document/..." paths resolve; the logo
    // loader at the end of the file calls it before its first load.
    Q_INIT_RESOURCE(document);
}

namespace {

// Short names for EdgeLocks' edge flags, or-ed together into placeAt's lockedEdges and handed on
// to m_locks.
constexpr int L = EdgeLocks::Left;
constexpr int T = EdgeLocks::Top;
constexpr int R = EdgeLocks::Right;
constexpr int B = EdgeLocks::Bottom;

// The mode combo's index i selects the curve kind: 0 to 3 give i+1 control points, and 4 is the
// automation mode. kKindUndoLabels must keep the same order, because mEditorMode_Change indexes
// both arrays with the same i.
const char *const kModeItems[] = {"1 Control Point (Quadratic)", "2 Control Points (Cubic)",
                                  "3 Control Points (Quartic)", "4 Control Points (Quintic)",
                                  "Automation Acel/Decel"};
const char *const kKindUndoLabels[] = {"Change to Quadratic Curve", "Change to Cubic Curve",
                                       "Change to Quartic Curve", "Change to Quintic Curve",
                                       "Change to Acel/Decel Mode"};

QFont textFont(int pixelSize, bool bold = false, bool italic = false)
{
    QFont f = PanelFont(pixelSize, bold);
    f.setItalic(italic);
    return f;
}

// Changes one colour role and keeps the rest: a copy of the palette is edited and set back,
// because the widget's palette cannot be edited in place.
void setRoleColor(QWidget *w, QPalette::ColorRole role, quint32 color)
{
    QPalette pal = w->palette();
    pal.setColor(role, ToQColor(color));
    w->setPalette(pal);
}

// A FrameRect with its object name, fill, border width and two edge colours set as given.
FrameRect *newRect(QWidget *parent, const char *name, quint32 fill, int border, quint32 topLeft,
                   quint32 bottomRight)
{
    auto *r = new FrameRect(parent);
    r->setObjectName(QLatin1String(name));
    r->FillColor = fill;
    r->BorderWidth = border;
    r->TopLeftColor = topLeft;
    r->BottomRightColor = bottomRight;
    return r;
}

// Labels are transparent, one line, not selectable, and never read their text as rich text.
QLabel *newLabel(QWidget *parent, const char *name, const QString &text, const QFont &font,
                 quint32 color, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    // Vertical centring is always added to the caller's horizontal alignment.
    l->setAlignment(align | Qt::AlignVCenter);
    l->setWordWrap(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setAutoFillBackground(false);
    setRoleColor(l, QPalette::WindowText, color);
    return l;
}

// Neither default nor auto-default, so Return never presses one of these through the
// default-button mechanism.
QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(textFont(12));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The title strip's fields: no border, the strip's grey behind bold black text.
QLineEdit *newTitleField(QWidget *parent, const char *name, const QString &text,
                         Qt::Alignment align)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    f->setText(text);
    f->setFont(textFont(20, true));
    f->setAlignment(align | Qt::AlignVCenter);
    f->setFrame(false);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Base, ToQColor(0x909090));
    pal.setColor(QPalette::Text, ToQColor(0x000000));
    f->setPalette(pal);
    return f;
}

// True when the leading number of a field's text is too large for a double (or spelled as an
// infinity or NaN): such a text must not become a coordinate, which no file could hold.
bool textIsNotFinite(const QString &text)
{
    // Latin-1 is enough here: from_chars reads only ASCII digits, a sign, a point, an exponent and
    // the inf/nan spellings, and it stops at the first other byte.
    const QByteArray bytes = text.toLatin1();
    const char *begin = bytes.constData();
    double v = 0;
    // Parses the longest leading number and ignores the rest, so in "1e999abc" only "1e999" is
    // read.
    const auto r = std::from_chars(begin, begin + bytes.size(), v);
    // A successful parse can still give a non-finite value: "inf", "-inf" and "nan" end up here
    // and return true.
    if (r.ec == std::errc())
        return !std::isfinite(v);
    // Any other error, such as an empty text or "abc", means no number starts the text, so it is
    // not called infinite.
    if (r.ec != std::errc::result_out_of_range)
        return false;
    // Out of range both ways: too large is not finite, too small reads as zero. QLocale tells
    // which, giving an infinity for the first.
    return std::isinf(QLocale::c().toDouble(QString::fromLatin1(begin, r.ptr - begin)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

winCurveEditor::winCurveEditor(QWidget *parent)
    : QMainWindow(parent), m_locks(std::make_unique<EdgeLocks>())
{
    // Every control must exist before the open steps below run, because they read the panels, the
    // view options and the editor's curve.
    Layout();
    _CreateControls0();
    AddMenuHandlers();
    // The controls' own open handling comes first, then the window's.
    m_AutomationTrack->Event_Open();
    mEditorMode_Open();
    Event_Open();
}

winCurveEditor::~winCurveEditor()
{
    // Children are taken apart after this body; nothing they send on the way may reach the
    // window's handlers any more.
    m_content->removeEventFilter(this);
    // Each title field's EditFocus is cut off from the window. Without that, a began or ended it
    // sends while the children are torn down could run a focus handler that commits into the
    // curve.
    for (QLineEdit *field : {m_tfCurveNumber, m_tfCurveName}) {
        if (auto *edit = field->findChild<EditFocus *>(QString(), Qt::FindDirectChildrenOnly))
            edit->disconnect(this);
    }
}

// Window-level setup only. The window deletes itself once closed, takes a menu bar made for it
// when the app and its bar exist, gets a grey background, and is titled "untitled" through
// setTitle, which adds the modified-mark placeholder.
void winCurveEditor::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar())
            setMenuBar(bar->createMenuBar(this));
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0x909090));
    setPalette(pal);
    setAutoFillBackground(true);
    setTitle(QStringLiteral("untitled"));
}

// Coordinates are given in the content pane's space, whatever the control's parent: the parent's
// offset within the pane is subtracted. For example, m_tfCurveNumber at (637,3) inside
// m_Rectangle3, which sits at (-1,0), gets the local position (638,3). The parent's current
// position is read, so a parent must be placed before its children.
void winCurveEditor::placeAt(QWidget *control, int left, int top, int width, int height,
                             int lockedEdges)
{
    QWidget *parent = control->parentWidget();
    const QPoint offset = parent == m_content ? QPoint() : parent->mapTo(m_content, QPoint());
    control->setGeometry(left - offset.x(), top - offset.y(), width, height);
    m_locks->lock(control, lockedEdges);
}

void winCurveEditor::_CreateControls0()
{
    m_content = new ContentPane(this);
    m_content->setObjectName(QStringLiteral("content"));
    // The coordinates below are laid out for 700×540, which is also the smallest size and the size
    // handed to setKnownSize.
    m_content->resize(700, 540);
    m_content->setMinimumSize(700, 540);
    m_content->setMaximumSize(32000, 32000);
    m_locks->setKnownSize(m_content, QSize(700, 540));
    setCentralWidget(m_content);

    // Title strip.
    m_contentRect = newRect(m_content, "contentRect", 0xECECEC, 0, 0x535353, 0xECECEC);
    // Its top, 30 in pane space, is where ArrangeSidebar starts stacking the sidebar's panels.
    placeAt(m_contentRect, 0, 30, 550, 470, L | T | R | B);

    m_Rectangle3 = newRect(m_content, "Rectangle3", 0x909090, 1, 0x909090, 0x505050);
    // Spans from -1 to 701 in a pane 700 wide, one pixel past each side.
    placeAt(m_Rectangle3, -1, 0, 702, 30, L | T | R);
    m_locks->setKnownSize(m_Rectangle3, QSize(702, 30));

    m_tfCurveNumber =
        newTitleField(m_Rectangle3, "tfCurveNumber", QStringLiteral("1"), Qt::AlignRight);
    // Four digit places for typing; a number the program writes is shown whole.
    SetFieldRule(m_tfCurveNumber,
                 new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}"))));
    placeAt(m_tfCurveNumber, 637, 3, 59, 25, T | R);
    // EditFocus reports when the field gains and loses focus. The lost-focus handler commits only
    // if textEdited set m_numberEdited, and textEdited fires only for the user's typing, so a
    // setText by the program never commits.
    auto *numberEdit = new EditFocus(m_tfCurveNumber);
    connect(numberEdit, &EditFocus::began, this, [this] { tfCurveNumber_GotFocus(); });
    connect(numberEdit, &EditFocus::ended, this, [this] { tfCurveNumber_LostFocus(); });
    connect(m_tfCurveNumber, &QLineEdit::textEdited, this, [this] { m_numberEdited = true; });

    m_tfCurveName = newTitleField(m_Rectangle3, "tfCurveName", QStringLiteral("Untitled Curve"),
                                  Qt::AlignHCenter);
    placeAt(m_tfCurveName, 61, 3, 576, 25, L | T | R);
    // A label has no length limit: Qt's default one would cut a long label, and an edit of it would
    // store the cut.
    m_tfCurveName->setMaxLength(std::numeric_limits<int>::max());
    auto *labelEdit = new EditFocus(m_tfCurveName);
    connect(labelEdit, &EditFocus::began, this, [this] { tfCurveName_GotFocus(); });
    connect(labelEdit, &EditFocus::ended, this, [this] { tfCurveName_LostFocus(); });
    // tfCurveName_TextChange does nothing: the label reaches the curve only when focus is lost or
    // through CommitPendingEdits.
    connect(m_tfCurveName, &QLineEdit::textChanged, this, [this] { tfCurveName_TextChange(); });
    connect(m_tfCurveName, &QLineEdit::textEdited, this, [this] { m_labelEdited = true; });

    // Console status strip.
    m_Rectangle2 = newRect(m_content, "Rectangle2", 0xD6D6D6, 1, 0xC6C6C6, 0xD6D6D6);
    placeAt(m_Rectangle2, -1, 501, 552, 40, L | R | B);
    m_locks->setKnownSize(m_Rectangle2, QSize(552, 40));

    // Page 0 is shown without a console link and page 1 with one; Event_Open picks page 1 when the
    // app reports a connection.
    m_consoleState = new QStackedWidget(m_Rectangle2);
    m_consoleState->setObjectName(QStringLiteral("consoleState"));
    m_consoleState->setFrameShape(QFrame::NoFrame);
    m_consoleState->setAutoFillBackground(false);
    auto *notConnected = new QWidget;
    notConnected->setObjectName(QStringLiteral("consoleState.page1"));
    auto *connected = new QWidget;
    connected->setObjectName(QStringLiteral("consoleState.page2"));
    m_consoleState->addWidget(notConnected);
    m_consoleState->addWidget(connected);
    m_consoleState->setCurrentIndex(0);
    placeAt(m_consoleState, -1, 501, 552, 40, L | T | R);
    m_locks->setKnownSize(m_consoleState, QSize(552, 40));
    m_locks->fill(m_consoleState, notConnected);
    m_locks->fill(m_consoleState, connected);

    m_btnConsoleConnect =
        newButton(notConnected, "btnConsoleConnect", QStringLiteral("Connect Via OSC..."));
    placeAt(m_btnConsoleConnect, 412, 511, 128, 20, T | R);

    m_Label2 =
        newLabel(notConnected, "Label2", QStringLiteral("Not connected to EOS Family console."),
                 textFont(12, false, true), 0x818181, Qt::AlignHCenter);
    placeAt(m_Label2, 19, 511, 381, 20, L | T | R);

    m_consoleLbl = newLabel(connected, "consoleLbl", QStringLiteral("User ID:"), textFont(12),
                            0x000000, Qt::AlignLeft);
    placeAt(m_consoleLbl, 312, 510, 49, 20, T | R);

    m_btnConsoleSave = newButton(connected, "btnConsoleSave", QStringLiteral("Save Curve As..."));
    placeAt(m_btnConsoleSave, 431, 511, 109, 20, T | R);

    m_consoleUser = new QLineEdit(connected);
    m_consoleUser->setObjectName(QStringLiteral("consoleUser"));
    m_consoleUser->setFont(textFont(11));
    m_consoleUser->setAlignment(Qt::AlignCenter);
    // The placeholder shows whenever the field is empty, which ShowConsoleState arranges for user
    // 0.
    m_consoleUser->setPlaceholderText(QStringLiteral("Waiting"));
    // Two digits for typing; a longer user number the console reports is shown whole (a length
    // limit would cut it, and the export would go to another user).
    SetFieldRule(m_consoleUser,
                 new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}"))));
    {
        QPalette pal = m_consoleUser->palette();
        pal.setColor(QPalette::Base, ToQColor(0xFFFFFF));
        pal.setColor(QPalette::Text, ToQColor(0x000000));
        m_consoleUser->setPalette(pal);
    }
    placeAt(m_consoleUser, 366, 510, 53, 22, T | R);

    // Placeholder text: Event_Open puts the app's remote address here when a console is connected.
    m_consoleIP = newLabel(connected, "consoleIP", QStringLiteral("IP ADDRESS"), textFont(12),
                           0x009D2B, Qt::AlignHCenter);
    placeAt(m_consoleIP, 125, 517, 177, 20, L | T | R);

    m_consoleShowName =
        newLabel(connected, "consoleShowName", QStringLiteral("Waiting for Console..."),
                 textFont(12, true), 0x272727, Qt::AlignHCenter);
    placeAt(m_consoleShowName, 125, 502, 177, 20, L | T | R);

    m_btnConsoleDisconnect =
        newButton(connected, "btnConsoleDisconnect", QStringLiteral("Disconnect"));
    placeAt(m_btnConsoleDisconnect, 12, 511, 101, 20, L | T);
    connect(m_btnConsoleConnect, &QPushButton::clicked, this,
            [this] { btnConsoleConnect_Action(); });
    connect(m_btnConsoleSave, &QPushButton::clicked, this, [this] { btnConsoleSave_Action(); });
    connect(m_btnConsoleDisconnect, &QPushButton::clicked, this,
            [this] { btnConsoleDisconnect_Action(); });

    // Editor canvas.
    m_editor = new ctlCurveEditor(m_content);
    m_editor->setObjectName(QStringLiteral("editor"));
    // These are only the starting flags. Event_Open switches the view options on, and each
    // option's signal sets its flag here again.
    m_editor->DrawGuideCurve = true;
    m_editor->Draw8BCurve = false;
    m_editor->DrawAcelDecel = false;
    m_editor->DrawHandlePaths = false;
    m_editor->DrawHandles = false;
    m_editor->EdgeBufferBottom = 20;
    m_editor->EdgeBufferRight = 20;
    m_editor->DrawEOSCurve = true;
    m_editor->DrawBezier = true;
    m_editor->edgeBufferLeft = 20;
    m_editor->edgeBufferTop = 20;
    m_editor->DrawSDGrid = true;
    m_editor->DrawHDGrid = true;
    m_editor->gridSzY = 0;
    m_editor->gridSzX = 0;
    m_editor->setFocusPolicy(Qt::StrongFocus);
    // Top 61 puts the canvas just under the mode combo, which ends at 55.
    placeAt(m_editor, 0, 61, 550, 440, L | T | R | B);
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar())
            m_editor->BindMenuHandlers(*bar);
    }
    connect(m_editor, &ctlCurveEditor::EOSOutputChanged, this,
            [this] { editor_EOSOutputChanged(); });
    connect(m_editor, &ctlCurveEditor::PointChanged, this, [this](const std::shared_ptr<Point> &p) {
        // PointChanged may carry a null point; only a real one is passed to the panels.
        if (p)
            editor_PointChanged(*p);
    });
    connect(m_editor, &ctlCurveEditor::UpdateUI, this, [this] { editor_UpdateUI(); });

    // Sidebar.
    m_Rectangle1 = newRect(m_content, "Rectangle1", 0xBBBBBB, 1, 0xAEAEAE, 0xBBBBBB);
    // Takes the focus on a click, so a click on the sidebar's empty parts ends a title edit.
    m_Rectangle1->setFocusPolicy(Qt::ClickFocus);
    placeAt(m_Rectangle1, 550, 30, 151, 512, T | R | B);
    m_locks->setKnownSize(m_Rectangle1, QSize(151, 512));
    // Clicks on the sidebar's background go to Rectangle1_MouseDown, which takes the focus.
    m_Rectangle1->MouseDown = [this](int x, int y) { return Rectangle1_MouseDown(x, y); };

    // Each panel starts with id -1 and zero coordinates until Event_Open gives it an id from 0 to
    // 3 and the curve's point. Until then controlPointChanged ignores it, so no panel change
    // reaches the curve.
    const auto makePanel = [this](const char *name, int top) {
        auto *panel = new EmbeddedControl<ccControlPoint>(m_Rectangle1);
        panel->_SetWindow(this);
        panel->setObjectName(QLatin1String(name));
        panel->DoNotDelegate = false;
        panel->id = -1;
        panel->setY(0.0);
        panel->setX(0.0);
        panel->setTitle(QString());
        panel->setTextColor(0x000000);
        placeAt(panel, 550, top, 150, 70, L | T);
        return panel;
    };
    m_ControlPointB = makePanel("ControlPointB", 101);
    // Each lambda passes its own panel as sender, so the handler can read the panel's id and its
    // text fields.
    connect(m_ControlPointB, &ccControlPoint::PointChanged, this,
            [this](const Point &p) { ControlPointB_PointChanged(m_ControlPointB, p); });
    m_ControlPointC = makePanel("ControlPointC", 171);
    connect(m_ControlPointC, &ccControlPoint::PointChanged, this,
            [this](const Point &p) { ControlPointC_PointChanged(m_ControlPointC, p); });
    m_ControlPointD = makePanel("ControlPointD", 241);
    connect(m_ControlPointD, &ccControlPoint::PointChanged, this,
            [this](const Point &p) { ControlPointD_PointChanged(m_ControlPointD, p); });
    m_ControlPointA = makePanel("ControlPointA", 31);
    connect(m_ControlPointA, &ccControlPoint::PointChanged, this,
            [this](const Point &p) { ControlPointA_PointChanged(m_ControlPointA, p); });

    auto *viewOpts = new EmbeddedControl<ccViewOptions>(m_Rectangle1);
    viewOpts->_SetWindow(this);
    m_viewOpts = viewOpts;
    m_viewOpts->setObjectName(QStringLiteral("viewOpts"));
    // Every option starts off; the open steps switch them on one by one, which is how the
    // editor's flags learn them.
    m_viewOpts->setGuideCurve(false);
    m_viewOpts->setEightBitResolution(false);
    m_viewOpts->setAcelDecelOverlay(false);
    m_viewOpts->setHandlePaths(false);
    m_viewOpts->setBezierHandles(false);
    m_viewOpts->setEOSResolution(false);
    m_viewOpts->setFullResBezier(false);
    m_viewOpts->setHDGrid(false);
    // Top 311 is only a starting place: ArrangeSidebar moves the options under the last panel
    // shown.
    placeAt(m_viewOpts, 550, 311, 150, 180, L | T);
    connect(m_viewOpts, &ccViewOptions::ShowBezier, this,
            [this](bool v) { viewOpts_ShowBezier(v); });
    connect(m_viewOpts, &ccViewOptions::ShowEOSCurve, this,
            [this](bool v) { viewOpts_ShowEOSCurve(v); });
    connect(m_viewOpts, &ccViewOptions::ShowHDGrid, this,
            [this](bool v) { viewOpts_ShowHDGrid(v); });
    connect(m_viewOpts, &ccViewOptions::ShowHandlePaths, this,
            [this](bool v) { viewOpts_ShowHandlePaths(v); });
    connect(m_viewOpts, &ccViewOptions::ShowHandles, this,
            [this](bool v) { viewOpts_ShowHandles(v); });
    connect(m_viewOpts, &ccViewOptions::ShowAcelDecel, this,
            [this](bool v) { viewOpts_ShowAcelDecel(v); });
    connect(m_viewOpts, &ccViewOptions::Show8BitCurve, this,
            [this](bool v) { viewOpts_Show8BitCurve(v); });
    connect(m_viewOpts, &ccViewOptions::ShowGuideCurve, this,
            [this](bool v) { viewOpts_ShowGuideCurve(v); });

    m_cPelkoLogo = new LogoCanvas(m_Rectangle1);
    m_cPelkoLogo->setObjectName(QStringLiteral("cPelkoLogo"));
    m_cPelkoLogo->setBackdrop(PelkoLogo());
    placeAt(m_cPelkoLogo, 560, 500, 130, 35, L | B);

    auto *automationTrack = new EmbeddedControl<ccAutomationTrack>(m_Rectangle1);
    automationTrack->_SetWindow(this);
    m_AutomationTrack = automationTrack;
    m_AutomationTrack->setObjectName(QStringLiteral("AutomationTrack"));
    m_AutomationTrack->disableCalculation = false;
    m_AutomationTrack->id = -1;
    // Hidden and disabled until ArrangeSidebar shows it for a curve with 0 control points.
    m_AutomationTrack->setVisible(false);
    m_AutomationTrack->setEnabled(false);
    placeAt(m_AutomationTrack, 550, 31, 150, 250, L | T);
    connect(m_AutomationTrack, &ccAutomationTrack::PointArrayUpdated, this,
            [this](const QList<Point> &points, double a, double t, double d) {
                AutomationTrack_PointArrayUpdated(points, a, t, d);
            });
    connect(m_AutomationTrack, &ccAutomationTrack::VelocityValuesUpdated, this,
            [this](double a, double v, double d, double s) {
                AutomationTrack_VelocityValuesUpdated(a, v, d, s);
            });

    // Editor-mode selector.
    m_mEditorMode = new QComboBox(m_content);
    m_mEditorMode->setObjectName(QStringLiteral("mEditorMode"));
    m_mEditorMode->setFont(textFont(12));
    for (const char *item : kModeItems)
        m_mEditorMode->addItem(QLatin1String(item));
    // Set before the signal is connected, so no handler runs yet. Event_Open's later switch to
    // index 0 is then a real change and runs mEditorMode_Change.
    m_mEditorMode->setCurrentIndex(2);
    placeAt(m_mEditorMode, 83, 35, 462, 20, L | T | R);
    connect(m_mEditorMode, &QComboBox::currentIndexChanged, this, [this] { mEditorMode_Change(); });

    m_lblMode = newLabel(m_content, "lblMode", QStringLiteral("Editor Mode:"), textFont(12),
                         0x000000, Qt::AlignLeft);
    placeAt(m_lblMode, 9, 35, 73, 20, L | T);

    // Keyboard order: the window's children by their tab index (editor, mode, sidebar, status
    // strip, title strip), each one's own children in theirs.
    QList<QWidget *> chain = {m_editor, m_mEditorMode};
    for (ccControlPoint *p : {m_ControlPointA, m_ControlPointB, m_ControlPointC, m_ControlPointD})
        chain << p->tfX() << p->tfY();
    chain << m_AutomationTrack->tfAcel() << m_AutomationTrack->tfVelocity()
          << m_AutomationTrack->tfDecel() << m_AutomationTrack->tfDistance()
          << m_AutomationTrack->tfTime();
    chain << m_viewOpts->cbHDGrid() << m_viewOpts->cbFullResBezier()
          << m_viewOpts->cbEosResolution() << m_viewOpts->cbBezierHandles()
          << m_viewOpts->cbHandlePaths() << m_viewOpts->cbAcelDecelOverlay()
          << m_viewOpts->cb8BitResolution() << m_viewOpts->cbGuideCurve();
    chain << m_btnConsoleConnect << m_btnConsoleSave << m_consoleUser << m_btnConsoleDisconnect;
    chain << m_tfCurveName << m_tfCurveNumber;
    // Each entry is paired with the next, which chains the whole list in this order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // Installed last: from here on, every resize of the pane is handed to the edge locks.
    m_content->installEventFilter(this);
}

void winCurveEditor::Event_Open()
{
    AppCore *app = App();
    if (app && app->ConsoleIsConnected()) {
        ShowConsoleState(app->eosShowName, app->eosUser);
        m_consoleIP->setText(app->ConsoleRemoteAddress());
        m_consoleState->setCurrentIndex(1);
    }
    // Registered in the app's window list.
    if (app)
        app->windows.append(this);

    // Raised while the panels and view options are filled: their change signals then neither
    // redraw the canvas nor count as edits, and controlPointChanged only refreshes the modified
    // mark.
    SkipInvalidate = true;
    const cCurve &c = *m_editor->curve;
    ccControlPoint *const panels[4] = {m_ControlPointA, m_ControlPointB, m_ControlPointC,
                                       m_ControlPointD};
    for (int i = 0; i < 4; ++i) {
        panels[i]->id = i;
        // Each panel shows the curve's own point in the slot that matches its id.
        panels[i]->setP(c.controlPoint[size_t(i)].get());
    }
    const quint32 colours[4] = {0x660000, 0x005D18, 0x000077, 0x860086};
    for (int i = 0; i < 4; ++i)
        panels[i]->setTextColor(colours[i]);
    for (int i = 0; i < 4; ++i)
        panels[i]->setTitle(QStringLiteral("Control Point %1").arg(QLatin1Char(char('A' + i))));
    m_viewOpts->setHDGrid(true);
    m_viewOpts->setEOSResolution(true);
    m_viewOpts->setFullResBezier(true);
    m_viewOpts->setEightBitResolution(false);
    m_viewOpts->setBezierHandles(true);
    m_viewOpts->setHandlePaths(true);
    m_viewOpts->setAcelDecelOverlay(true);
    m_viewOpts->setGuideCurve(true);
    // Disabled here; UpdateUIFromCurve enables it only when the editor has a guide curve.
    m_viewOpts->cbGuideCurve()->setEnabled(false);
    UpdateUnits();
    SkipInvalidate = false;

    // A change from 2 to 0, so mEditorMode_Change runs. It gives the curve one control point,
    // recording an undo step only if its kind differs, then arranges the sidebar and sets which
    // options are enabled.
    m_mEditorMode->setCurrentIndex(0);
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->update();
    UpdateContentIndicator();
}

void winCurveEditor::ShowConsoleState(const QString &showName, qint64 user)
{
    // Nothing reported yet (a new link, or one that ended) looks the same every time: the strip's
    // own waiting text and an empty user field, which shows its cue.
    m_consoleShowName->setText(showName.isEmpty() ? QStringLiteral("Waiting for Console...")
                                                  : OneLineText(showName));
    // User 0 stands for "none reported" and leaves the field empty.
    m_consoleUser->setText(user == 0 ? QString() : QString::number(user));
    // Cursor at 0, so a long user number shows from its first digit.
    m_consoleUser->setCursorPosition(0);
}

// ---------------------------------------------------------------------------------------------
// Geometry

QRect winCurveEditor::windowGeometry(const QWidget *control) const
{
    // The rectangle is in the content pane's space, the same space placeAt takes. It is empty for
    // a null widget or one outside the pane.
    if (!control || (control != m_content && !m_content->isAncestorOf(control)))
        return {};
    const QPoint topLeft = control == m_content ? QPoint() : control->mapTo(m_content, QPoint());
    return QRect(topLeft, control->size());
}

void winCurveEditor::setWindowTop(QWidget *control, int top)
{
    QWidget *parent = control->parentWidget();
    const int offset = parent == m_content ? 0 : parent->mapTo(m_content, QPoint()).y();
    control->move(control->x(), top - offset);
}

bool winCurveEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Every event is passed on; a resize of the pane also lets the locks move the controls locked
    // to its edges.
    if (watched == m_content && event->type() == QEvent::Resize)
        m_locks->parentResized(m_content, m_content->size());
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Number and label fields

void winCurveEditor::tfCurveNumber_GotFocus()
{
    tfHasFocusNumber = true;
}

void winCurveEditor::tfCurveNumber_LostFocus()
{
    tfHasFocusNumber = false;
    // Commits only if the user typed since the last commit or curve load, so tabbing through the
    // field leaves the curve and the undo history alone.
    if (m_numberEdited)
        commitNumber();
}

void winCurveEditor::tfCurveName_GotFocus()
{
    tfHasFocusName = true;
}

void winCurveEditor::tfCurveName_LostFocus()
{
    tfHasFocusName = false;
    if (m_labelEdited)
        commitLabel();
}

void winCurveEditor::tfCurveName_TextChange() { }

void winCurveEditor::commitNumber()
{
    // Cleared first, so this edit is committed once whatever happens below.
    m_numberEdited = false;
    cCurve &c = *m_editor->curve;
    const QString text = m_tfCurveNumber->text().trimmed();
    // What is left of "-3" after a Backspace is no number: the curve keeps its own, shown again.
    if (IsIncompleteNumber(text)) {
        m_tfCurveNumber->setText(QString::number(c.id));
        m_tfCurveNumber->setCursorPosition(0);
        return;
    }
    const double typed = TextToNumber(text);
    // An undo step is recorded and the id replaced only when the typed value differs from the
    // curve's; the modified mark is refreshed either way.
    if (typed != double(c.id)) {
        m_editor->SaveUndoState(QStringLiteral("Change Curve ID Number"), true);
        c.id = saturatingInt64(typed);
    }
    UpdateContentIndicator();
}

void winCurveEditor::commitLabel()
{
    m_labelEdited = false;
    cCurve &c = *m_editor->curve;
    // A label is one line: a line break, tab or other control character typed or pasted into it
    // is a space, as a console shows it.
    const QString typed = TypedLabel(m_tfCurveName->text());
    if (typed != c.label) {
        m_editor->SaveUndoState(QStringLiteral("Change Label"), true);
        c.label = typed;
    }
    // The field is rewritten only when the stored label differs from its text, for example a typed
    // tab that became a space. An unchanged text keeps the cursor where it is.
    if (m_tfCurveName->text() != c.label)
        m_tfCurveName->setText(c.label);
    UpdateContentIndicator();
}

// closeEvent calls this before asking to save, so a title edit still in focus counts in the
// modified mark and in the save.
void winCurveEditor::CommitPendingEdits()
{
    if (m_numberEdited)
        commitNumber();
    if (m_labelEdited)
        commitLabel();
    // The point and automation fields reach the curve with every change, except a number only
    // begun ("-"): the field shows the curve's value again, the one the command works with.
    for (ccControlPoint *p : {m_ControlPointA, m_ControlPointB, m_ControlPointC, m_ControlPointD})
        p->DropIncompleteText();
    m_AutomationTrack->DropIncompleteText();
}

bool winCurveEditor::Rectangle1_MouseDown(int, int)
{
    m_Rectangle1->setFocus(Qt::MouseFocusReason);
    // Always returns false after taking the focus. Moving the focus ends any title edit, and its
    // lost-focus handler commits it.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Control points

void winCurveEditor::editor_EOSOutputChanged()
{
    // The drag's undo step was recorded at the press; Undo must be live for its shortcut now.
    refreshMenus();
}

void winCurveEditor::editor_PointChanged(const Point &p)
{
    // Mirrors a point the canvas moved into the panel of the same id. SkipInvalidate stops the
    // panel's resulting change signal from recording a second undo step or replacing the curve's
    // point. Ids outside 0 to 3 are ignored.
    SkipInvalidate = true;
    ccControlPoint *const panels[4] = {m_ControlPointA, m_ControlPointB, m_ControlPointC,
                                       m_ControlPointD};
    if (p.id >= 0 && p.id <= 3) {
        ccControlPoint *panel = panels[p.id];
        panel->setX(p.X);
        panel->setY(p.Y);
    }
    SkipInvalidate = false;
}

void winCurveEditor::editor_UpdateUI()
{
    UpdateUIFromCurve();
}

void winCurveEditor::ControlPointA_PointChanged(ccControlPoint *sender, const Point &p)
{
    // The letter only names the point in the undo step's label.
    controlPointChanged(QLatin1Char('A'), sender, p);
}

void winCurveEditor::ControlPointB_PointChanged(ccControlPoint *sender, const Point &p)
{
    controlPointChanged(QLatin1Char('B'), sender, p);
}

void winCurveEditor::ControlPointC_PointChanged(ccControlPoint *sender, const Point &p)
{
    controlPointChanged(QLatin1Char('C'), sender, p);
}

void winCurveEditor::ControlPointD_PointChanged(ccControlPoint *sender, const Point &p)
{
    controlPointChanged(QLatin1Char('D'), sender, p);
}

void winCurveEditor::showPanelPoint(ccControlPoint *panel, const Point *p)
{
    // DoNotDelegate is raised for just this one setP call and lowered again afterwards.
    panel->DoNotDelegate = true;
    panel->setP(p);
    panel->DoNotDelegate = false;
}

void winCurveEditor::controlPointChanged(QChar letter, ccControlPoint *sender, const Point &p)
{
    // While the window itself fills the panels, a change is no edit: only the modified mark is
    // refreshed.
    if (SkipInvalidate) {
        UpdateContentIndicator();
        return;
    }
    // The panel's id picks the curve slot. A null sender, or the -1 a panel has before Event_Open,
    // is ignored.
    const qint64 index = sender ? sender->id : -1;
    if (index < 0 || index > 3)
        return;
    cCurve &c = *m_editor->curve;
    std::shared_ptr<Point> &slot = c.controlPoint[size_t(index)];

    // A coordinate that is not a finite number could never be saved: the curve keeps its point
    // and the panel shows it again.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || textIsNotFinite(sender->tfX()->text())
        || textIsNotFinite(sender->tfY()->text())) {
        showPanelPoint(sender, slot.get());
        return;
    }

    const bool xChanged = p.X != slot->X;
    const bool yChanged = p.Y != slot->Y;
    // For panel B, a change of X alone gives "Change Point B.x", and a change of Y alone gives
    // "Change Point B.y". When both or neither changed, the label is just "Change Point B".
    QString description = QStringLiteral("Change Point ") + letter;
    if (xChanged && !yChanged)
        description += QStringLiteral(".x");
    else if (!xChanged && yChanged)
        description += QStringLiteral(".y");
    m_editor->SaveUndoState(description, true);
    // A new Point replaces the slot instead of changing the old one in place, so anything still
    // holding the old shared pointer keeps the old coordinates. The new point takes the slot's
    // index as its id.
    slot = std::make_shared<Point>(p.X, p.Y, index);
    m_editor->update();
    UpdateContentIndicator();
}

// ---------------------------------------------------------------------------------------------
// View options and the automation panel

void winCurveEditor::viewOpts_ShowBezier(bool value)
{
    // Each view-option handler stores its flag at once but redraws only while SkipInvalidate is
    // down. Event_Open's batch of settings ends with one update of its own.
    m_editor->DrawBezier = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowEOSCurve(bool value)
{
    m_editor->DrawEOSCurve = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowHDGrid(bool value)
{
    m_editor->DrawHDGrid = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowHandlePaths(bool value)
{
    m_editor->DrawHandlePaths = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowHandles(bool value)
{
    m_editor->DrawHandles = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowAcelDecel(bool value)
{
    m_editor->DrawAcelDecel = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_Show8BitCurve(bool value)
{
    m_editor->Draw8BCurve = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::viewOpts_ShowGuideCurve(bool value)
{
    m_editor->DrawGuideCurve = value;
    if (!SkipInvalidate)
        m_editor->update();
}

void winCurveEditor::AutomationTrack_PointArrayUpdated(const QList<Point> &points, double acelEnd,
                                                       double travelEnd, double decelEnd)
{
    // Points are values: the curve holds its own list, whatever the panel does with its own.
    cCurve &c = *m_editor->curve;
    c.pointArray = QList<Point>(points.cbegin(), points.cend());
    // The three phase end times, stored as the track gives them.
    c.timeAcel = acelEnd;
    c.timeTravel = travelEnd;
    c.timeDecel = decelEnd;
    m_editor->update();
}

void winCurveEditor::AutomationTrack_VelocityValuesUpdated(double acel, double velocity,
                                                           double decel, double distance)
{
    cCurve &c = *m_editor->curve;
    c.autoAcel = acel;
    c.autoVelocity = velocity;
    c.autoDecel = decel;
    c.autoDistance = distance;
    UpdateContentIndicator();
}

// ---------------------------------------------------------------------------------------------
// Curve kind and sidebar

void winCurveEditor::mEditorMode_Change()
{
    const int i = m_mEditorMode->currentIndex();
    cCurve &c = *m_editor->curve;
    if (i >= 0 && i <= 4) {
        // Index 0 to 3 gives 1 to 4 control points, and index 4 gives 0, the automation mode. For
        // example, "3 Control Points (Quartic)" at index 2 stores 3.
        const qint64 kind = i < 4 ? i + 1 : 0;
        // An undo step is recorded only for a real change of kind. UpdateUIFromCurve selects the
        // curve's own kind, so it records none.
        if (c.ControlPoints != kind)
            m_editor->SaveUndoState(QLatin1String(kKindUndoLabels[i]), true);
        c.ControlPoints = kind;
    }
    ArrangeSidebar();
    m_editor->update();
    // Handles exist only in the Bézier modes; handle paths also need handles to be checked, and
    // the acceleration overlay appears only in the automation mode.
    m_viewOpts->cbBezierHandles()->setEnabled(i < 4);
    m_viewOpts->cbHandlePaths()->setEnabled(i <= 3 && m_viewOpts->cbBezierHandles()->isChecked());
    m_viewOpts->cbAcelDecelOverlay()->setEnabled(i == 4);
    UpdateContentIndicator();
}

void winCurveEditor::mEditorMode_Open() { }

void winCurveEditor::ArrangeSidebar()
{
    // Stacks the shown panels from the top of m_contentRect (30), each below the last, with the
    // view options under them. With three points, A sits at 30, B at 100, C at 170 and the options
    // at 240. In automation mode the 250-high track puts the options at 280.
    int y = windowGeometry(m_contentRect).top();
    const qint64 k = m_editor->curve->ControlPoints;
    const auto place = [this, &y](QWidget *panel, bool shown) {
        if (shown) {
            panel->setVisible(true);
            panel->setEnabled(true);
            setWindowTop(panel, y);
            y += panel->height();
        } else {
            // Hidden panels are also disabled, so keyboard focus skips them.
            panel->setVisible(false);
            panel->setEnabled(false);
        }
    };
    place(m_AutomationTrack, k == 0);
    place(m_ControlPointA, k >= 1);
    place(m_ControlPointB, k >= 2);
    place(m_ControlPointC, k >= 3);
    place(m_ControlPointD, k >= 4);
    setWindowTop(m_viewOpts, y);
}

// ---------------------------------------------------------------------------------------------
// Curve into the controls

void winCurveEditor::UpdateUIFromCurve()
{
    // A copy of the shared pointer, which keeps the curve alive through the calls below.
    const std::shared_ptr<cCurve> curve = m_editor->curve;
    const qint64 n = curve->ControlPoints;
    if (n == 0) {
        // When the index differs, setting it runs mEditorMode_Change, which arranges the sidebar.
        // The kind it stores equals the curve's, so no undo step is recorded.
        m_mEditorMode->setCurrentIndex(4);
        m_AutomationTrack->UpdateFromCurve(curve.get());
    } else if (n >= 1 && n <= 4) {
        m_mEditorMode->setCurrentIndex(int(n - 1));
        ccControlPoint *const panels[4] = {m_ControlPointA, m_ControlPointB, m_ControlPointC,
                                           m_ControlPointD};
        // All four panels are refreshed, including the hidden ones, so a later change of kind
        // shows the curve's current points.
        for (int i = 0; i < 4; ++i)
            showPanelPoint(panels[i], curve->controlPoint[size_t(i)].get());
    }
    // Both shown from their start: a long label or number scrolled to its end reads as another.
    m_tfCurveName->setText(curve->label);
    m_tfCurveName->setCursorPosition(0);
    // Cleared so that texts the program just set are never committed as typing.
    m_labelEdited = false;
    m_tfCurveNumber->setText(QString::number(curve->id));
    m_tfCurveNumber->setCursorPosition(0);
    m_numberEdited = false;
    // Without a guide curve, the option is disabled and checked.
    m_viewOpts->cbGuideCurve()->setEnabled(m_editor->guideCurve != nullptr);
    if (!m_viewOpts->cbGuideCurve()->isEnabled())
        m_viewOpts->setGuideCurve(true);
    UpdateContentIndicator();
    UpdateUnits();
    m_editor->update();
}

void winCurveEditor::UpdateUnits()
{
    const cCurve &c = *m_editor->curve;
    ccAutomationTrack *t = m_AutomationTrack;
    t->unitsDistance()->setText(c.unitsDistance);
    t->unitsTime()->setText(c.unitsTime);
    QString distance;
    // For units "FT" and "S", acceleration and deceleration read "fPsPs" and velocity "fPs".
    // Distance units other than IN and FT are just lowercased.
    if (c.unitsDistance.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0)
        distance = QStringLiteral("i");
    else if (c.unitsDistance.compare(QLatin1String("FT"), Qt::CaseInsensitive) == 0)
        distance = QStringLiteral("f");
    else
        distance = c.unitsDistance.toLower();
    const QString time = c.unitsTime.toLower();
    const QString acel = distance + QLatin1Char('P') + time + QLatin1Char('P') + time;
    t->unitsAcel()->setText(acel);
    t->unitsVelocity()->setText(distance + QLatin1Char('P') + time);
    t->unitsDecel()->setText(acel);
    // The units are part of what a save writes (of an automation curve): a change of them shows
    // in the modified mark at once.
    UpdateContentIndicator();
}

// ---------------------------------------------------------------------------------------------
// Modified state

void winCurveEditor::UpdateContentIndicator()
{
    // A document without a file always counts as changed.
    if (File.isEmpty()) {
        setContentsChanged(true);
    } else {
        setTitle(QFileInfo(File).fileName());
        const std::optional<QString> text = Json::text(m_editor->curve->AsJSON());
        // Marked as changed when the curve's JSON cannot be produced or differs from LastSaveData.
        // The comparison is by text, so undoing back to the saved state clears the mark again.
        setContentsChanged(!text || *text != LastSaveData);
    }
    // Every creator shows the curve once it has given the window its file.
    if (File != m_watchedFile) {
        m_watchedFile = File;
        watchShownFiles();
    }
    refreshMenus();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool winCurveEditor::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    if (!ContentsChanged())
        return false;
    Dialogs::Alert alert;
    alert.icon = Dialogs::Icon::Caution;
    alert.message = QStringLiteral("Do you want to save changes to this document before closing?");
    alert.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
    alert.actionCaption = QStringLiteral("Save");
    alert.cancelVisible = true;
    alert.alternateCaption = QStringLiteral("Don't Save");
    switch (Dialogs::alert(this, alert)) {
    case Dialogs::Answer::Action: {
        // An untitled document goes through Save As, starting in the documents folder.
        const bool saved = File.isEmpty() ? SaveCurveAs(Dialogs::documentsFolder()) : SaveCurve();
        // A save that failed or was cancelled keeps the window, and the changes, open.
        return !saved;
    }
    case Dialogs::Answer::Alternate:
        return false;
    case Dialogs::Answer::Cancel:
        break;
    }
    // Cancel keeps the window open, as does any answer not handled above.
    return true;
}

void winCurveEditor::Event_Close()
{
    // Set first: from now on closeEvent accepts any close without asking again.
    Closing = true;
    if (AppCore *app = App())
        app->RemoveClosingWindows();
    watchShownFiles();
}

void winCurveEditor::closeEvent(QCloseEvent *event)
{
    if (Closing) {
        event->accept();
        return;
    }
    // The question is already open (a close asked again meanwhile): its answer decides.
    if (m_askingToClose) {
        event->ignore();
        return;
    }
    // Pending title edits are committed before the question, so the modified mark it depends on is
    // up to date.
    CommitPendingEdits();
    bool keepOpen = true;
    {
        m_askingToClose = true;
        // The flag is cleared however Event_CancelClose returns, including through an exception.
        const auto asked = qScopeGuard([this] { m_askingToClose = false; });
        keepOpen = Event_CancelClose(false);
    }
    if (keepOpen) {
        event->ignore();
        return;
    }
    Event_Close();
    // Its sheets (the export to the console, the connect sheet) go with it, as their Cancel
    // does: a sheet left open would still send the curve of a document that is gone.
    for (QDialog *sheet : findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible())
            sheet->reject();
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Title, menus, logo

QString winCurveEditor::Title() const
{
    // Reverses setTitle: it drops the trailing placeholder and undoes the doubling. For example,
    // the window title "a[*][*]b[*]" gives "a[*]b".
    QString t = windowTitle();
    if (t.endsWith(QLatin1String("[*]")))
        t.chop(3);
    t.replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
    return t;
}

void winCurveEditor::setTitle(const QString &title)
{
    // "[*]" marks where Qt shows the modified mark; Qt reads a doubled one as a literal "[*]".
    QString t = title;
    t.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(t + QLatin1String("[*]"));
}

void winCurveEditor::refreshMenus()
{
    // Shortcuts act only on enabled items: the menus follow every change of the history.
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar())
            bar->refresh();
    }
}

QImage winCurveEditor::PelkoLogo()
{
    // Kept in a function-local static and loaded on the first call. A failed load leaves the image
    // null, so each later call tries again.
    static QImage picture;
    if (picture.isNull()) {
        initDocumentResources();
        picture = QImage(QStringLiteral(":/document/PelkoLogo.png"));
    }
    return picture;
}
