/*
 * Builds a window holding a ctlCurveEditor, four ccControlPoint panels and a ccViewOptions panel,
 * and wires them both ways. Editor edits reach the panels through editorPointChanged; panel edits
 * come back through panelPointChanged, which saves an undo step, replaces the control point and
 * repaints. skipInvalidate_ is the shared guard: while it is set, view-option changes update the
 * editor's flags without repainting and panel changes are dropped. Values the window pushes into
 * the panels are therefore not recorded as edits.
 */
#include "editor/EditorScratchWindow.h"

#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "editor/ctlCurveEditor.h"

#include "menus/MainMenuBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Indexed by panel 0-3: the letter in titles and undo descriptions, and the panel's text colour.
const char kLetters[] = "ABCD";
const quint32 kPanelColours[] = {0x660000, 0x005D18, 0x000077, 0x860086};

} // namespace

EditorScratchWindow::EditorScratchWindow(MainMenuBar &bar, QWidget *parent)
    : QMainWindow(parent), bar_(bar)
{
    setWindowTitle(QStringLiteral("Flexigraph"));
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    editor = new ctlCurveEditor(central);
    editor->setMinimumSize(550, 440);
    editor->DrawBezier = true;
    row->addWidget(editor, 1);

    auto *sidebar = new QVBoxLayout;
    sidebar->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        controlPoints[size_t(i)] = new ccControlPoint(central);
        sidebar->addWidget(controlPoints[size_t(i)]);
    }
    viewOpts = new ccViewOptions(central);
    sidebar->addWidget(viewOpts);
    sidebar->addStretch(1);
    row->addLayout(sidebar);
    setCentralWidget(central);

    setMenuBar(bar_.createMenuBar(this));
    editor->BindMenuHandlers(bar_);

    // Events, bound after the controls exist, as the document window binds them.
    connect(editor, &ctlCurveEditor::PointChanged, this,
            [this](const std::shared_ptr<Point> &p) { editorPointChanged(*p); });
    connect(editor, &ctlCurveEditor::EOSOutputChanged, this, &EditorScratchWindow::RefreshEditMenu);
    connect(editor, &ctlCurveEditor::UpdateUI, this, [this] {
        UpdateUIFromCurve();
        RefreshEditMenu();
    });
    for (int i = 0; i < 4; ++i) {
        connect(controlPoints[size_t(i)], &ccControlPoint::PointChanged, this,
                [this, i](const Point &p) { panelPointChanged(i, p); });
    }
    // Makes a slot for one bool member of the editor: it writes the flag and repaints only when
    // skipInvalidate_ is clear.
    const auto flag = [this](bool ctlCurveEditor::*field) {
        return [this, field](bool v) {
            editor->*field = v;
            if (!skipInvalidate_)
                editor->update();
        };
    };
    connect(viewOpts, &ccViewOptions::ShowHDGrid, this, flag(&ctlCurveEditor::DrawHDGrid));
    connect(viewOpts, &ccViewOptions::ShowBezier, this, flag(&ctlCurveEditor::DrawBezier));
    connect(viewOpts, &ccViewOptions::ShowEOSCurve, this, flag(&ctlCurveEditor::DrawEOSCurve));
    connect(viewOpts, &ccViewOptions::ShowHandles, this, flag(&ctlCurveEditor::DrawHandles));
    connect(viewOpts, &ccViewOptions::ShowHandlePaths, this,
            flag(&ctlCurveEditor::DrawHandlePaths));
    connect(viewOpts, &ccViewOptions::ShowAcelDecel, this, flag(&ctlCurveEditor::DrawAcelDecel));
    connect(viewOpts, &ccViewOptions::Show8BitCurve, this, flag(&ctlCurveEditor::Draw8BCurve));
    connect(viewOpts, &ccViewOptions::ShowGuideCurve, this, flag(&ctlCurveEditor::DrawGuideCurve));

    // What the document window does: its layout starts every view option off, its open event
    // then switches them on one by one, so each change reaches the editor's flag.
    skipInvalidate_ = true;
    viewOpts->setGuideCurve(false);
    viewOpts->setEightBitResolution(false);
    viewOpts->setAcelDecelOverlay(false);
    viewOpts->setHandlePaths(false);
    viewOpts->setBezierHandles(false);
    viewOpts->setEOSResolution(false);
    viewOpts->setFullResBezier(false);
    viewOpts->setHDGrid(false);
    // Panels are bound to the curve's points while all options are off and repaints are held back.
    for (int i = 0; i < 4; ++i) {
        ccControlPoint *panel = controlPoints[size_t(i)];
        panel->id = i;
        panel->setP(editor->curve->controlPoint[size_t(i)].get());
        panel->setTextColor(kPanelColours[i]);
        panel->setTitle(QStringLiteral("Control Point %1").arg(QLatin1Char(kLetters[i])));
    }
    viewOpts->setHDGrid(true);
    viewOpts->setEOSResolution(true);
    viewOpts->setFullResBezier(true);
    // The 8-bit curve is the only one of the eight options left off.
    viewOpts->setEightBitResolution(false);
    viewOpts->setBezierHandles(true);
    viewOpts->setHandlePaths(true);
    viewOpts->setAcelDecelOverlay(true);
    viewOpts->setGuideCurve(true);
    viewOpts->cbGuideCurve()->setEnabled(false);
    viewOpts->cbAcelDecelOverlay()->setEnabled(false); // a new curve is a Bezier curve
    // Cleared before UpdateUIFromCurve, which brackets its writes with each panel's DoNotDelegate
    // rather than this flag.
    skipInvalidate_ = false;
    UpdateUIFromCurve();
    RefreshEditMenu();
    editor->setFocus();
}

void EditorScratchWindow::UpdateUIFromCurve()
{
    for (int i = 0; i < 4; ++i) {
        ccControlPoint *panel = controlPoints[size_t(i)];
        panel->DoNotDelegate = true;
        panel->setP(editor->curve->controlPoint[size_t(i)].get());
        panel->DoNotDelegate = false;
        // Only the active control points get a visible panel, e.g. ControlPoints 2 shows A and B.
        panel->setVisible(i < editor->curve->ControlPoints);
    }
}

void EditorScratchWindow::RefreshEditMenu()
{
    bar_.refresh();
}

void EditorScratchWindow::editorPointChanged(const Point &p)
{
    // Ids outside 0-3 have no panel and are ignored.
    if (p.id < 0 || p.id > 3)
        return;
    ccControlPoint *panel = controlPoints[size_t(p.id)];
    // If setX or setY makes the panel emit PointChanged, panelPointChanged sees the flag and
    // returns, so the editor's change is not saved a second time as a panel edit.
    skipInvalidate_ = true;
    panel->setX(p.X);
    panel->setY(p.Y);
    skipInvalidate_ = false;
}

void EditorScratchWindow::panelPointChanged(int index, const Point &p)
{
    if (skipInvalidate_)
        return;
    const Point &old = *editor->curve->controlPoint[size_t(index)];
    // Example: if only X changed on the second point, the description is "Change Point B.x"; if
    // both or neither changed, it is "Change Point B".
    const bool xChanged = !(p.X == old.X);
    const bool yChanged = !(p.Y == old.Y);
    QString description = QStringLiteral("Change Point %1").arg(QLatin1Char(kLetters[index]));
    if (xChanged && !yChanged)
        description += QStringLiteral(".x");
    else if (!xChanged && yChanged)
        description += QStringLiteral(".y");
    // Called before the slot is replaced, so at that moment the curve still holds the old point.
    editor->SaveUndoState(description, true);
    editor->curve->controlPoint[size_t(index)] = std::make_shared<Point>(p.X, p.Y, p.id);
    editor->update();
    RefreshEditMenu();
}
