// The document window's menus: the thirty bindings, the menu state as the menus show it (Copy by
// focus and curve, Paste by what the clipboard holds, the unit checks, the View items, Connect),
// the View, unit and connect commands, the clipboard commands, Duplicate, Close and the console
// export, and the commands fired by their shortcuts on a shown window.

#include "ClaimsEveryKey.h"
#include "DocumentTestApp.h"

#include "automation/ccAutomationTrack.h"
#include "document/ClipboardCurve.h"
#include "document/DocumentControls.h"
#include "editor/ccControlPoint.h"
#include "editor/ccViewOptions.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <functional>

namespace {

// The thirty command names the front window must claim as its own menu handlers.
// bindsTheThirtyCommands also checks that MenuItem resolves each of these names to the bar's own
// action. The order of the names is never checked, because each name is looked up on its own.
const char *const kBound[] = {
    "ViewDrawBezier",
    "ViewDrawEOSCurve",
    "ViewDrawAcelDecel",
    "ViewDrawBezierHandles",
    "ViewDrawBezierHandlePaths",
    "ViewDrawHDGrid",
    "ConsoleConnectToConsole",
    "FileCloseWindow",
    "FileExportCurveViaASCII",
    "ViewDraw8BitCurve",
    "FileDuplicateCurve",
    "EditClearGuideCurve",
    "DistanceUnitsMM",
    "DistanceUnitsCM",
    "DistanceUnitsIN",
    "DistanceUnitsFT",
    "DistanceUnitsM",
    "DistanceUnitsPC",
    "TimeUnitsS",
    "TimeUnitsM",
    "TimeUnitsH",
    "FileExportCurveJSON",
    "FileSaveAs",
    "FileSave",
    "FileImport",
    "EditPasteCurveasGuide",
    "EditPaste",
    "EditCopy",
    "FileExportCurveViaOSC",
    "FileSaveInto",
};

// A curve text as Copy writes it: one control point at (x, y).
QString curveText(qint64 id, const QString &label, double x, double y, const QString &version)
{
    // The version is inserted without quotes, so "1.0" becomes a JSON number while "1.5" or "0.5"
    // exercise the version rules. The arguments fill %1 to %5 in the order of the arg calls:
    // version, id, label, x, y. The label is inserted as it stands, so callers pass plain words
    // without quotes or backslashes.
    return QStringLiteral("{\n  \"object\":\"FlexigraphCurve\",\n  \"version\":%1,\n  \"id\":%2,\n"
                          "  \"label\":\"%3\",\n  \"data\":{\n    \"mode\":\"bezier\",\n"
                          "    \"controlPoints\":[\n      {\n        \"x\":%4,\n        \"y\":%5\n"
                          "      }\n    ]\n  }\n}")
        .arg(version)
        .arg(id)
        .arg(label)
        .arg(x)
        .arg(y);
}

// Replacing the text replaces whatever the clipboard held. pasteFollowsTheClipboardAtOnce relies
// on the Paste item reacting to this change alone, with no refresh.
void setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void setClipboardPicture()
{
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto *data = new QMimeData;
    // Puts an image and no text on the clipboard, the case ClipboardCurve reports as NoText.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString jsonOf(const cCurve &c)
{
    // Curves are compared through their serialized text. The fixed placeholder keeps the result a
    // string when no text comes back.
    return Json::text(c.AsJSON()).value_or(QStringLiteral("<no text>"));
}

// Gives a field the keyboard focus as the user does, with a click.
void clickInto(QWidget *field)
{
    // A missed focus only logs a warning. The assertions that follow in the calling test show
    // whether the state under test still holds.
    QTest::mouseClick(field, Qt::LeftButton);
    if (QApplication::focusWidget() != field)
        qWarning("the click did not give %s the focus", qPrintable(field->objectName()));
}

} // namespace

// Qt Test runs the private slots in declaration order. initTestCase runs once, and init and
// cleanup run around every test function and every data row.
class TestDocumentMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bindsTheThirtyCommands();
    void aCommandReachesOnlyTheFrontWindow();

    void copyState_data();
    void copyState();
    void copyStaysOffWhileAMenuIsOpenOverAField();
    void pasteState_data();
    void pasteState();
    void pasteFollowsTheClipboardAtOnce();
    void unitChecks_data();
    void unitChecks();
    void viewItemsFollowTheBoxes();
    void connectItemFollowsTheConsole();

    void viewCommands_data();
    void viewCommands();
    void handlesOffDisablesHandlePaths();
    void unitCommands();
    void connectShowsTheSheetOverThisWindow();

    void copyThenPasteIntoAnotherWindow();
    void pasteOfAnAutomationCurveBringsItsUnits();
    void pasteAsGuide();
    void pasteAsGuideKeepsAnUncheckedBox();
    void clearGuide();

    void duplicate_data();
    void duplicate();
    void duplicateWhileConnected();
    void closeWindow();
    void consoleButtons();
    void exportViaOscPressesTheConsoleButtons();
    void exportViaOscTakesTheNumberBeingTyped();

    void shortcuts_data();
    void shortcuts();
    void fieldsKeepTheirEditingKeys_data();
    void fieldsKeepTheirEditingKeys();

private:
    // Looks up an action of the bar by its object name.
    QAction *item(const char *name) const { return app.bar->item(QLatin1String(name)); }
    // A shown, active window whose editor has the focus, with the menus up to date.
    winCurveEditor *frontWindow();
    // kind becomes the curve's ControlPoints: 1 to 4 points for a Bezier curve, or 0 for an
    // automation curve, whose profile is then filled from acel and fixed values.
    void setKind(winCurveEditor *w, qint64 kind, double acel = 2);
    void refresh();

    // The temporary directory holds the file paths given to windows that must look saved. dialogs
    // is created anew in init for each test.
    QTemporaryDir dir;
    DocumentTestApp app;
    ScriptedDialogs *dialogs = nullptr;
};

using Check = std::function<void(TestDocumentMenus *, winCurveEditor *)>;
// Lets a lambda travel through a QTest data column, as the check column of shortcuts_data does.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(ClipboardCurve::Outcome)

void TestDocumentMenus::initTestCase()
{
    // The temporary directory must exist before the application is set up with it.
    QVERIFY(dir.isValid());
    app.setUp(dir);
    // The tests close every window, often through cleanup. Without this setting, the last close
    // would end the application's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestDocumentMenus::init()
{
    // Each test gets a fresh script of dialog answers and starts disconnected with no recorded
    // calls.
    dialogs = new ScriptedDialogs;
    app.connected = false;
    app.clearCalls();
    // in and s are the units a new curve takes: the "a new curve" row of unitChecks expects
    // exactly these two items checked.
    app.prefs->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("in"));
    app.prefs->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("s"));
    // Paste therefore starts with nothing to paste, and the Ctrl+C rows of shortcuts compare
    // against an empty clipboard.
    QGuiApplication::clipboard()->clear();
}

void TestDocumentMenus::cleanup()
{
    // The answer is read before the script is deleted. The check comes after closeAll because a
    // failed QVERIFY returns at once, and the windows must still be closed before the next test.
    const bool unexpected = dialogs->anyUnexpected();
    delete dialogs;
    dialogs = nullptr;
    app.closeAll();
    QVERIFY2(!unexpected, "a dialog came up that the test did not expect");
}

winCurveEditor *TestDocumentMenus::frontWindow()
{
    // The editor takes the focus and the bar is refreshed, so the menu state is the one for editor
    // focus, for example an enabled "&Copy Curve".
    winCurveEditor *w = app.openWindow();
    w->editor()->setFocus();
    refresh();
    return w;
}

void TestDocumentMenus::setKind(winCurveEditor *w, qint64 kind, double acel)
{
    // The automation values are acceleration acel, velocity 4, deceleration 2 and distance 120.
    // CalculatePointArray then builds pointArray from them. pasteOfAnAutomationCurveBringsItsUnits
    // relies on the 120.
    cCurve &c = *w->editor()->curve;
    c.ControlPoints = kind;
    if (kind == 0) {
        c.autoAcel = acel;
        c.autoVelocity = 4;
        c.autoDecel = 2;
        c.autoDistance = 120;
        c.CalculatePointArray();
    }
    // Brings the mode pop-up, the point fields and the automation track in line with the new kind.
    w->UpdateUIFromCurve();
}

void TestDocumentMenus::refresh()
{
    // Pending focus and activation events are delivered first, so bar->refresh reads the window as
    // it now stands.
    QCoreApplication::processEvents();
    app.bar->refresh();
}

// ---------------------------------------------------------------------------------------------
// Binding

void TestDocumentMenus::bindsTheThirtyCommands()
{
    winCurveEditor *w = frontWindow();
    // The handlers the bar holds for this window. Names not listed there go to the application or
    // the editor.
    const MenuHandlerTarget &t = app.bar->handlersOf(w);
    for (const char *name : kBound)
        QVERIFY2(t.hasMenuHandler(QLatin1String(name)), name);
    // The application's items and the editor's stay theirs.
    for (const char *name :
         {"FileNewCurve", "FileOpenCurve", "AboutFlexigraph", "CheckForUpdates", "FilePreferences",
          "FileQuit", "ConsoleDisconnect", "HelpDocs", "EditUndo", "EditRedo", "EditCut",
          "EditClear", "EditSelectAll", "FileCombineCurveFiles", "RecentConsoles"})
        QVERIFY2(!t.hasMenuHandler(QLatin1String(name)), name);
    // Every bound name is an item of the bar, found by the generic lookup.
    for (const char *name : kBound)
        QCOMPARE(w->MenuItem(QLatin1String(name)), item(name));
    // The lookup goes by object name, so the action returned carries exactly that name.
    QCOMPARE(w->MenuItem(QStringLiteral("DistanceUnitsMM"))->objectName(),
             QStringLiteral("DistanceUnitsMM"));
    // A submenu's name yields the action that opens the submenu.
    QCOMPARE(w->MenuItem(QStringLiteral("ViewTimeUnits")),
             app.bar->menu(QStringLiteral("ViewTimeUnits"))->menuAction());
    QVERIFY(!w->MenuItem(QStringLiteral("NoSuchItem")));
}

void TestDocumentMenus::aCommandReachesOnlyTheFrontWindow()
{
    // Of the two windows, the one opened second is the active one. A command triggered on the
    // bar's shared action must change only that window.
    winCurveEditor *back = frontWindow();
    winCurveEditor *front = frontWindow();
    QVERIFY(front->isActiveWindow());
    item("DistanceUnitsFT")->trigger();
    item("ViewDraw8BitCurve")->trigger();
    QCOMPARE(front->editor()->curve->unitsDistance, QStringLiteral("ft"));
    QVERIFY(front->viewOpts()->EightBitResolution());
    QCOMPARE(back->editor()->curve->unitsDistance, QStringLiteral("in"));
    QVERIFY(!back->viewOpts()->EightBitResolution());

    // Once the front window closed, the same command works in the other one.
    dialogs->answers << Dialogs::Answer::Alternate; // Don't Save
    // close returns true once the window has accepted the close, here after the scripted answer to
    // its save prompt.
    QVERIFY(front->close());
    // The remaining window must be active again, and the bar refreshed, before the shared action
    // can reach it.
    back->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(back));
    refresh();
    item("DistanceUnitsFT")->trigger();
    QCOMPARE(back->editor()->curve->unitsDistance, QStringLiteral("ft"));
}

// ---------------------------------------------------------------------------------------------
// Menu state

void TestDocumentMenus::copyState_data()
{
    // focus names the field to click into. An empty focus leaves the editor focused. acel is used
    // only when kind is 0.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<double>("acel");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption");

    // With the editor focused, each of the four Bezier kinds gives an enabled "&Copy Curve".
    for (qint64 kind = 1; kind <= 4; ++kind)
        QTest::addRow("nothing edited, %lld points", kind)
            << "" << kind << 0.0 << true << "&Copy Curve";
    QTest::newRow("nothing edited, automation accelerating")
        << "" << qint64(0) << 2.0 << true << "&Copy Curve";
    // Written whatever the acceleration: no caption of an earlier state stays.
    QTest::newRow("nothing edited, automation without acceleration")
        << "" << qint64(0) << 0.0 << true << "&Copy Curve";
    QTest::newRow("nothing edited, automation with a negative acceleration")
        << "" << qint64(0) << -1.0 << true << "&Copy Curve";
    // With a field of the title strip or of a point being edited, Copy is off and its caption
    // falls back to "&Copy".
    QTest::newRow("label being edited") << "name" << qint64(4) << 0.0 << false << "&Copy";
    QTest::newRow("number being edited") << "number" << qint64(1) << 0.0 << false << "&Copy";
    QTest::newRow("label being edited, automation")
        << "name" << qint64(0) << 0.0 << false << "&Copy";
    QTest::newRow("point A x being edited") << "A.x" << qint64(1) << 0.0 << false << "&Copy";
    QTest::newRow("point C y being edited") << "C.y" << qint64(4) << 0.0 << false << "&Copy";
    QTest::newRow("point D x being edited") << "D.x" << qint64(4) << 0.0 << false << "&Copy";
    // The automation track's fields are the exception: with one of them focused, Copy still copies
    // the whole curve.
    QTest::newRow("an automation value being edited counts as nothing")
        << "acel" << qint64(0) << 2.0 << true << "&Copy Curve";
}

void TestDocumentMenus::copyState()
{
    QFETCH(QString, focus);
    QFETCH(qint64, kind);
    QFETCH(double, acel);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);

    winCurveEditor *w = frontWindow();
    setKind(w, kind, acel);
    // The opposite state beforehand: a refresh must write both properties.
    QAction *copy = item("EditCopy");
    // The editor is focused and the bar refreshed before the stale values are set. That way the
    // refresh after the click is the one under test.
    w->editor()->setFocus();
    refresh();
    copy->setText(QStringLiteral("stale"));
    copy->setEnabled(!enabled);

    // Each focus name maps to one field. An empty focus matches none of the branches, so the
    // editor keeps the focus.
    if (focus == QStringLiteral("name"))
        clickInto(w->tfCurveName());
    else if (focus == QStringLiteral("number"))
        clickInto(w->tfCurveNumber());
    else if (focus == QStringLiteral("A.x"))
        clickInto(w->ControlPointA()->tfX());
    else if (focus == QStringLiteral("C.y"))
        clickInto(w->ControlPointC()->tfY());
    else if (focus == QStringLiteral("D.x"))
        clickInto(w->ControlPointD()->tfX());
    else if (focus == QStringLiteral("acel"))
        clickInto(w->AutomationTrack()->tfAcel());
    refresh();

    QCOMPARE(copy->isEnabled(), enabled);
    QCOMPARE(copy->text(), caption);
}

void TestDocumentMenus::copyStaysOffWhileAMenuIsOpenOverAField()
{
    winCurveEditor *w = frontWindow();
    setKind(w, 4);
    clickInto(w->ControlPointC()->tfY());
    // The click left point C's y field as the one being edited.
    QVERIFY(w->ControlPointC()->HasFocus());

    // The Edit menu takes the keyboard while it is open: the field is still the one edited.
    QMenu *edit = app.bar->menu(QStringLiteral("EditMenu"));
    // The menu is opened at a point inside the window. QTRY_VERIFY waits until it is shown.
    edit->popup(w->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(edit->isVisible());
    QVERIFY(w->ControlPointC()->HasFocus());
    // An open menu takes the keyboard but does not count as leaving the field, so Copy stays off.
    QVERIFY(!item("EditCopy")->isEnabled());
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("&Copy"));
    edit->close();
    QTRY_VERIFY(!edit->isVisible());

    // The window going to the back and coming again leaves it so too.
    winCurveEditor *other = app.openWindow();
    QVERIFY(other->isActiveWindow());
    QVERIFY(w->ControlPointC()->HasFocus());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    refresh();
    QVERIFY(!item("EditCopy")->isEnabled());

    // Leaving the field for the editor ends it.
    QTest::mouseClick(w->editor(), Qt::LeftButton, {}, QPoint(5, 5));
    refresh();
    QVERIFY(!w->ControlPointC()->HasFocus());
    QVERIFY(item("EditCopy")->isEnabled());
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("&Copy Curve"));
}

void TestDocumentMenus::pasteState_data()
{
    // The outcome column is what ClipboardCurve::fromClipboard reports. pastes is whether the
    // Paste items end up enabled.
    QTest::addColumn<QString>("content"); // "<picture>" for a picture and no text
    QTest::addColumn<ClipboardCurve::Outcome>("outcome");
    QTest::addColumn<bool>("pastes");

    using O = ClipboardCurve::Outcome;
    // The exact text a Copy of this curve produces, used as the reference for the size rows.
    const QString copied = curveText(42, "Swell", 0.3, 0.7, "1.0");
    QTest::newRow("the text Copy writes") << copied << O::Accepted << true;
    QTest::newRow("version 0.5") << curveText(4, "Old", 0.3, 0.7, "0.5") << O::Accepted << true;
    QTest::newRow("version written 1") << curveText(4, "One", 0.3, 0.7, "1") << O::Accepted << true;
    QTest::newRow("blanks before the curve")
        << QStringLiteral(" \n\t ") + copied << O::Accepted << true;
    // Each added space is one UTF-8 byte. If the curve text is N bytes, adding MaxTextBytes − N
    // spaces gives exactly MaxTextBytes, which is still accepted.
    QTest::newRow("exactly the size limit")
        << copied + QString(ClipboardCurve::MaxTextBytes - copied.toUtf8().size(), QLatin1Char(' '))
        << O::Accepted << true;

    // Versions above 1 count as Newer: 1.5 and 2.0 are refused. 0.5, 1.0 and a bare 1 are
    // accepted.
    QTest::newRow("version 1.5") << curveText(4, "New", 0.3, 0.7, "1.5") << O::Newer << false;
    QTest::newRow("version 2.0") << curveText(4, "New", 0.3, 0.7, "2.0") << O::Newer << false;
    // An object named anything other than a curve is Foreign, whether or not it has a version.
    QTest::newRow("a collection") << QStringLiteral(
        R"({"object":"FlexigraphCollection","version":1.0,"collection":[]})")
                                  << O::Foreign << false;
    QTest::newRow("another object without a version")
        << QStringLiteral(R"({"object":"Something"})") << O::Foreign << false;
    // A missing "object", a missing version, or a version written as text makes the text
    // Unreadable rather than Foreign.
    QTest::newRow("an object without \"object\"")
        << QStringLiteral(R"({"version":1.0,"id":3})") << O::Unreadable << false;
    QTest::newRow("a curve without a version")
        << QStringLiteral(R"({"object":"FlexigraphCurve","id":3})") << O::Unreadable << false;
    QTest::newRow("a version that is text")
        << QStringLiteral(R"({"object":"FlexigraphCurve","version":"1.0"})") << O::Unreadable
        << false;
    QTest::newRow("{}") << QStringLiteral("{}") << O::Unreadable << false;
    QTest::newRow("blanks only") << QStringLiteral("  \n ") << O::Unreadable << false;
    QTest::newRow("empty text") << QString() << O::Unreadable << false;
    // A valid curve wrapped in an array is still Unreadable: the top level must be an object.
    QTest::newRow("a JSON array") << QStringLiteral("[") + copied + QStringLiteral("]")
                                  << O::Unreadable << false;
    QTest::newRow("plain words") << QStringLiteral("fade up slowly") << O::Unreadable << false;
    QTest::newRow("broken JSON") << copied.left(40) << O::Unreadable << false;
    // One space more than the exact-limit row, MaxTextBytes + 1 bytes in all, turns the same curve
    // Unreadable.
    QTest::newRow("one byte over the size limit") << copied
            + QString(ClipboardCurve::MaxTextBytes - copied.toUtf8().size() + 1, QLatin1Char(' '))
                                                  << O::Unreadable << false;
    QTest::newRow("a picture and no text") << "<picture>" << O::NoText << false;
    // Accepted by the test, but the curve does not read in full: nothing would be pasted.
    QTest::newRow("a curve of an unknown mode") << QStringLiteral(
        R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"x","data":{"mode":"spline"}})")
                                                << O::Accepted << false;
    // As with the unknown mode, the outcome is Accepted, but a curve with no points cannot be
    // pasted.
    QTest::newRow("a curve without points") << QStringLiteral(
        R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"x","data":{"mode":"bezier"}})")
                                            << O::Accepted << false;
}

void TestDocumentMenus::pasteState()
{
    QFETCH(QString, content);
    QFETCH(ClipboardCurve::Outcome, outcome);
    QFETCH(bool, pastes);

    winCurveEditor *w = frontWindow();
    // The opposite state beforehand.
    setClipboardText(pastes ? QStringLiteral("words") : curveText(9, "Before", 0.5, 0.5, "1.0"));
    // Confirms the opposite state really held, so a menu that never updates cannot pass.
    refresh();
    QCOMPARE(item("EditPaste")->isEnabled(), !pastes);

    if (content == QStringLiteral("<picture>"))
        setClipboardPicture();
    else
        setClipboardText(content);
    // Checks the parse outcome directly, apart from anything the menus show.
    QCOMPARE(ClipboardCurve::fromClipboard().outcome, outcome);
    refresh();
    QCOMPARE(item("EditPaste")->isEnabled(), pastes);
    QCOMPARE(item("EditPaste")->text(),
             pastes ? QStringLiteral("&Paste Curve") : QStringLiteral("&Paste"));
    // Paste as Guide follows the same rule as Paste.
    QCOMPARE(item("EditPasteCurveasGuide")->isEnabled(), pastes);

    // The commands take what the menus offer, and nothing else.
    const QString before = jsonOf(*w->editor()->curve);
    // Paste as Guide runs first, so a successful guide paste must leave the document with no undo
    // step. The single step checked afterwards then comes from the plain paste.
    QCOMPARE(w->_EditPasteCurveasGuide_Action(), pastes);
    QCOMPARE(w->editor()->guideCurve != nullptr, pastes);
    // The guide box is enabled only while a guide exists. Its GuideCurve property stays true
    // either way.
    QCOMPARE(w->viewOpts()->cbGuideCurve()->isEnabled(), pastes);
    QVERIFY(w->viewOpts()->GuideCurve());
    QCOMPARE(w->_EditPaste_Action(), pastes);
    if (pastes) {
        QCOMPARE(w->editor()->undo.size(), size_t(1));
        QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Paste Curve"));
    } else {
        QVERIFY(w->editor()->undo.empty());
        QCOMPARE(jsonOf(*w->editor()->curve), before);
    }
}

void TestDocumentMenus::pasteFollowsTheClipboardAtOnce()
{
    winCurveEditor *w = frontWindow();
    setClipboardText(curveText(5, "Five", 0.4, 0.6, "1.0"));
    // No menu shown, no explicit update: the shortcut works at once.
    QVERIFY(item("EditPaste")->isEnabled());
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V pasted the curve with id 5.
    QCOMPARE(w->editor()->curve->id, qint64(5));

    setClipboardText(QStringLiteral("not a curve"));
    QVERIFY(!item("EditPaste")->isEnabled());
    QCOMPARE(item("EditPaste")->text(), QStringLiteral("&Paste"));
    QVERIFY(!item("EditPasteCurveasGuide")->isEnabled());
    // With Paste off, Ctrl+V does nothing. The only undo step is still the first paste.
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

void TestDocumentMenus::unitChecks_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QStringList>("checked");

    // Each row gives the curve's distance and time codes and the unit items that should end up
    // checked.
    QTest::newRow("a new curve") << "in"
                                 << "s" << QStringList{"DistanceUnitsIN", "TimeUnitsS"};
    QTest::newRow("metres and minutes") << "m"
                                        << "m" << QStringList{"DistanceUnitsM", "TimeUnitsM"};
    QTest::newRow("millimetres and hours") << "mm"
                                           << "h" << QStringList{"DistanceUnitsMM", "TimeUnitsH"};
    // Only the parsec item is expected checked in this row.
    QTest::newRow("centimetres, feet, parsecs")
        << "pc"
        << "s" << QStringList{"DistanceUnitsPC", "TimeUnitsS"};
    // Codes that match no item leave all nine items unchecked.
    QTest::newRow("codes of no item") << "yd"
                                      << "d" << QStringList{};
    // Matching is case sensitive: "IN" and "S" check nothing.
    QTest::newRow("letter case counts") << "IN"
                                        << "S" << QStringList{};
}

void TestDocumentMenus::unitChecks()
{
    QFETCH(QString, distance);
    QFETCH(QString, time);
    QFETCH(QStringList, checked);

    winCurveEditor *w = frontWindow();
    const QStringList units = {"DistanceUnitsMM", "DistanceUnitsCM", "DistanceUnitsIN",
                               "DistanceUnitsFT", "DistanceUnitsM",  "DistanceUnitsPC",
                               "TimeUnitsS",      "TimeUnitsM",      "TimeUnitsH"};
    // Every one checked beforehand.
    for (const QString &u : units)
        app.bar->item(u)->setChecked(true);
    // The codes are assigned straight to the curve, with no UI update. The refresh reads them from
    // the curve itself.
    w->editor()->curve->unitsDistance = distance;
    w->editor()->curve->unitsTime = time;
    refresh();
    for (const QString &u : units)
        QVERIFY2(app.bar->item(u)->isChecked() == checked.contains(u), qPrintable(u));
}

void TestDocumentMenus::viewItemsFollowTheBoxes()
{
    winCurveEditor *w = frontWindow();
    ccViewOptions *v = w->viewOpts();
    // Describes an item as "checked" or "-", followed by " enabled" or " disabled".
    const auto state = [this](const char *name) {
        return QStringLiteral("%1%2").arg(item(name)->isChecked() ? "checked" : "-",
                                          item(name)->isEnabled() ? " enabled" : " disabled");
    };

    // A new window: every layer but the 8-bit curve, the overlay's box off outside automation.
    QCOMPARE(state("ViewDrawHDGrid"), QStringLiteral("checked enabled"));
    QCOMPARE(state("ViewDrawBezier"), QStringLiteral("checked enabled"));
    QCOMPARE(state("ViewDrawEOSCurve"), QStringLiteral("checked enabled"));
    QCOMPARE(state("ViewDraw8BitCurve"), QStringLiteral("- enabled"));
    QCOMPARE(state("ViewDrawAcelDecel"), QStringLiteral("checked disabled"));
    QCOMPARE(state("ViewDrawBezierHandles"), QStringLiteral("checked enabled"));
    QCOMPARE(state("ViewDrawBezierHandlePaths"), QStringLiteral("checked enabled"));

    // The boxes changed by the user are what the menu shows.
    QTest::mouseClick(v->cbHDGrid(), Qt::LeftButton, {}, QPoint(8, 10));
    QTest::mouseClick(v->cbBezierHandles(), Qt::LeftButton, {}, QPoint(8, 10));
    refresh();
    QCOMPARE(state("ViewDrawHDGrid"), QStringLiteral("- enabled"));
    QCOMPARE(state("ViewDrawBezierHandles"), QStringLiteral("- enabled"));
    // With handles off, the handle-paths item is disabled but keeps its check.
    QCOMPARE(state("ViewDrawBezierHandlePaths"), QStringLiteral("checked disabled"));

    // Automation: the overlay is available, the handles are not, and the grid always is.
    setKind(w, 0);
    refresh();
    QCOMPARE(state("ViewDrawAcelDecel"), QStringLiteral("checked enabled"));
    QCOMPARE(state("ViewDrawBezierHandles"), QStringLiteral("- disabled"));
    QCOMPARE(state("ViewDrawBezierHandlePaths"), QStringLiteral("checked disabled"));
    QCOMPARE(state("ViewDrawHDGrid"), QStringLiteral("- enabled"));
    // File items.
    QVERIFY(item("FileDuplicateCurve")->isEnabled());
    QVERIFY(item("FileCloseWindow")->isEnabled());
    QVERIFY(item("FileExportCurveViaASCII")->isEnabled());
    // Export via OSC connects first when there is no console: on either way.
    QVERIFY(item("FileExportCurveViaOSC")->isEnabled());
    // The OSC export stays enabled whether or not a console is connected.
    app.connected = true;
    refresh();
    QVERIFY(item("FileExportCurveViaOSC")->isEnabled());
    app.connected = false;
}

void TestDocumentMenus::connectItemFollowsTheConsole()
{
    winCurveEditor *w = frontWindow();
    // The window only has to exist so that the bar has a front window to refresh for.
    Q_UNUSED(w);
    QVERIFY(item("ConsoleConnectToConsole")->isEnabled());
    app.connected = true;
    refresh();
    // While connected, the Connect item is off. It comes back on once the link is gone.
    QVERIFY(!item("ConsoleConnectToConsole")->isEnabled());
    app.connected = false;
    refresh();
    QVERIFY(item("ConsoleConnectToConsole")->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// View, unit and connect commands

void TestDocumentMenus::viewCommands_data()
{
    // option is a property of the view-options panel, read through QObject::property. boxName is
    // the object name of its check box.
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("option");  // the panel's property
    QTest::addColumn<QString>("boxName"); // its check box
    // kind is chosen so that the item is enabled: the overlay needs an automation curve (kind 0),
    // and the handle items need a Bezier curve (kind 4).
    QTest::addColumn<qint64>("kind");

    QTest::newRow("HD grid") << "ViewDrawHDGrid"
                             << "HDGrid"
                             << "cbHDGrid" << qint64(1);
    QTest::newRow("Bezier") << "ViewDrawBezier"
                            << "FullResBezier"
                            << "cbFullResBezier" << qint64(2);
    QTest::newRow("Eos curve") << "ViewDrawEOSCurve"
                               << "EOSResolution"
                               << "cbEosResolution" << qint64(1);
    QTest::newRow("8-bit curve") << "ViewDraw8BitCurve"
                                 << "EightBitResolution"
                                 << "cb8BitResolution" << qint64(3);
    QTest::newRow("acel/decel overlay") << "ViewDrawAcelDecel"
                                        << "AcelDecelOverlay"
                                        << "cbAcelDecelOverlay" << qint64(0);
    QTest::newRow("handles") << "ViewDrawBezierHandles"
                             << "BezierHandles"
                             << "cbBezierHandles" << qint64(4);
    QTest::newRow("handle paths") << "ViewDrawBezierHandlePaths"
                                  << "HandlePaths"
                                  << "cbHandlePaths" << qint64(4);
}

void TestDocumentMenus::viewCommands()
{
    QFETCH(QString, itemName);
    QFETCH(QString, option);
    QFETCH(QString, boxName);
    QFETCH(qint64, kind);

    winCurveEditor *w = frontWindow();
    setKind(w, kind);
    // The window is made to look saved: a file, saved data equal to the curve, and no undo
    // history. ContentsChanged then shows any edit a view command might make.
    w->File = dir.filePath(QStringLiteral("view.curv"));
    w->LastSaveData = jsonOf(*w->editor()->curve);
    w->UpdateContentIndicator();
    w->editor()->ClearUndoRedo();
    refresh();
    ccViewOptions *v = w->viewOpts();
    // Finds the box by object name, so a renamed box fails here rather than later.
    const auto *box = v->findChild<QCheckBox *>(boxName);
    QVERIFY(box);
    const bool before = v->property(qPrintable(option)).toBool();
    const QString curve = jsonOf(*w->editor()->curve);

    // The first round flips the option, and the second restores it. Each round checks the panel
    // property, the box and the menu check together.
    for (int round = 1; round <= 2; ++round) {
        const bool expected = round == 1 ? !before : before;
        app.bar->item(itemName)->trigger();
        QCOMPARE(v->property(qPrintable(option)).toBool(), expected);
        QCOMPARE(box->isChecked(), expected);
        QCOMPARE(app.bar->item(itemName)->isChecked(), expected);
    }
    // View commands are not edits: the curve text, the undo history and the changed flag all stay
    // as they were.
    QCOMPARE(jsonOf(*w->editor()->curve), curve);
    QVERIFY(w->editor()->undo.empty());
    QVERIFY(!w->ContentsChanged());
}

void TestDocumentMenus::handlesOffDisablesHandlePaths()
{
    winCurveEditor *w = frontWindow();
    ccViewOptions *v = w->viewOpts();
    // A new window draws both handles and handle paths.
    QVERIFY(w->editor()->DrawHandles && w->editor()->DrawHandlePaths);
    item("ViewDrawBezierHandles")->trigger();
    QVERIFY(!w->editor()->DrawHandles);
    QVERIFY(!v->cbHandlePaths()->isEnabled());
    // Turning handles off disables the paths box but keeps its value: the menu item stays checked
    // and only becomes disabled.
    QVERIFY(v->HandlePaths());
    QVERIFY(!item("ViewDrawBezierHandlePaths")->isEnabled());
    QVERIFY(item("ViewDrawBezierHandlePaths")->isChecked());
    item("ViewDrawBezierHandles")->trigger();
    QVERIFY(w->editor()->DrawHandles);
    QVERIFY(v->cbHandlePaths()->isEnabled());
    QVERIFY(item("ViewDrawBezierHandlePaths")->isEnabled());
}

void TestDocumentMenus::unitCommands()
{
    winCurveEditor *w = frontWindow();
    // An automation curve, so the track shows the unit labels that are checked below.
    setKind(w, 0);
    cCurve &c = *w->editor()->curve;
    // The distance and the profile are kept, so the test can show that the unit change converts
    // nothing.
    const double distance = c.autoDistance;
    const QList<Point> profile = c.pointArray;
    w->editor()->ClearUndoRedo();

    item("DistanceUnitsFT")->trigger();
    QCOMPARE(c.unitsDistance, QStringLiteral("ft"));
    // The track's unit label follows the curve's code.
    QCOMPARE(w->AutomationTrack()->unitsDistance()->text(), QStringLiteral("ft"));
    QVERIFY(item("DistanceUnitsFT")->isChecked());
    QVERIFY(!item("DistanceUnitsIN")->isChecked());
    // A label only: nothing is converted, nothing recorded.
    QCOMPARE(c.autoDistance, distance);
    QCOMPARE(c.pointArray.size(), profile.size());
    QVERIFY(w->editor()->undo.empty());

    // Minutes leave metres alone, and the other way round.
    item("DistanceUnitsM")->trigger();
    item("TimeUnitsM")->trigger();
    QCOMPARE(c.unitsDistance, QStringLiteral("m"));
    QCOMPARE(c.unitsTime, QStringLiteral("m"));
    // A distance code of "m" and a time code of "m" are separate items. Each is checked
    // independently.
    QVERIFY(item("DistanceUnitsM")->isChecked() && item("TimeUnitsM")->isChecked());
    item("TimeUnitsH")->trigger();
    QCOMPARE(c.unitsDistance, QStringLiteral("m"));
    QCOMPARE(w->AutomationTrack()->unitsTime()->text(), QStringLiteral("h"));
    QVERIFY(!item("TimeUnitsM")->isChecked());
    // The same code again is still handled.
    QVERIFY(w->_TimeUnitsH_Action());
    QCOMPARE(c.unitsTime, QStringLiteral("h"));
    // Nothing of the preferences.
    QCOMPARE(app.prefs->stringForKey(QStringLiteral("UnitsDistance")), QStringLiteral("in"));
}

void TestDocumentMenus::connectShowsTheSheetOverThisWindow()
{
    winCurveEditor *back = frontWindow();
    winCurveEditor *front = frontWindow();
    Q_UNUSED(back);
    // Ctrl+K asks the application for the connect sheet. Each request records the parent window in
    // connectSheetParents.
    QTest::keyClick(front, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(app.connectSheetParents.size(), 1);
    QCOMPARE(app.connectSheetParents.first().data(), front);
    // While connected the item is off, and its shortcut with it.
    app.connected = true;
    refresh();
    // The item is off while connected, so its shortcut does nothing and the count stays at one.
    QTest::keyClick(front, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(app.connectSheetParents.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Clipboard and guide

void TestDocumentMenus::copyThenPasteIntoAnotherWindow()
{
    winCurveEditor *source = frontWindow();
    cCurve &s = *source->editor()->curve;
    // A three-point curve with a distinct id, label and points, so the paste can be seen in every
    // field of the target.
    s.ControlPoints = 3;
    s.id = 42;
    s.label = QStringLiteral("Swell");
    *s.controlPoint[0] = Point(0.1, 0.9, 0);
    *s.controlPoint[1] = Point(0.35, 0.25, 1);
    *s.controlPoint[2] = Point(0.875, 0.5, 2);
    source->UpdateUIFromCurve();
    source->editor()->setFocus();
    refresh();
    QTest::keyClick(source, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // The clipboard holds exactly the curve's JSON text, and no image.
    QCOMPARE(copied, jsonOf(s));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
    // Copy changes nothing in the window.
    QVERIFY(source->editor()->undo.empty());

    winCurveEditor *target = frontWindow();
    cCurve &t = *target->editor()->curve;
    // The target has four points, with D set apart. A paste of a three-point curve leaves D as it
    // was.
    t.ControlPoints = 4;
    *t.controlPoint[3] = Point(0.95, 0.05, 3);
    target->UpdateUIFromCurve();
    target->editor()->ClearUndoRedo();
    target->editor()->setFocus();
    refresh();
    QCOMPARE(item("EditPaste")->text(), QStringLiteral("&Paste Curve"));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(jsonOf(t), copied);
    QCOMPARE(t.controlPoint[3]->X, 0.95); // not carried: kept
    QCOMPARE(target->tfCurveNumber()->text(), QStringLiteral("42"));
    QCOMPARE(target->tfCurveName()->text(), QStringLiteral("Swell"));
    // The mode pop-up index is the point count minus one: three points give index 2, and four give
    // 3.
    QCOMPARE(target->mEditorMode()->currentIndex(), 2);
    QCOMPARE(target->ControlPointB()->Y(), 0.25);
    QCOMPARE(target->editor()->undo.size(), size_t(1));
    QCOMPARE(target->editor()->undo.back().description, QStringLiteral("Paste Curve"));
    QVERIFY(target->ContentsChanged());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Paste Curve"));

    // One undo brings the curve back as it was, one redo the pasted one.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // Undo restores the target's own curve: id 1 and four points.
    QCOMPARE(t.id, qint64(1));
    QCOMPARE(t.ControlPoints, qint64(4));
    QCOMPARE(target->mEditorMode()->currentIndex(), 3);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(jsonOf(t), copied);

    // Pasting into the same window again still records the step and ends the redo history.
    target->editor()->redo.emplace_back(std::make_shared<Json::Object>(t.AsJSON()),
                                        QStringLiteral("Something"));
    QVERIFY(target->_EditPaste_Action());
    QCOMPARE(target->editor()->undo.back().description, QStringLiteral("Paste Curve"));
    QVERIFY(target->editor()->redo.empty());
}

void TestDocumentMenus::pasteOfAnAutomationCurveBringsItsUnits()
{
    winCurveEditor *source = frontWindow();
    setKind(source, 0);
    source->editor()->curve->unitsDistance = QStringLiteral("ft");
    source->editor()->curve->unitsTime = QStringLiteral("m");
    // Copies through the command directly. The source's automation curve has units ft and m, and a
    // distance of 120 from setKind.
    QVERIFY(source->_EditCopy_Action());

    winCurveEditor *target = frontWindow();
    QVERIFY(target->_EditPaste_Action());
    const cCurve &t = *target->editor()->curve;
    QCOMPARE(t.ControlPoints, qint64(0));
    QCOMPARE(t.autoDistance, 120.0);
    QCOMPARE(t.unitsDistance, QStringLiteral("ft"));
    QCOMPARE(target->AutomationTrack()->unitsTime()->text(), QStringLiteral("m"));
    // An automation paste carries its units and shows the automation track in the target.
    QVERIFY(target->AutomationTrack()->isVisible());

    // A Bezier curve carries no units: the target keeps its own.
    target->editor()->curve->unitsDistance = QStringLiteral("cm");
    setClipboardText(curveText(3, "Three", 0.5, 0.5, "1.0"));
    QVERIFY(target->_EditPaste_Action());
    QCOMPARE(t.ControlPoints, qint64(1));
    QCOMPARE(t.unitsDistance, QStringLiteral("cm"));
}

void TestDocumentMenus::pasteAsGuide()
{
    winCurveEditor *w = frontWindow();
    // The window is made to look saved, so ContentsChanged would reveal a guide paste that touched
    // the document.
    w->File = dir.filePath(QStringLiteral("g.curv"));
    w->LastSaveData = jsonOf(*w->editor()->curve);
    w->UpdateContentIndicator();
    const QString curve = jsonOf(*w->editor()->curve);
    QVERIFY(!w->viewOpts()->cbGuideCurve()->isEnabled());

    setClipboardText(curveText(8, "Guide", 0.9, 0.1, "1.0"));
    refresh();
    // Ctrl+Shift+V is the Paste as Guide shortcut.
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w->editor()->guideCurve);
    QCOMPARE(w->editor()->guideCurve->id, qint64(8));
    QCOMPARE(w->editor()->guideCurve->controlPoint[0]->X, 0.9);
    // The guide is a separate object from the document's curve.
    QVERIFY(w->editor()->guideCurve != w->editor()->curve);
    QVERIFY(w->viewOpts()->cbGuideCurve()->isEnabled());
    QVERIFY(w->viewOpts()->GuideCurve());
    QVERIFY(w->editor()->DrawGuideCurve);
    // The document is untouched.
    QCOMPARE(jsonOf(*w->editor()->curve), curve);
    QVERIFY(w->editor()->undo.empty());
    QVERIFY(!w->ContentsChanged());
    QVERIFY(item("EditClearGuideCurve")->isEnabled());

    // A second one replaces the first.
    const std::shared_ptr<cCurve> first = w->editor()->guideCurve;
    setClipboardText(curveText(9, "Other", 0.2, 0.2, "1.0"));
    QVERIFY(w->_EditPasteCurveasGuide_Action());
    QCOMPARE(w->editor()->guideCurve->id, qint64(9));
    QVERIFY(w->editor()->guideCurve != first);

    // A clipboard that holds no usable curve leaves the guide alone.
    for (const QString &text : {curveText(4, "New", 0.5, 0.5, "1.5"), QStringLiteral("words"),
                                QStringLiteral(R"({"object":"FlexigraphCollection"})")}) {
        setClipboardText(text);
        QVERIFY(!w->_EditPasteCurveasGuide_Action());
        QCOMPARE(w->editor()->guideCurve->id, qint64(9));
    }
}

void TestDocumentMenus::pasteAsGuideKeepsAnUncheckedBox()
{
    winCurveEditor *w = frontWindow();
    setClipboardText(curveText(8, "Guide", 0.9, 0.1, "1.0"));
    QVERIFY(w->_EditPasteCurveasGuide_Action());
    // The user unchecks the guide box. Later guide pastes must respect that choice.
    QTest::mouseClick(w->viewOpts()->cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!w->viewOpts()->GuideCurve());
    QVERIFY(!w->editor()->DrawGuideCurve);
    setClipboardText(curveText(9, "Next", 0.2, 0.2, "1.0"));
    QVERIFY(w->_EditPasteCurveasGuide_Action());
    QCOMPARE(w->editor()->guideCurve->id, qint64(9));
    QVERIFY(!w->viewOpts()->GuideCurve());
    QVERIFY(!w->editor()->DrawGuideCurve);

    // Without a guide, a refused paste never ticks or enables the box.
    winCurveEditor *plain = frontWindow();
    QTest::mouseClick(plain->viewOpts()->cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(plain->viewOpts()->GuideCurve()); // disabled: the click did nothing
    // A picture holds no text, so the paste is refused.
    setClipboardPicture();
    QVERIFY(!plain->_EditPasteCurveasGuide_Action());
    QVERIFY(!plain->editor()->guideCurve);
    QVERIFY(!plain->viewOpts()->cbGuideCurve()->isEnabled());
}

void TestDocumentMenus::clearGuide()
{
    winCurveEditor *w = frontWindow();
    setClipboardText(curveText(8, "Guide", 0.9, 0.1, "1.0"));
    QVERIFY(w->_EditPasteCurveasGuide_Action());
    // The guide is hidden before it is cleared, to show that Clear does not depend on the box
    // being checked.
    QTest::mouseClick(w->viewOpts()->cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!w->viewOpts()->GuideCurve());
    refresh();
    QVERIFY(item("EditClearGuideCurve")->isEnabled());

    // Ctrl+Escape clears the guide. The box becomes disabled and its property goes back to true.
    QTest::keyClick(w, Qt::Key_Escape, Qt::ControlModifier);
    QVERIFY(!w->editor()->guideCurve);
    QVERIFY(!w->viewOpts()->cbGuideCurve()->isEnabled());
    QVERIFY(w->viewOpts()->GuideCurve());
    // Clearing the guide is no document edit, and its menu item turns off.
    QVERIFY(w->editor()->undo.empty());
    QVERIFY(!item("EditClearGuideCurve")->isEnabled());
    // Nothing to clear: still handled.
    QVERIFY(w->_EditClearGuideCurve_Action());
    QVERIFY(!w->editor()->guideCurve);
}

// ---------------------------------------------------------------------------------------------
// Duplicate, close, console export

void TestDocumentMenus::duplicate_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("distance"); // of the copy
    QTest::addColumn<QString>("time");

    // The Bezier object carries no units: the copy has those of a new curve.
    QTest::newRow("Bezier") << qint64(2) << "cm"
                            << "h";
    QTest::newRow("automation") << qint64(0) << "ft"
                                << "m";
}

void TestDocumentMenus::duplicate()
{
    QFETCH(qint64, kind);
    QFETCH(QString, distance);
    QFETCH(QString, time);

    // Three windows, with the source in the middle. The source is activated again after last, so
    // the test shows the copy is appended after last, not placed next to the source.
    winCurveEditor *first = frontWindow();
    winCurveEditor *source = frontWindow();
    winCurveEditor *last = app.openWindow();
    source->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(source));
    cCurve &s = *source->editor()->curve;
    setKind(source, kind);
    s.id = 12;
    s.label = QStringLiteral("Twelve");
    s.unitsDistance = QStringLiteral("ft");
    s.unitsTime = QStringLiteral("m");
    *s.controlPoint[1] = Point(0.7, 0.1, 1);
    *s.controlPoint[2] = Point(0.3, 0.3, 2); // inactive: not carried
    source->UpdateUIFromCurve();
    // The source looks saved, with a file, the json format, saved data and one undo step. None of
    // these may pass to the copy.
    source->File = dir.filePath(QStringLiteral("source.curv"));
    source->FileFormat = QStringLiteral("json");
    source->LastSaveData = jsonOf(s);
    source->editor()->SaveUndoState(QStringLiteral("Something"), true);
    // A guide and the 8-bit view option are set on the source. The copy must take neither.
    setClipboardText(curveText(8, "Guide", 0.9, 0.1, "1.0"));
    QVERIFY(source->_EditPasteCurveasGuide_Action());
    QTest::mouseClick(source->viewOpts()->cb8BitResolution(), Qt::LeftButton, {}, QPoint(8, 10));
    // The preferences change only after the source's units are set, so a copy showing cm and h
    // reveals units taken from the preferences.
    app.prefs->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("cm"));
    app.prefs->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("h"));
    const QString sourceText = jsonOf(s);
    source->editor()->setFocus();
    refresh();

    QTest::keyClick(source, Qt::Key_D, Qt::ControlModifier);

    QCOMPARE(app.windows.size(), 4);
    QCOMPARE(app.windows.at(0).data(), first);
    QCOMPARE(app.windows.at(1).data(), source);
    QCOMPARE(app.windows.at(2).data(), last);
    winCurveEditor *copy = app.windows.at(3);
    QVERIFY(copy->isVisible());
    const cCurve &c = *copy->editor()->curve;
    QCOMPARE(jsonOf(c), sourceText);
    QVERIFY(copy->editor()->curve != source->editor()->curve);
    QCOMPARE(c.unitsDistance, distance);
    QCOMPARE(c.unitsTime, time);
    QCOMPARE(c.controlPoint[2]->X, 0.6); // a new curve's point C
    QCOMPARE(copy->Title(), QStringLiteral("untitled"));
    QVERIFY(copy->File.isEmpty());
    // The copy gets the default format, while the source's format is json.
    QCOMPARE(copy->FileFormat, QStringLiteral("flxgph"));
    QVERIFY(copy->LastSaveData.isEmpty());
    QVERIFY(copy->ContentsChanged());
    QVERIFY(copy->editor()->undo.empty() && copy->editor()->redo.empty());
    QVERIFY(!copy->editor()->guideCurve);
    QVERIFY(!copy->viewOpts()->EightBitResolution());
    // The mode index for Bezier kinds is kind − 1, so kind 2 gives 1. An automation curve gives
    // index 4.
    QCOMPARE(copy->mEditorMode()->currentIndex(), kind == 0 ? 4 : int(kind - 1));
    QCOMPARE(copy->tfCurveName()->text(), QStringLiteral("Twelve"));
    // Not connected, so the copy's console strip shows its first page.
    QCOMPARE(copy->consoleState()->currentIndex(), 0);
    // The source is as it was.
    QCOMPARE(jsonOf(s), sourceText);
    QCOMPARE(source->editor()->undo.size(), size_t(1));
    QCOMPARE(source->Title(), QStringLiteral("source.curv"));

    // Independent: an edit of the copy stays there.
    copy->editor()->curve->label = QStringLiteral("Changed");
    QCOMPARE(s.label, QStringLiteral("Twelve"));

    // Closing the copy leaves the list as it was before.
    dialogs->answers << Dialogs::Answer::Alternate; // Don't Save
    // The scripted answer serves the save prompt of the copy, which counts as changed.
    QVERIFY(copy->close());
    QCOMPARE(app.windows.size(), 3);
    QCOMPARE(app.windows.at(2).data(), last);
}

void TestDocumentMenus::duplicateWhileConnected()
{
    app.connected = true;
    // The show name contains markup, so the test can show that the copy displays it as plain text.
    app.remoteAddress = QStringLiteral("10.101.1.50");
    app.eosShowName = QStringLiteral("<b>Show</b>");
    app.eosUser = 7;
    winCurveEditor *source = frontWindow();
    QVERIFY(source->_FileDuplicateCurve_Action());
    winCurveEditor *copy = app.windows.last();
    QVERIFY(copy != source);
    // While connected, the copy's strip opens on page 1 with the console's details filled in.
    QCOMPARE(copy->consoleState()->currentIndex(), 1);
    QCOMPARE(copy->consoleShowName()->text(), QStringLiteral("<b>Show</b>"));
    QCOMPARE(copy->consoleShowName()->textFormat(), Qt::PlainText);
    QCOMPARE(copy->consoleIP()->text(), QStringLiteral("10.101.1.50"));
    QCOMPARE(copy->consoleUser()->text(), QStringLiteral("7"));
    // The shared application state is put back, so later tests start disconnected, with an empty
    // show name and user 0.
    app.connected = false;
    app.eosShowName.clear();
    app.eosUser = 0;
}

void TestDocumentMenus::closeWindow()
{
    // Unchanged: closes without asking.
    winCurveEditor *saved = frontWindow();
    saved->File = dir.filePath(QStringLiteral("c.curv"));
    saved->LastSaveData = jsonOf(*saved->editor()->curve);
    saved->UpdateContentIndicator();
    // The window is deleted after the close, not during it. QTRY_VERIFY waits for the guarded
    // pointer to clear.
    QPointer<winCurveEditor> alive(saved);
    refresh();
    // Ctrl+W on an unchanged, saved window closes it without any dialog.
    QTest::keyClick(saved, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(dialogs->calls.isEmpty());
    QVERIFY(app.windows.isEmpty());
    QTRY_VERIFY(!alive);

    // Changed: the prompt; Cancel keeps it, and the command was still handled.
    winCurveEditor *changed = frontWindow();
    dialogs->answers << Dialogs::Answer::Cancel;
    QTest::keyClick(changed, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert), 1);
    QVERIFY(changed->isVisible());
    QCOMPARE(app.windows.size(), 1);
    dialogs->answers << Dialogs::Answer::Alternate;
    // The direct command also returns true. With the Alternate answer (Don't Save), the window
    // closes.
    QVERIFY(changed->_FileCloseWIndow_Action());
    QVERIFY(app.windows.isEmpty());
}

void TestDocumentMenus::consoleButtons()
{
    winCurveEditor *back = frontWindow();
    winCurveEditor *w = frontWindow();
    QStackedWidget *strip = w->consoleState();

    // Not connected: the strip's one button asks for the connect sheet over this window, and a
    // press in another window asks again, over that one.
    QCOMPARE(strip->currentIndex(), 0);
    QTest::mouseClick(w->btnConsoleConnect(), Qt::LeftButton);
    QCOMPARE(app.connectSheetParents.size(), 1);
    QCOMPARE(app.connectSheetParents.at(0).data(), w);
    QTest::mouseClick(back->btnConsoleConnect(), Qt::LeftButton);
    QCOMPARE(app.connectSheetParents.size(), 2);
    QCOMPARE(app.connectSheetParents.at(1).data(), back);
    QVERIFY(app.exportSheetWindows.isEmpty());
    QCOMPARE(app.disconnectCalls, 0);

    // Connected, as the application shows it: Save Curve As... asks for an export sheet over
    // this window, with the curve as it stands; each press asks for a new one.
    app.connected = true;
    // The page is switched by hand, as the application would switch it after connecting.
    strip->setCurrentIndex(1);
    w->editor()->curve->id = 12;
    // The label's spaces reach the export sheet exactly as they are, as the recorded pair shows.
    w->editor()->curve->label = QStringLiteral("  Twelve  ");
    w->UpdateUIFromCurve();
    // The undo count is kept, so the test can show that opening the export sheet records no step.
    const size_t undoSteps = w->editor()->undo.size();
    QTest::mouseClick(w->btnConsoleSave(), Qt::LeftButton);
    QTest::mouseClick(w->btnConsoleSave(), Qt::LeftButton);
    QCOMPARE(app.exportSheetWindows.size(), 2);
    QCOMPARE(app.exportSheetWindows.at(0).data(), w);
    QCOMPARE(app.exportSheetWindows.at(1).data(), w);
    QCOMPARE(app.exportSheetCurves.at(0), qMakePair(qint64(12), QStringLiteral("  Twelve  ")));
    // Opening the sheet is no edit.
    QCOMPARE(w->editor()->undo.size(), undoSteps);
    QCOMPARE(app.connectSheetParents.size(), 2);

    // Disconnect asks the link to close and leaves the strip to the link's report.
    QTest::mouseClick(w->btnConsoleDisconnect(), Qt::LeftButton);
    QCOMPARE(app.disconnectCalls, 1);
    // Disconnect leaves the strip on page 1. Changing the page is left to the link's report.
    QCOMPARE(strip->currentIndex(), 1);
    QCOMPARE(app.exportSheetWindows.size(), 2);

    // The keyboard presses them as well.
    w->btnConsoleSave()->setFocus();
    // Space on the focused button presses it, as a click does.
    QTest::keyClick(w->btnConsoleSave(), Qt::Key_Space);
    QCOMPARE(app.exportSheetWindows.size(), 3);
}

void TestDocumentMenus::exportViaOscPressesTheConsoleButtons()
{
    winCurveEditor *w = frontWindow();
    // The spies count the button presses. The OSC export command works by pressing one of the two
    // buttons.
    QSignalSpy connectPressed(w->btnConsoleConnect(), &QPushButton::clicked);
    QSignalSpy savePressed(w->btnConsoleSave(), &QPushButton::clicked);
    const QKeySequence keys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E);
    // The OSC export shortcut is Ctrl+Alt+Shift+E.
    QCOMPARE(item("FileExportCurveViaOSC")->shortcut(), keys);

    // Not connected: the connect sheet over this window.
    QTest::keySequence(w, keys);
    QCOMPARE(connectPressed.size(), 1);
    QCOMPARE(savePressed.size(), 0);
    QCOMPARE(app.connectSheetParents.size(), 1);
    QCOMPARE(app.connectSheetParents.first().data(), w);
    QVERIFY(app.exportSheetWindows.isEmpty());

    // Connected: the export sheet. The link decides, not the page the strip shows.
    app.connected = true;
    refresh();
    // The strip still shows page 0, yet the command opens the export sheet, because it goes by the
    // link state.
    QCOMPARE(w->consoleState()->currentIndex(), 0);
    QTest::keySequence(w, keys);
    QCOMPARE(savePressed.size(), 1);
    QCOMPARE(connectPressed.size(), 1);
    QCOMPARE(app.exportSheetWindows.size(), 1);
    QCOMPARE(app.exportSheetWindows.first().data(), w);

    // The command itself, as the menu runs it, is handled either way.
    QVERIFY(w->_FileExportCurveViaOSC_Action());
    QCOMPARE(app.exportSheetWindows.size(), 2);
    app.connected = false;
    // When disconnected, the direct command asks for a second connect sheet and never disconnects.
    QVERIFY(w->_FileExportCurveViaOSC_Action());
    QCOMPARE(app.connectSheetParents.size(), 2);
    QCOMPARE(app.disconnectCalls, 0);
}

void TestDocumentMenus::exportViaOscTakesTheNumberBeingTyped()
{
    // The shortcut leaves the focus in the field being typed into; the sheet still gets what the
    // window shows, recorded as the edit it is.
    winCurveEditor *w = frontWindow();
    app.connected = true;
    refresh();
    // Typing 42 into the number field and then clicking into the label commits the number. The
    // label is left uncommitted.
    clickInto(w->tfCurveNumber());
    w->tfCurveNumber()->selectAll();
    QTest::keyClicks(w->tfCurveNumber(), QStringLiteral("42"));
    clickInto(w->tfCurveName());
    w->tfCurveName()->selectAll();
    QTest::keyClicks(w->tfCurveName(), QStringLiteral("Being typed"));
    // The typed label has not reached the curve yet. The curve still holds the default label.
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Untitled Curve"));
    const size_t undoSteps = w->editor()->undo.size();

    // The shortcut is sent from inside the label field. It commits the label as one "Change Label"
    // step and leaves the focus in the field.
    QTest::keySequence(w->tfCurveName(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E));
    QCOMPARE(app.exportSheetWindows.size(), 1);
    QCOMPARE(app.exportSheetCurves.first(), qMakePair(qint64(42), QStringLiteral("Being typed")));
    QCOMPARE(w->editor()->undo.size(), undoSteps + 1); // the label; the number was committed
    QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Label"));
    QCOMPARE(QApplication::focusWidget(), w->tfCurveName());
}

// ---------------------------------------------------------------------------------------------
// Shortcuts

void TestDocumentMenus::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Check>("check");

    // Builds a check that exactly one dialog was shown, carrying the given title.
    const auto dialogTitle = [](const char *title) {
        return Check([title](TestDocumentMenus *t, winCurveEditor *) {
            QCOMPARE(t->dialogs->calls.size(), 1);
            QCOMPARE(t->dialogs->calls.first().text, QLatin1String(title));
        });
    };
    // One menu command as a row source: a display name, its keys, the check to run after the key
    // press, and whether it applies when connected.
    struct Command
    {
        const char *name;
        QKeySequence keys;
        Check check;
        bool whileConnected; // the check holds with the console connected as well
    };
    // For each command the check runs after the key press on a fresh window. The two commands that
    // need a disconnected console are marked false.
    const QList<Command> commands = {
        {"Ctrl+0 HD grid", Qt::CTRL | Qt::Key_0,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(!w->editor()->DrawHDGrid); }, true},
        {"Ctrl+1 Bezier", Qt::CTRL | Qt::Key_1,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(!w->editor()->DrawBezier); }, true},
        {"Ctrl+2 Eos curve", Qt::CTRL | Qt::Key_2,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(!w->editor()->DrawEOSCurve); }, true},
        {"Ctrl+3 8-bit curve", Qt::CTRL | Qt::Key_3,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(w->editor()->Draw8BCurve); }, true},
        {"Ctrl+8 handles", Qt::CTRL | Qt::Key_8,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(!w->editor()->DrawHandles); }, true},
        {"Ctrl+9 handle paths", Qt::CTRL | Qt::Key_9,
         [](TestDocumentMenus *, winCurveEditor *w) { QVERIFY(!w->editor()->DrawHandlePaths); },
         true},
        {"Ctrl+E ASCII export", Qt::CTRL | Qt::Key_E, dialogTitle("ASCII Curve Export"), true},
        {"Ctrl+Alt+E JSON export", Qt::CTRL | Qt::ALT | Qt::Key_E, dialogTitle("JSON Curve Export"),
         true},
        {"Ctrl+Alt+S Save Into", Qt::CTRL | Qt::ALT | Qt::Key_S, dialogTitle("Save Curve Into"),
         true},
        {"Ctrl+I guide import", Qt::CTRL | Qt::Key_I, dialogTitle("Import Guide Curve"), true},
        {"Ctrl+Shift+S Save As", Qt::CTRL | Qt::SHIFT | Qt::Key_S, dialogTitle("Save Curve As..."),
         true},
        {"Ctrl+D duplicate", Qt::CTRL | Qt::Key_D,
         [](TestDocumentMenus *t, winCurveEditor *) { QCOMPARE(t->app.windows.size(), 2); }, true},
        {"Ctrl+Alt+Shift+E export via OSC, not connected",
         Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E,
         [](TestDocumentMenus *t, winCurveEditor *w) {
             QCOMPARE(t->app.connectSheetParents.size(), 1);
             QCOMPARE(t->app.connectSheetParents.first().data(), w);
             QVERIFY(t->app.exportSheetWindows.isEmpty());
         },
         false},
        {"Ctrl+Alt+Shift+E export via OSC, connected", Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E,
         [](TestDocumentMenus *t, winCurveEditor *w) {
             QCOMPARE(t->app.exportSheetWindows.size(), 1);
             QCOMPARE(t->app.exportSheetWindows.first().data(), w);
         },
         true},
        {"Ctrl+K connect", Qt::CTRL | Qt::Key_K,
         [](TestDocumentMenus *t, winCurveEditor *w) {
             QCOMPARE(t->app.connectSheetParents.size(), 1);
             QCOMPARE(t->app.connectSheetParents.first().data(), w);
         },
         false},
    };
    // Copy Curve, unless a field of the title strip or of a point is being edited: then Copy is
    // off and, with nothing selected in the field, the key copies nothing.
    const Check copiesTheCurve = [](TestDocumentMenus *, winCurveEditor *w) {
        QCOMPARE(QGuiApplication::clipboard()->text(), jsonOf(*w->editor()->curve));
    };
    const Check copiesNothing = [](TestDocumentMenus *, winCurveEditor *) {
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    };

    // Wherever the focus is in the window, the fields included: a field's own editing keys (such
    // as Ctrl+E for the end of the line) never stand before a shortcut of the menus.
    const char *const focuses[] = {"canvas",   "mode pop-up", "sidebar",   "label",
                                   "number",   "point A x",   "point D y", "acceleration",
                                   "distance", "console user"};
    // Every focus is combined with every command that applies, plus a Ctrl+C row. Only the
    // "console user" focus runs connected.
    for (const char *focus : focuses) {
        const QString where = QLatin1String(focus);
        const bool connected = where == QLatin1String("console user");
        for (const Command &c : commands) {
            // Rows named ", connected" need the link. Rows with whileConnected false are skipped
            // when connected. So "label" keeps the disconnected OSC row and Ctrl+K, and "console
            // user" keeps only the connected OSC row.
            const bool needsConnection = QByteArray(c.name).endsWith(", connected");
            if (connected ? !c.whileConnected : needsConnection)
                continue;
            // An automation curve has no handles to show.
            const bool handles = QByteArray(c.name).contains("handle");
            // The handle rows are dropped for the two automation fields. Canvas, for example, gets
            // fourteen command rows, while acceleration gets twelve.
            if (handles
                && (where == QLatin1String("acceleration") || where == QLatin1String("distance")))
                continue;
            QTest::addRow("%s, focus %s", c.name, focus) << c.keys << where << c.check;
        }
        // Only the label, number and point fields turn Copy off. The automation fields and the
        // console user field still copy the curve.
        const bool edited = where == QLatin1String("label") || where == QLatin1String("number")
            || where.startsWith(QLatin1String("point"));
        QTest::addRow("Ctrl+C copy, focus %s", focus) << QKeySequence(Qt::CTRL | Qt::Key_C) << where
                                                      << (edited ? copiesNothing : copiesTheCurve);
    }
}

void TestDocumentMenus::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focus);
    QFETCH(Check, check);

    winCurveEditor *w = frontWindow();
    // The acceleration and distance fields belong to the automation track, so they need kind 0.
    // The others use four points, so the fields of points A and D exist.
    if (focus == QLatin1String("acceleration") || focus == QLatin1String("distance"))
        setKind(w, 0);
    else
        setKind(w, 4);
    // The console user field is on the strip's connected page, which is shown by hand here.
    if (focus == QLatin1String("console user")) {
        app.connected = true;
        w->consoleState()->setCurrentIndex(1);
    }

    // The filter lives for the whole test function, so it outlasts the key sequence sent to the
    // field it is installed on.
    ClaimsEveryKey claims;
    QWidget *target = nullptr;
    if (focus == QLatin1String("canvas"))
        target = w->editor();
    else if (focus == QLatin1String("mode pop-up"))
        target = w->mEditorMode();
    else if (focus == QLatin1String("sidebar"))
        target = w->Rectangle1();
    else if (focus == QLatin1String("label"))
        target = w->tfCurveName();
    else if (focus == QLatin1String("number"))
        target = w->tfCurveNumber();
    else if (focus == QLatin1String("point A x"))
        target = w->ControlPointA()->tfX();
    else if (focus == QLatin1String("point D y"))
        target = w->ControlPointD()->tfY();
    else if (focus == QLatin1String("acceleration"))
        target = w->AutomationTrack()->tfAcel();
    else if (focus == QLatin1String("distance"))
        target = w->AutomationTrack()->tfDistance();
    else
        target = w->consoleUser();
    // Line edits get the focus by a click, as the user gives it. The filter is installed only on
    // them.
    if (qobject_cast<QLineEdit *>(target)) {
        clickInto(target);
        target->installEventFilter(&claims);
    } else if (target == w->Rectangle1()) {
        // The sidebar is clicked at (75, 465) to give it the focus. Other widgets take focus as if
        // tabbed to.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(75, 465));
    } else {
        target->setFocus(Qt::TabFocusReason);
    }
    // The row is meaningful only if the focus really landed on the intended widget.
    QCOMPARE(QApplication::focusWidget(), target);

    dialogs->files << QString(); // a dialog the command shows is cancelled
    // The keys go to the window handle, as the platform delivers them, so they reach whatever
    // widget has the focus.
    QTest::keySequence(w->windowHandle(), keys);
    check(this, w);
}

void TestDocumentMenus::fieldsKeepTheirEditingKeys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    // Each row gives the field, the clipboard text set beforehand (empty for none), whether the
    // field's text is selected, the keys, and the expected field text, clipboard and top undo
    // step.
    QTest::addColumn<QString>("stepAfter"); // the top undo step afterwards, "" for none

    const QKeySequence copy(Qt::CTRL | Qt::Key_C), cut(Qt::CTRL | Qt::Key_X),
        paste(Qt::CTRL | Qt::Key_V), all(Qt::CTRL | Qt::Key_A);
    // The field's own keys while it holds what they act on; the curve is not copied or pasted.
    QTest::newRow("copy in the label, all selected") << "label"
                                                     << "" << true << copy << "Untitled Curve"
                                                     << "Untitled Curve"
                                                     << "";
    // Cut empties the field but leaves the curve alone: the label is not committed while the field
    // keeps the focus.
    QTest::newRow("cut from the label, all selected") << "label"
                                                      << "" << true << cut << ""
                                                      << "Untitled Curve"
                                                      << "";
    QTest::newRow("paste text into the label") << "label"
                                               << "Intro" << true << paste << "Intro"
                                               << "Intro"
                                               << "";
    QTest::newRow("copy in a point's field, all selected") << "point"
                                                           << "" << true << copy << "0.2"
                                                           << "0.2"
                                                           << "";
    // Pasting 0.7 over point A's x records the step "Change Point A.x", whose default x is 0.2.
    QTest::newRow("paste a number into a point's field") << "point"
                                                         << "0.7" << true << paste << "0.7"
                                                         << "0.7"
                                                         << "Change Point A.x";
    // With nothing selected first, Ctrl+A selects the whole "1" in the number field.
    QTest::newRow("select all in the number field") << "number"
                                                    << "" << false << all << "1"
                                                    << ""
                                                    << "";
    // With nothing to act on, the menu's item: Copy and Paste are off while a field is edited
    // (nothing on the clipboard is a curve), so nothing happens.
    QTest::newRow("copy in the label, nothing selected") << "label"
                                                         << "" << false << copy << "Untitled Curve"
                                                         << ""
                                                         << "";
    QTest::newRow("paste into the label, empty clipboard")
        << "label"
        << "" << true << paste << "Untitled Curve"
        << ""
        << "";
}

void TestDocumentMenus::fieldsKeepTheirEditingKeys()
{
    QFETCH(QString, field);
    QFETCH(QString, clipboard);
    QFETCH(bool, selectAll);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, stepAfter);

    winCurveEditor *w = frontWindow();
    // The "point" field means point A's x field.
    QLineEdit *f = field == QLatin1String("label") ? w->tfCurveName()
        : field == QLatin1String("number")         ? w->tfCurveNumber()
                                                   : w->ControlPointA()->tfX();
    clickInto(f);
    if (selectAll)
        f->selectAll();
    // An empty clipboard column leaves the clipboard as init cleared it.
    if (!clipboard.isEmpty())
        setClipboardText(clipboard);
    const std::string curveBefore = jsonOf(*w->editor()->curve).toStdString();

    QTest::keySequence(w->windowHandle(), keys);

    QCOMPARE(f->text(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    // Compares the top undo step's description, or an empty string when there is no step.
    QCOMPARE(w->editor()->undo.empty() ? QString() : w->editor()->undo.back().description,
             stepAfter);
    // When no step is expected, the curve text must be exactly as before.
    if (stepAfter.isEmpty())
        QCOMPARE(jsonOf(*w->editor()->curve).toStdString(), curveBefore);
    // After Ctrl+A the selection is the whole field text.
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_A))
        QCOMPARE(f->selectedText(), textAfter);
    // Whatever the key did, the field keeps the focus.
    QCOMPARE(QApplication::focusWidget(), f);
}

// QTEST_MAIN supplies main with a QApplication, which the widget tests need.
QTEST_MAIN(TestDocumentMenus)
#include "tst_documentmenus.moc"
