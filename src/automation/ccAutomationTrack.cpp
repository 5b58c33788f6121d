/*
 * Implements the automation panel: it builds its labels and number fields, recalculates the motion
 * profile when an input changes, and paints the velocity graph. Each input field's textChanged
 * handler calls RecalculatePointArray unless disableCalculation is set or one of the four inputs
 * holds a number only begun. RecalculatePointArray reads the fields, passes the panel itself as
 * the MotionProfile to CalculateMotionProfile, writes tfTime, schedules a repaint and emits both
 * signals. UpdateFromCurve and DropIncompleteText write the fields with disableCalculation raised
 * so that their text changes start nothing. The canvas hands its paint events back to the panel,
 * which draws the profile's stored results into an offscreen image.
 */
#include "automation/ccAutomationTrack.h"

#include "automation/VelocityGraph.h"
#include "model/Numbers.h"
#include "model/cCurve.h"
#include "ui/EditFocus.h"
#include "ui/Graphics.h"
#include "ui/NumberField.h"
#include "ui/PanelStyle.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

namespace {

// Colours for the titles, field names, unit labels and the field text and background, as passed to
// ToQColor.
constexpr quint32 kTitleColour = 0x525252;
constexpr quint32 kNameColour = 0x272727;
constexpr quint32 kUnitColour = 0x535353;
constexpr quint32 kFieldText = 0x272727;
constexpr quint32 kFieldBase = 0xFFFFFF;

} // namespace

ccAutomationTrack::ccAutomationTrack(QWidget *parent) : QWidget(parent)
{
    // LamePoints is filled before any control exists, so even the first failed calculation can
    // emit it.
    LamePoints.append(Point(0.0, 0.0, -1));
    LamePoints.append(Point(1.0, 1.0, -1));
    // Layout runs first so the panel has its size and face before the children are placed in it;
    // the panel itself never takes the focus.
    Layout();
    CreateControls();
}

ccAutomationTrack::~ccAutomationTrack() = default;

void ccAutomationTrack::Layout()
{
    resize(150, 250);
    ApplyPanelFace(this);
    setFocusPolicy(Qt::NoFocus);
}

QLabel *ccAutomationTrack::makeLabel(const QString &name, int left, int top, int width,
                                     const QString &text, int pixelSize, bool bold, quint32 rgb)
{
    // The label is parented to the panel, so Qt deletes it with the panel and the defaulted
    // destructor is enough; every label is 20 pixels high.
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(left, top, width, 20);
    label->setFont(PanelFont(pixelSize, bold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ToQColor(rgb));
    label->setPalette(pal);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text, not selectable: the caption is never read as markup and cannot take the focus or
    // a selection.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
    return label;
}

QLineEdit *ccAutomationTrack::makeField(const QString &name, int left, int top, int width,
                                        const QString &text)
{
    // No sign: none of the four values may be negative, and the time is the calculation's.
    auto *field = new NumberField(text, NumberSign::None, this);
    field->setObjectName(name);
    field->setGeometry(left, top, width, 20);
    field->setFont(PanelFont(11, false));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, ToQColor(kFieldText));
    pal.setColor(QPalette::Base, ToQColor(kFieldBase));
    field->setPalette(pal);
    field->setFrame(true);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // When the edit of any field ends, all four inputs are checked, not just this one: a number
    // only begun in any of them returns to its last number.
    connect(new EditFocus(field), &EditFocus::ended, this, [this] { DropIncompleteText(); });
    return field;
}

void ccAutomationTrack::CreateControls()
{
    // Each field gets its first text before its change handler is connected, so building the
    // panel calculates nothing.
    m_lTitle = makeLabel(QStringLiteral("lTitle"), 5, 0, 142,
                         QStringLiteral("AUTOMATION ACEL / DECEL"), 10, true, kTitleColour);
    m_lVel = makeLabel(QStringLiteral("lVel"), 12, 45, 50, QStringLiteral("Velocity:"), 11, true,
                       kNameColour);

    m_tfAcel = makeField(QStringLiteral("tfAcel"), 65, 20, 40, QStringLiteral("6"));
    connect(m_tfAcel, &QLineEdit::textChanged, this, &ccAutomationTrack::tfAcel_TextChange);

    m_tfVelocity = makeField(QStringLiteral("tfVelocity"), 65, 44, 40, QStringLiteral("24"));
    connect(m_tfVelocity, &QLineEdit::textChanged, this, &ccAutomationTrack::tfVelocity_TextChange);

    m_lAcel = makeLabel(QStringLiteral("lAcel"), 12, 21, 50, QStringLiteral("Acel:"), 11, true,
                        kNameColour);
    m_lDecel = makeLabel(QStringLiteral("lDecel"), 12, 69, 50, QStringLiteral("Decel:"), 11, true,
                         kNameColour);

    m_tfDecel = makeField(QStringLiteral("tfDecel"), 65, 68, 40, QStringLiteral("6"));
    connect(m_tfDecel, &QLineEdit::textChanged, this, &ccAutomationTrack::tfDecel_TextChange);

    m_lDist = makeLabel(QStringLiteral("lDist"), 12, 100, 50, QStringLiteral("Distance:"), 11, true,
                        kNameColour);
    m_lTime = makeLabel(QStringLiteral("lTime"), 12, 124, 50, QStringLiteral("Time:"), 11, true,
                        kNameColour);

    m_tfTime = makeField(QStringLiteral("tfTime"), 65, 123, 60, QStringLiteral("23"));
    // Read-only because only RecalculatePointArray writes the time; its change handler is empty.
    m_tfTime->setReadOnly(true);
    connect(m_tfTime, &QLineEdit::textChanged, this, &ccAutomationTrack::tfTime_TextChange);

    m_unitsAcel = makeLabel(QStringLiteral("unitsAcel"), 106, 21, 40, QStringLiteral("uPtPt"), 11,
                            false, kUnitColour);
    m_unitsVelocity = makeLabel(QStringLiteral("unitsVelocity"), 106, 45, 40, QStringLiteral("uPt"),
                                11, false, kUnitColour);
    m_unitsDecel = makeLabel(QStringLiteral("unitsDecel"), 106, 69, 40, QStringLiteral("uPtPt"), 11,
                             false, kUnitColour);
    m_unitsDistance = makeLabel(QStringLiteral("unitsDistance"), 126, 98, 20, QStringLiteral("u"),
                                11, false, kUnitColour);
    m_unitsTime = makeLabel(QStringLiteral("unitsTime"), 126, 124, 20, QStringLiteral("t"), 11,
                            false, kUnitColour);

    m_tfDistance = makeField(QStringLiteral("tfDistance"), 65, 99, 60, QStringLiteral("480"));
    connect(m_tfDistance, &QLineEdit::textChanged, this, &ccAutomationTrack::tfDistance_TextChange);

    m_lTitle1 = makeLabel(QStringLiteral("lTitle1"), 5, 152, 142, QStringLiteral("VELOCITY GRAPH"),
                          10, true, kTitleColour);

    // The canvas sits below the second title and takes its paint events to velocityGraph_Paint.
    m_velocityGraph = new VelocityGraphCanvas(this);
    m_velocityGraph->setObjectName(QStringLiteral("velocityGraph"));
    m_velocityGraph->setGeometry(5, 174, 140, 70);

    // Only the fields take the focus; Tab walks them top to bottom, the read-only time last.
    setTabOrder(m_tfAcel, m_tfVelocity);
    setTabOrder(m_tfVelocity, m_tfDecel);
    setTabOrder(m_tfDecel, m_tfDistance);
    setTabOrder(m_tfDistance, m_tfTime);
}

void ccAutomationTrack::Event_Open()
{
    // Calculation is allowed again whatever an earlier caller left in disableCalculation, and the
    // first result is computed here, not in the constructor.
    disableCalculation = false;
    RecalculatePointArray();
}

bool ccAutomationTrack::inputsAreNumbers() const
{
    for (const QLineEdit *f : {m_tfAcel, m_tfVelocity, m_tfDecel, m_tfDistance}) {
        // One field holding "-" or "." blocks the calculation for all four fields, so no
        // half-typed value is ever read as a number.
        if (IsIncompleteNumber(f->text()))
            return false;
    }
    return true;
}

void ccAutomationTrack::DropIncompleteText()
{
    QLineEdit *const fields[4] = {m_tfAcel, m_tfVelocity, m_tfDecel, m_tfDistance};
    // The earlier value is kept: RestoreLastNumber changes field text, which fires the change
    // handlers, and a caller that had already suppressed calculation must still have it suppressed
    // afterwards.
    const bool quiet = disableCalculation;
    disableCalculation = true;
    for (QLineEdit *f : fields)
        RestoreLastNumber(f);
    disableCalculation = quiet;
}

void ccAutomationTrack::tfAcel_TextChange()
{
    // All three input handlers share this test; only tfTime's handler differs.
    if (!disableCalculation && inputsAreNumbers())
        RecalculatePointArray();
}

void ccAutomationTrack::tfVelocity_TextChange()
{
    if (!disableCalculation && inputsAreNumbers())
        RecalculatePointArray();
}

void ccAutomationTrack::tfDecel_TextChange()
{
    if (!disableCalculation && inputsAreNumbers())
        RecalculatePointArray();
}

void ccAutomationTrack::tfTime_TextChange()
{
    // The result field: writing the total time must not start another calculation.
}

void ccAutomationTrack::tfDistance_TextChange()
{
    if (!disableCalculation && inputsAreNumbers())
        RecalculatePointArray();
}

void ccAutomationTrack::RecalculatePointArray()
{
    const double acel = TextToNumber(tfAcel()->text());
    const double velocity = TextToNumber(tfVelocity()->text());
    const double decel = TextToNumber(tfDecel()->text());
    const double distance = TextToNumber(tfDistance()->text());

    // Cleared first so that after a failed calculation the time field stays empty instead of
    // showing the previous result; writing it triggers only the empty tfTime handler.
    tfTime()->setText(QString());

    // The calculation writes its results into the panel's MotionProfile base; the paint code later
    // reads them from there.
    const std::optional<ProfileReport> report =
        CalculateMotionProfile(*this, acel, velocity, decel, distance);
    if (report) {
        tfTime()->setText(NumberToText(report->totalTime));
        // The time is shown from its first digit, like the loaded inputs.
        tfTime()->setCursorPosition(0);
    }

    // update() only schedules the repaint; the graph is drawn from the results stored in the panel
    // when the paint event comes.
    velocityGraph()->update();

    if (report) {
        emit PointArrayUpdated(report->points, report->acelEnd, report->travelEnd,
                               report->decelEnd);
    } else {
        // A list of the receiver's own: whatever it does with it leaves LamePoints alone.
        QList<Point> line(LamePoints.cbegin(), LamePoints.cend());
        // Zero phase ends together with the straight line mark the failure for the receiver.
        emit PointArrayUpdated(line, 0, 0, 0);
    }
    // The values as read, also after a failure: the owner stores them into its curve, and a curve
    // saved, copied or recorded for undo while one field is wrong must keep the user's other
    // values. The straight line and the zero phase ends already mark the profile as failed, and
    // loading the values again shows the same error.
    emit VelocityValuesUpdated(acel, velocity, decel, distance);
}

void ccAutomationTrack::UpdateFromCurve(const cCurve *curve)
{
    if (!curve)
        return;

    // All four values are taken before anything can calculate: the calculation's events make the
    // owner write into this very curve.
    const double values[4] = {curve->autoAcel, curve->autoVelocity, curve->autoDecel,
                              curve->autoDistance};
    QLineEdit *const fields[4] = {tfAcel(), tfVelocity(), tfDecel(), tfDistance()};

    disableCalculation = true;
    for (int i = 0; i < 4; ++i) {
        fields[i]->setText(QString());
        fields[i]->setText(NumberToText(values[i]));
        // Shown from its first digit: a long number scrolled to its end would read as another.
        fields[i]->setCursorPosition(0);
    }
    // Set to false, not to its earlier value, and then exactly one calculation runs for the whole
    // curve instead of one per field.
    disableCalculation = false;
    RecalculatePointArray();
}

void ccAutomationTrack::velocityGraph_Paint(VelocityGraphCanvas *canvas, QPainter &painter)
{
    const double s = canvas->BackingScale();
    const int w = canvas->width();
    const int h = canvas->height();
    // Backing pixels are the logical size times the scale: a 140 x 70 canvas at scale 2 gives a
    // 280 x 140 picture. SaturatingTrunc keeps a huge product from overflowing int.
    const int pw = SaturatingTrunc(w * s);
    const int ph = SaturatingTrunc(h * s);
    // A zero or negative size, such as a hidden or collapsed canvas, paints nothing.
    if (pw <= 0 || ph <= 0)
        return;

    QImage picture(pw, ph, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    bool keep = false;
    {
        PainterGraphics g(&picture);
        keep = DrawVelocityGraph(g, *this, s);
        // Drawing into the picture is ended inside this scope, before the picture is copied onto
        // the canvas.
        g.End();
    }
    if (keep)
        painter.drawImage(QRectF(0, 0, w, h), picture, QRectF(0, 0, pw, ph));
}

VelocityGraphCanvas::VelocityGraphCanvas(ccAutomationTrack *panel) : QWidget(panel), m_panel(panel)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

double VelocityGraphCanvas::BackingScale() const
{
    // A test scale of 0 or below, the default, means the screen's device pixel ratio is used.
    return m_testScale > 0 ? m_testScale : devicePixelRatioF();
}

void VelocityGraphCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The paint code runs in the panel through friend access, so it can read the panel's own
    // profile results.
    m_panel->velocityGraph_Paint(this, painter);
}
