/*
 * Builds a fixed 150 by 180 panel of a grey title and eight check boxes, and turns each box into a
 * readable and writable flag with a signal of its own. Each box's toggled signal runs a private
 * action that emits the matching Show signal with the box's current state. A setter that changes a
 * box therefore reports just like a click, while setting the value a box already has emits
 * nothing. The Bezier Handles action also enables or disables Handle Paths. The constructor lays
 * out the panel before creating the controls, and the connections are made last so the initial
 * values raise no signals.
 */
#include "editor/ccViewOptions.h"

#include "ui/PanelStyle.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPalette>

ccViewOptions::ccViewOptions(QWidget *parent) : QWidget(parent)
{
    Layout();
    CreateControls();
}

void ccViewOptions::Layout()
{
    setObjectName(QStringLiteral("ccViewOptions"));
    setGeometry(0, 0, 150, 180);
    setFixedSize(150, 180);
    ApplyPanelFace(this);
    setFocusPolicy(Qt::NoFocus);
}

// Every box is a child of the panel, 20 pixels high and in the regular panel font; the caller
// chooses only its left edge, top and width.
QCheckBox *ccViewOptions::makeCheckBox(const QString &name, int left, int top, int width,
                                       const QString &caption, bool checked)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setGeometry(left, top, width, 20);
    box->setFont(PanelFont(11, false));
    box->setChecked(checked);
    return box;
}

void ccViewOptions::CreateControls()
{
    // Creation order is the tab order, which is not the top-to-bottom order: "8 Bit Curve" is
    // created after "Acel/Decel Overlay" although it sits under "EOS Curve".
    m_cbHDGrid = makeCheckBox(QStringLiteral("cbHDGrid"), 15, 17, 124,
                              QStringLiteral("High Density Grid"), true);
    m_cbFullResBezier = makeCheckBox(QStringLiteral("cbFullResBezier"), 15, 37, 133,
                                     QStringLiteral("Full Resolution Bezier"), false);
    m_cbEosResolution = makeCheckBox(QStringLiteral("cbEosResolution"), 15, 57, 123,
                                     QStringLiteral("EOS Curve (0-100)"), true);

    // The title is created between the boxes but takes no focus, so it has no place in the tab
    // order.
    m_lTitle = new QLabel(QStringLiteral("VIEW OPTIONS"), this);
    m_lTitle->setObjectName(QStringLiteral("lTitle"));
    m_lTitle->setGeometry(5, 0, 100, 20);
    m_lTitle->setFont(PanelFont(10, true));
    m_lTitle->setTextFormat(Qt::PlainText);
    QPalette titlePal = m_lTitle->palette();
    // The same grey as the control point panel's title, set through the WindowText role so other
    // palette roles stay as they were.
    titlePal.setColor(QPalette::WindowText, QColor(0x52, 0x52, 0x52));
    m_lTitle->setPalette(titlePal);

    m_cbBezierHandles = makeCheckBox(QStringLiteral("cbBezierHandles"), 15, 97, 130,
                                     QStringLiteral("Bezier Handles"), true);
    // Indented 20 pixels past the other boxes, under Bezier Handles, whose state decides whether
    // this box is enabled.
    m_cbHandlePaths = makeCheckBox(QStringLiteral("cbHandlePaths"), 35, 117, 110,
                                   QStringLiteral("Handle Paths"), true);
    m_cbAcelDecelOverlay = makeCheckBox(QStringLiteral("cbAcelDecelOverlay"), 15, 137, 130,
                                        QStringLiteral("Acel/Decel Overlay"), true);
    // Its top of 77 fills the row between EOS Curve at 57 and Bezier Handles at 97, each row being
    // 20 pixels apart.
    m_cb8BitResolution = makeCheckBox(QStringLiteral("cb8BitResolution"), 15, 77, 123,
                                      QStringLiteral("8 Bit Curve (0-255)"), true);
    m_cbGuideCurve = makeCheckBox(QStringLiteral("cbGuideCurve"), 15, 157, 130,
                                  QStringLiteral("Guide Curve"), true);

    // A box's action runs on every change of its value, by a click or by code, enabled or not;
    // the initial values above were set before these bindings, so they raise nothing.
    connect(m_cbHDGrid, &QCheckBox::toggled, this, [this] { cbHDGrid_Action(); });
    connect(m_cbFullResBezier, &QCheckBox::toggled, this, [this] { cbFullResBezier_Action(); });
    connect(m_cbEosResolution, &QCheckBox::toggled, this, [this] { cbEosResolution_Action(); });
    connect(m_cbBezierHandles, &QCheckBox::toggled, this, [this] { cbBezierHandles_Action(); });
    connect(m_cbHandlePaths, &QCheckBox::toggled, this, [this] { cbHandlePaths_Action(); });
    connect(m_cbAcelDecelOverlay, &QCheckBox::toggled, this,
            [this] { cbAcelDecelOverlay_Action(); });
    connect(m_cb8BitResolution, &QCheckBox::toggled, this, [this] { cb8BitResolution_Action(); });
    connect(m_cbGuideCurve, &QCheckBox::toggled, this, [this] { cbGuideCurve_Action(); });
}

bool ccViewOptions::HDGrid() const
{
    return m_cbHDGrid->isChecked();
}
// Emits ShowHDGrid only if the value really changes, since toggled fires on a change; the same
// holds for every setter below.
void ccViewOptions::setHDGrid(bool value)
{
    m_cbHDGrid->setChecked(value);
}
bool ccViewOptions::FullResBezier() const
{
    return m_cbFullResBezier->isChecked();
}
void ccViewOptions::setFullResBezier(bool value)
{
    m_cbFullResBezier->setChecked(value);
}
bool ccViewOptions::EOSResolution() const
{
    return m_cbEosResolution->isChecked();
}
void ccViewOptions::setEOSResolution(bool value)
{
    m_cbEosResolution->setChecked(value);
}
bool ccViewOptions::BezierHandles() const
{
    return m_cbBezierHandles->isChecked();
}
void ccViewOptions::setBezierHandles(bool value)
{
    m_cbBezierHandles->setChecked(value);
}
bool ccViewOptions::HandlePaths() const
{
    return m_cbHandlePaths->isChecked();
}
// Works while the box is disabled; the value of Handle Paths is kept apart from that of Bezier
// Handles.
void ccViewOptions::setHandlePaths(bool value)
{
    m_cbHandlePaths->setChecked(value);
}
bool ccViewOptions::AcelDecelOverlay() const
{
    return m_cbAcelDecelOverlay->isChecked();
}
void ccViewOptions::setAcelDecelOverlay(bool value)
{
    m_cbAcelDecelOverlay->setChecked(value);
}
bool ccViewOptions::EightBitResolution() const
{
    return m_cb8BitResolution->isChecked();
}
// The signal for this box is Show8BitCurve, while its getter and setter are named
// EightBitResolution.
void ccViewOptions::setEightBitResolution(bool value)
{
    m_cb8BitResolution->setChecked(value);
}
bool ccViewOptions::GuideCurve() const
{
    return m_cbGuideCurve->isChecked();
}
void ccViewOptions::setGuideCurve(bool value)
{
    m_cbGuideCurve->setChecked(value);
}

void ccViewOptions::cbHDGrid_Action()
{
    // Reads the box itself rather than the toggled argument; the two agree unless something
    // changed the box in between.
    emit ShowHDGrid(m_cbHDGrid->isChecked());
}
void ccViewOptions::cbFullResBezier_Action()
{
    emit ShowBezier(m_cbFullResBezier->isChecked());
}
void ccViewOptions::cbEosResolution_Action()
{
    emit ShowEOSCurve(m_cbEosResolution->isChecked());
}

void ccViewOptions::cbBezierHandles_Action()
{
    // Listeners run before the enabled state of Handle Paths is updated, so during ShowHandles
    // they still see it as it was.
    emit ShowHandles(m_cbBezierHandles->isChecked());
    // Read again: the window's handler may have changed the box. Only the enabled state of
    // "Handle Paths" follows; its value and its signal are left alone.
    m_cbHandlePaths->setEnabled(m_cbBezierHandles->isChecked());
}

void ccViewOptions::cbHandlePaths_Action()
{
    emit ShowHandlePaths(m_cbHandlePaths->isChecked());
}
void ccViewOptions::cbAcelDecelOverlay_Action()
{
    emit ShowAcelDecel(m_cbAcelDecelOverlay->isChecked());
}
void ccViewOptions::cb8BitResolution_Action()
{
    emit Show8BitCurve(m_cb8BitResolution->isChecked());
}
void ccViewOptions::cbGuideCurve_Action()
{
    emit ShowGuideCurve(m_cbGuideCurve->isChecked());
}
