// The document window's side of the menus: the binding of its handlers by item name, its menu
// state, and the commands of the View, unit, Console and Edit items, Duplicate, Close and the
// console export, with the console strip's buttons that the console commands press. The file
// commands (exports, Save Into, guide import) are in DocumentFileCommands.cpp.

#include "document/winCurveEditor.h"

#include "core/AppCore.h"
#include "document/ClipboardCurve.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

// ---------------------------------------------------------------------------------------------
// Binding and menu state

void winCurveEditor::AddMenuHandlers()
{
    AppCore *app = App();
    MainMenuBar *bar = app ? app->MenuBar() : nullptr;
    if (!bar)
        return;
    MenuHandlerTarget &target = bar->handlersOf(this);
    // Every command works on the curve as the window shows it: what is being typed into a field
    // becomes part of the curve (as its own undo step) before the command reads or replaces it.
    const auto bind = [this, &target](const char *name, bool (winCurveEditor::*handler)()) {
        target.addMenuHandler(QLatin1String(name), [this, handler] {
            CommitPendingEdits();
            return (this->*handler)();
        });
    };
    bind("ViewDrawBezier", &winCurveEditor::_ViewDrawBezier_Action);
    bind("ViewDrawEOSCurve", &winCurveEditor::_ViewDrawEOSCurve_Action);
    bind("ViewDrawAcelDecel", &winCurveEditor::_ViewDrawAcelDecel_Action);
    bind("ViewDrawBezierHandles", &winCurveEditor::_ViewDrawBezierHandles_Action);
    bind("ViewDrawBezierHandlePaths", &winCurveEditor::_ViewDrawBezierHandlePaths_Action);
    bind("ViewDrawHDGrid", &winCurveEditor::_ViewDrawHDGrid_Action);
    bind("ConsoleConnectToConsole", &winCurveEditor::_ConsoleConnectToConsole_Action);
    bind("FileCloseWindow", &winCurveEditor::_FileCloseWIndow_Action);
    bind("FileExportCurveViaASCII", &winCurveEditor::_FileExportCurveViaASCII_Action);
    bind("ViewDraw8BitCurve", &winCurveEditor::_ViewDraw8BitCurve_Action);
    bind("FileDuplicateCurve", &winCurveEditor::_FileDuplicateCurve_Action);
    bind("EditClearGuideCurve", &winCurveEditor::_EditClearGuideCurve_Action);
    bind("DistanceUnitsMM", &winCurveEditor::_DistanceUnitsMM_Action);
    bind("DistanceUnitsCM", &winCurveEditor::_DistanceUnitsCM_Action);
    bind("DistanceUnitsIN", &winCurveEditor::_DistanceUnitsIN_Action);
    bind("DistanceUnitsFT", &winCurveEditor::_DistanceUnitsFT_Action);
    bind("DistanceUnitsM", &winCurveEditor::_DistanceUnitsM_Action);
    bind("DistanceUnitsPC", &winCurveEditor::_DistanceUnitsPC_Action);
    bind("TimeUnitsS", &winCurveEditor::_TimeUnitsS_Action);
    bind("TimeUnitsM", &winCurveEditor::_TimeUnitsM_Action);
    bind("TimeUnitsH", &winCurveEditor::_TimeUnitsH_Action);
    bind("FileExportCurveJSON", &winCurveEditor::_FileExportCurveJSON_Action);
    bind("FileSaveAs", &winCurveEditor::_FileSaveAs_Action);
    bind("FileSave", &winCurveEditor::_FileSave_Action);
    bind("FileImport", &winCurveEditor::_FileImport_Action);
    bind("EditPasteCurveasGuide", &winCurveEditor::_EditPasteCurveasGuide_Action);
    bind("EditPaste", &winCurveEditor::_EditPaste_Action);
    bind("EditCopy", &winCurveEditor::_EditCopy_Action);
    bind("FileExportCurveViaOSC", &winCurveEditor::_FileExportCurveViaOSC_Action);
    bind("FileSaveInto", &winCurveEditor::_FileSaveInto_Action);
    target.setEnableMenuItems([this](MainMenuBar &) { Event_EnableMenuItems(); });

    // Paste follows the clipboard at once, for the shortcut as much as for the menu.
    ClipboardCurve::watch();

    // A number or label typed and not committed yet is still the field's own: Undo and Redo
    // take back its typing until the field commits it; then they are the document's again.
    bar->bindFieldUndo(m_tfCurveNumber, [this] { return m_numberEdited; });
    bar->bindFieldUndo(m_tfCurveName, [this] { return m_labelEdited; });
    // A curve on the clipboard is pasted as the curve, never as the text of a label: whoever
    // copied a curve and presses Ctrl+V in the label means Paste Curve, which the Edit menu then
    // shows. The number and point fields refuse its text by their own rule.
    bar->bindFieldPaste(m_tfCurveName, [] { return !ClipboardCurve::holdsCurve(); });
}

QAction *winCurveEditor::MenuItem(const QString &name) const
{
    AppCore *app = App();
    MainMenuBar *bar = app ? app->MenuBar() : nullptr;
    return bar ? bar->item(name) : nullptr;
}

void winCurveEditor::Event_EnableMenuItems()
{
    const auto check = [this](const char *name, bool checked) {
        if (QAction *a = MenuItem(QLatin1String(name)))
            a->setChecked(checked);
    };
    const auto enable = [this](const char *name, bool enabled) {
        if (QAction *a = MenuItem(QLatin1String(name)))
            a->setEnabled(enabled);
    };
    const auto caption = [this](const char *name, const char *text) {
        if (QAction *a = MenuItem(QLatin1String(name)))
            a->setText(QLatin1String(text));
    };
    const ccViewOptions *v = m_viewOpts;
    const auto boxEnabled = [v](const QCheckBox *box) { return box->isEnabledTo(v); };

    // 1. The drawing layers, as the sidebar's boxes show them.
    check("ViewDrawHDGrid", v->HDGrid());
    enable("ViewDrawHDGrid", true);
    check("ViewDrawBezier", v->FullResBezier());
    enable("ViewDrawBezier", boxEnabled(v->cbFullResBezier()));
    check("ViewDrawEOSCurve", v->EOSResolution());
    enable("ViewDrawEOSCurve", boxEnabled(v->cbEosResolution()));
    check("ViewDraw8BitCurve", v->EightBitResolution());
    enable("ViewDraw8BitCurve", boxEnabled(v->cb8BitResolution()));
    check("ViewDrawAcelDecel", v->AcelDecelOverlay());
    enable("ViewDrawAcelDecel", boxEnabled(v->cbAcelDecelOverlay()));
    check("ViewDrawBezierHandles", v->BezierHandles());
    enable("ViewDrawBezierHandles", boxEnabled(v->cbBezierHandles()));
    check("ViewDrawBezierHandlePaths", v->HandlePaths());
    enable("ViewDrawBezierHandlePaths", boxEnabled(v->cbHandlePaths()));

    // 2, 3. The units; "m" is metres among the distances and minutes among the times.
    const cCurve &c = *m_editor->curve;
    check("DistanceUnitsMM", c.unitsDistance == QLatin1String("mm"));
    check("DistanceUnitsCM", c.unitsDistance == QLatin1String("cm"));
    check("DistanceUnitsIN", c.unitsDistance == QLatin1String("in"));
    check("DistanceUnitsFT", c.unitsDistance == QLatin1String("ft"));
    check("DistanceUnitsM", c.unitsDistance == QLatin1String("m"));
    check("DistanceUnitsPC", c.unitsDistance == QLatin1String("pc"));
    check("TimeUnitsS", c.unitsTime == QLatin1String("s"));
    check("TimeUnitsM", c.unitsTime == QLatin1String("m"));
    check("TimeUnitsH", c.unitsTime == QLatin1String("h"));

    // 4. The File items that need a document window.
    enable("FileDuplicateCurve", true);
    enable("FileCloseWindow", true);
    enable("FileExportCurveViaASCII", true);
    // Connected or not: it connects first when there is no console.
    enable("FileExportCurveViaOSC", true);

    // 5. Copy: a field being edited has the text; otherwise the whole curve.
    const bool editing = tfHasFocusName || tfHasFocusNumber || m_ControlPointA->HasFocus()
        || m_ControlPointB->HasFocus() || m_ControlPointC->HasFocus()
        || m_ControlPointD->HasFocus();
    enable("EditCopy", !editing);
    caption("EditCopy", editing ? "&Copy" : "&Copy Curve");

    // 6. The guide.
    enable("EditClearGuideCurve", m_editor->guideCurve != nullptr);

    // 7. Paste: anything but a curve the program can read leaves both items off.
    const bool curveOnClipboard = ClipboardCurve::holdsCurve();
    enable("EditPaste", curveOnClipboard);
    caption("EditPaste", curveOnClipboard ? "&Paste Curve" : "&Paste");
    enable("EditPasteCurveasGuide", curveOnClipboard);

    // 8. One console link at a time.
    AppCore *app = App();
    enable("ConsoleConnectToConsole", !(app && app->ConsoleIsConnected()));
}

// ---------------------------------------------------------------------------------------------
// View

bool winCurveEditor::_ViewDrawBezier_Action()
{
    m_viewOpts->setFullResBezier(!m_viewOpts->FullResBezier());
    return true;
}

bool winCurveEditor::_ViewDrawEOSCurve_Action()
{
    m_viewOpts->setEOSResolution(!m_viewOpts->EOSResolution());
    return true;
}

bool winCurveEditor::_ViewDrawAcelDecel_Action()
{
    m_viewOpts->setAcelDecelOverlay(!m_viewOpts->AcelDecelOverlay());
    return true;
}

bool winCurveEditor::_ViewDrawBezierHandles_Action()
{
    m_viewOpts->setBezierHandles(!m_viewOpts->BezierHandles());
    return true;
}

bool winCurveEditor::_ViewDrawBezierHandlePaths_Action()
{
    m_viewOpts->setHandlePaths(!m_viewOpts->HandlePaths());
    return true;
}

bool winCurveEditor::_ViewDrawHDGrid_Action()
{
    m_viewOpts->setHDGrid(!m_viewOpts->HDGrid());
    return true;
}

bool winCurveEditor::_ViewDraw8BitCurve_Action()
{
    m_viewOpts->setEightBitResolution(!m_viewOpts->EightBitResolution());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Units

void winCurveEditor::setDistanceUnits(const QString &code)
{
    m_editor->curve->unitsDistance = code;
    UpdateUnits();
}

void winCurveEditor::setTimeUnits(const QString &code)
{
    m_editor->curve->unitsTime = code;
    UpdateUnits();
}

bool winCurveEditor::_DistanceUnitsMM_Action()
{
    setDistanceUnits(QStringLiteral("mm"));
    return true;
}

bool winCurveEditor::_DistanceUnitsCM_Action()
{
    setDistanceUnits(QStringLiteral("cm"));
    return true;
}

bool winCurveEditor::_DistanceUnitsIN_Action()
{
    setDistanceUnits(QStringLiteral("in"));
    return true;
}

bool winCurveEditor::_DistanceUnitsFT_Action()
{
    setDistanceUnits(QStringLiteral("ft"));
    return true;
}

bool winCurveEditor::_DistanceUnitsM_Action()
{
    setDistanceUnits(QStringLiteral("m"));
    return true;
}

bool winCurveEditor::_DistanceUnitsPC_Action()
{
    setDistanceUnits(QStringLiteral("pc"));
    return true;
}

bool winCurveEditor::_TimeUnitsS_Action()
{
    setTimeUnits(QStringLiteral("s"));
    return true;
}

bool winCurveEditor::_TimeUnitsM_Action()
{
    setTimeUnits(QStringLiteral("m"));
    return true;
}

bool winCurveEditor::_TimeUnitsH_Action()
{
    setTimeUnits(QStringLiteral("h"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Console strip and commands

void winCurveEditor::btnConsoleConnect_Action()
{
    // The application's connect sheet closes the one open before, over whichever window.
    if (AppCore *app = App())
        app->ShowConnectSheet(this);
}

void winCurveEditor::btnConsoleSave_Action()
{
    // A click on the button ends an edit of the number or label and so commits it; the menu
    // command's shortcut leaves the focus where it is. Either way the sheet shows, and sends,
    // the number and label the window shows.
    CommitPendingEdits();
    if (AppCore *app = App())
        app->OpenExportSheet(this);
}

void winCurveEditor::btnConsoleDisconnect_Action()
{
    // The strips follow when the link reports its end, not here.
    if (AppCore *app = App())
        app->ConsoleDisconnect();
}

bool winCurveEditor::_ConsoleConnectToConsole_Action()
{
    btnConsoleConnect_Action();
    return true;
}

bool winCurveEditor::_FileExportCurveViaOSC_Action()
{
    // The link's own state decides, not the page the strip happens to show.
    AppCore *app = App();
    if (app && app->ConsoleIsConnected())
        m_btnConsoleSave->click();
    else
        m_btnConsoleConnect->click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Clipboard and guide

bool winCurveEditor::_EditCopy_Action()
{
    const std::optional<QString> text = Json::text(m_editor->curve->AsJSON());
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!text || !clipboard)
        return false;
    clipboard->setText(*text);
    return true;
}

bool winCurveEditor::_EditPaste_Action()
{
    const std::optional<QJsonObject> pasted = ClipboardCurve::pasteable();
    if (!pasted)
        return false;
    m_editor->SaveUndoState(QStringLiteral("Paste Curve"), true);
    m_editor->curve->setAsJSON(QJsonValue(*pasted));
    UpdateUIFromCurve();
    return true;
}

bool winCurveEditor::_EditPasteCurveasGuide_Action()
{
    const std::optional<QJsonObject> pasted = ClipboardCurve::pasteable();
    if (!pasted)
        return false;
    auto guide = std::make_shared<cCurve>();
    guide->setAsJSON(QJsonValue(*pasted));
    m_editor->guideCurve = std::move(guide);
    UpdateUIFromCurve();
    return true;
}

bool winCurveEditor::_EditClearGuideCurve_Action()
{
    m_editor->guideCurve.reset();
    UpdateUIFromCurve();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Duplicate and close

bool winCurveEditor::_FileDuplicateCurve_Action()
{
    const Json::Object json = m_editor->curve->AsJSON();
    // The new window's open steps give it the console strip of the link's state and its place
    // in App()->windows.
    auto *copy = new winCurveEditor;
    copy->editor()->curve->setAsJSON(json);
    copy->UpdateUIFromCurve();
    copy->show();
    copy->raise();
    copy->activateWindow();
    return true;
}

bool winCurveEditor::_FileCloseWIndow_Action()
{
    close();
    return true;
}
