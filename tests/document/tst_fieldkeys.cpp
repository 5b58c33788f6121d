// The keys a user presses with the focus in a field of the document window: a menu looked at with
// the keyboard leaves the edit alone, a point field takes a minus and every refused key beeps,
// keys after a number the program wrote hold to the field's rule, every paste key pastes a curve
// on the clipboard as the curve, a pasted number loses the blanks and line break around it, a
// label is one line, and a field shows its number from the start once the focus has left it.
// Everything goes through the shown window, as the window system delivers it.

#include "DocumentTestApp.h"

#include "document/DocumentControls.h"

#include "automation/ccAutomationTrack.h"
#include "editor/ccControlPoint.h"
#include "model/JsonWriter.h"
#include "model/Numbers.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTestEventList>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

using Field = std::function<QLineEdit *(winCurveEditor *)>;
using Value = std::function<double(const cCurve &)>;
// Something the program does to a window: writes its fields, say.
using Action = std::function<void(winCurveEditor *)>;

Field numberField()
{
    return [](winCurveEditor *w) { return w->tfCurveNumber(); };
}
Field labelField()
{
    return [](winCurveEditor *w) { return w->tfCurveName(); };
}
Field pointField(char letter, char axis)
{
    return [letter, axis](winCurveEditor *w) {
        ccControlPoint *const panels[4] = {w->ControlPointA(), w->ControlPointB(),
                                           w->ControlPointC(), w->ControlPointD()};
        ccControlPoint *p = panels[letter - 'A'];
        return axis == 'x' ? p->tfX() : p->tfY();
    };
}
Field automationField(QLineEdit *(ccAutomationTrack::*field)() const)
{
    return [field](winCurveEditor *w) { return (w->AutomationTrack()->*field)(); };
}
// The console strip's user field, on the page the strip shows while a console is connected.
Field userField()
{
    return [](winCurveEditor *w) {
        w->consoleState()->setCurrentIndex(1);
        return w->consoleUser();
    };
}

// The curve's coordinate of control point i (0 to 3) shown in that point's field.
Value pointValue(int i, char axis)
{
    return [i, axis](const cCurve &c) {
        return axis == 'x' ? c.controlPoint[size_t(i)]->X : c.controlPoint[size_t(i)]->Y;
    };
}

// A curve of another window, as Copy Curve puts it on the clipboard.
QString copiedCurve()
{
    cCurve c;
    c.ControlPoints = 1;
    c.id = 9;
    c.label = QStringLiteral("Pasted");
    *c.controlPoint[0] = Point(0.125, 0.875, 0);
    return *Json::text(c.AsJSON());
}

// Gives a field the keyboard focus as the user does, with a click, and selects its text with the
// keys.
void clickAndSelectAll(QLineEdit *field)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
}

// A click on the empty part of the sidebar, which takes the focus from every field.
void clickSidebar(winCurveEditor *w)
{
    QTest::mouseClick(w->Rectangle1(), Qt::LeftButton, {}, QPoint(75, 465));
}

QString shownCaption(const QAction *a)
{
    return a->text().remove(QLatin1Char('&'));
}

// Presses keys on the window as the window system delivers them: "Alt" alone (pressed and
// released), "AltGr+@" (a layout's third level: the character with the group-switch modifier
// that X11 sends instead of Alt), or a key with its modifiers ("Alt+V", "Alt+Shift+V", "Right"),
// in turn, separated by ", ".
void pressKeys(QWindow *win, const QString &keys)
{
    for (const QString &k : keys.split(QStringLiteral(", "))) {
        if (k == QLatin1String("Alt")) {
            QTest::keyPress(win, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(win, Qt::Key_Alt, Qt::NoModifier);
        } else if (k.startsWith(QLatin1String("AltGr+"))) {
            QTest::keyClick(win, k.back().toLatin1(), Qt::GroupSwitchModifier);
        } else {
            const QKeyCombination key = QKeySequence(k)[0];
            QTest::keyClick(win, key.key(), key.keyboardModifiers());
        }
        QCoreApplication::processEvents();
    }
}

} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(Action)

class TestFieldKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyboardMenuLeavesTheEditAlone_data();
    void keyboardMenuLeavesTheEditAlone();
    void altLetters_data();
    void altLetters();
    void typedNumbers_data();
    void typedNumbers();
    void keysAfterAWrittenNumber_data();
    void keysAfterAWrittenNumber();
    void refusedKeysBeep_data();
    void refusedKeysBeep();
    void pasteKey_data();
    void pasteKey();
    void labelIsOneLine_data();
    void labelIsOneLine();
    void labelFromAFileStaysAsItIs();
    void leftFieldShowsItsStart_data();
    void leftFieldShowsItsStart();
    void guideSaysWhatCtrlCCopies_data();
    void guideSaysWhatCtrlCCopies();

private:
    // A shown, active window on a curve of the kind (4: four points, 0: automation), numbered 5
    // and labelled "Start", without history.
    winCurveEditor *window(qint64 kind);

    QTemporaryDir dir;
    DocumentTestApp app;
    ScriptedDialogs *dialogs = nullptr;
};

void TestFieldKeys::initTestCase()
{
    QVERIFY(dir.isValid());
    app.setUp(dir);
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestFieldKeys::init()
{
    dialogs = new ScriptedDialogs;
    app.connected = false;
    app.clearCalls();
    QGuiApplication::clipboard()->clear();
}

void TestFieldKeys::cleanup()
{
    const bool unexpected = dialogs->anyUnexpected();
    delete dialogs;
    dialogs = nullptr;
    app.closeAll();
    QVERIFY2(!unexpected, "a dialog came up that the test did not expect");
}

winCurveEditor *TestFieldKeys::window(qint64 kind)
{
    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    c.ControlPoints = kind;
    c.id = 5;
    c.label = QStringLiteral("Start");
    if (kind == 0) {
        c.autoAcel = 6;
        c.autoVelocity = 24;
        c.autoDecel = 6;
        c.autoDistance = 480;
    }
    w->UpdateUIFromCurve();
    w->editor()->ClearUndoRedo();
    w->editor()->setFocus(Qt::OtherFocusReason);
    return w;
}

// ---------------------------------------------------------------------------------------------
// A menu looked at with the keyboard

void TestFieldKeys::keyboardMenuLeavesTheEditAlone_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed");   // typed over the field's selected text
    QTest::addColumn<QString>("open");    // how the user brings the menus up
    QTest::addColumn<QString>("then");    // what the user does next
    QTest::addColumn<QString>("finally"); // the field's text once the edit ended
    QTest::addColumn<Value>("value");     // the curve's value of the field

    const Value number = [](const cCurve &c) { return double(c.id); };
    const Value none = [](const cCurve &) { return 0.0; };

    // The menu closes, the keyboard is the field's again: more typing goes on with the edit, and
    // leaving the field commits all of it.
    QTest::newRow("number, Alt+E, Escape") << numberField() << "77"
                                           << "Alt+E"
                                           << "Escape, 8"
                                           << "778" << number;
    QTest::newRow("label, Alt+E, Escape") << labelField() << "Typed"
                                          << "Alt+E"
                                          << "Escape, 8"
                                          << "Typed8" << none;
    QTest::newRow("point A.x, Alt+E, Escape") << pointField('A', 'x') << "0.3"
                                              << "Alt+E"
                                              << "Escape, 8"
                                              << "0.38" << pointValue(0, 'x');
    QTest::newRow("point C.y, Alt then E, Escape") << pointField('C', 'y') << "0.6"
                                                   << "Alt, E"
                                                   << "Escape, 8"
                                                   << "0.68" << pointValue(2, 'y');
    QTest::newRow("label, Alt, Escape") << labelField() << "Typed"
                                        << "Alt"
                                        << "Escape, 8"
                                        << "Typed8" << none;
    // The bar holds the keyboard without a menu (Alt alone); a click on the canvas ends the edit
    // then and there.
    QTest::newRow("number, Alt, a click on the canvas") << numberField() << "77"
                                                        << "Alt"
                                                        << "click"
                                                        << "77" << number;
    QTest::newRow("label, Alt, a click on the canvas") << labelField() << "Typed"
                                                       << "Alt"
                                                       << "click"
                                                       << "Typed" << none;
    QTest::newRow("point B.x, Alt, a click on the canvas") << pointField('B', 'x') << "0.3"
                                                           << "Alt"
                                                           << "click"
                                                           << "0.3" << pointValue(1, 'x');
}

void TestFieldKeys::keyboardMenuLeavesTheEditAlone()
{
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(QString, open);
    QFETCH(QString, then);
    QFETCH(QString, finally);
    QFETCH(Value, value);

    winCurveEditor *w = window(4);
    ctlCurveEditor *e = w->editor();
    const cCurve &c = *e->curve;
    QWindow *win = w->windowHandle();
    QAction *copy = app.bar->item(QStringLiteral("EditCopy"));
    QMenu *edit = app.bar->menu(QStringLiteral("EditMenu"));
    QLineEdit *f = field(w);
    const bool point = f != w->tfCurveNumber() && f != w->tfCurveName();
    const auto editing = [w, f, point] {
        if (f == w->tfCurveNumber())
            return w->tfHasFocusNumber;
        if (f == w->tfCurveName())
            return w->tfHasFocusName;
        return qobject_cast<ccControlPoint *>(f->parentWidget())->HasFocus();
    };

    // A step to redo: the commit of a number or label would take it away.
    e->SaveUndoState(QStringLiteral("Change Point D"), true);
    QVERIFY(e->_EditUndo_Action());
    QCOMPARE(e->redo.size(), size_t(1));
    const size_t undoBefore = e->undo.size();

    clickAndSelectAll(f);
    QTest::keyClicks(f, typed);
    QVERIFY(editing());

    if (open == QLatin1String("Alt+E")) {
        QTest::keyClick(win, Qt::Key_E, Qt::AltModifier);
    } else {
        QTest::keyPress(win, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(win, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::processEvents();
        if (open == QLatin1String("Alt, E"))
            QTest::keyClick(win, Qt::Key_E);
    }
    if (open != QLatin1String("Alt"))
        QTRY_VERIFY(edit->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(qobject_cast<QMenuBar *>(QApplication::focusWidget()));

    // Looking at the menus ends nothing: nothing committed, Redo still there, and Copy is the
    // field's, as with a menu opened with the mouse.
    QVERIFY(editing());
    QCOMPARE(c.id, qint64(5));
    QCOMPARE(c.label, QStringLiteral("Start"));
    if (!point)
        QCOMPARE(e->undo.size(), undoBefore);
    QCOMPARE(e->redo.size(), size_t(point ? 0 : 1));
    QVERIFY(!copy->isEnabled());
    QCOMPARE(shownCaption(copy), QStringLiteral("Copy"));
    QCOMPARE(f->text(), typed);

    if (then == QLatin1String("click")) {
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        QTest::keyClick(win, Qt::Key_Escape);
        QTRY_VERIFY(!edit->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), f);
        QTest::keyClick(win, Qt::Key_8);
        QVERIFY(editing());
        QCOMPARE(e->redo.size(), size_t(point ? 0 : 1));
        clickSidebar(w);
    }

    // The edit has ended now, with all that was typed.
    QVERIFY(!editing());
    QCOMPARE(f->text(), finally);
    if (f == w->tfCurveName())
        QCOMPARE(c.label, finally);
    else
        QCOMPARE(value(c), finally.toDouble());
    QVERIFY(e->redo.empty());
    QCoreApplication::processEvents();
    app.bar->refresh();
    QVERIFY(copy->isEnabled());
    QCOMPARE(shownCaption(copy), QStringLiteral("Copy Curve"));
}

// ---------------------------------------------------------------------------------------------
// Alt and a letter

void TestFieldKeys::altLetters_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed"); // typed over the field's selected text first
    QTest::addColumn<QString>("keys");  // then these
    QTest::addColumn<QString>("menu");  // the menu open afterwards; empty: none
    QTest::addColumn<QString>("shown"); // the field's text afterwards
    QTest::addColumn<Value>("value");   // the curve's value of the field; none: the label

    const Value none = [](const cCurve &) { return 0.0; };
    const Value number = [](const cCurve &c) { return double(c.id); };
    const Value acel = [](const cCurve &c) { return c.autoAcel; };

    // Every title opens with Alt and its letter, from every kind of field, and the letter stays
    // out of the field.
    QTest::newRow("label, Alt+V") << qint64(4) << labelField() << "L"
                                  << "Alt+V"
                                  << "ViewMenu"
                                  << "L" << none;
    QTest::newRow("label, Alt+C") << qint64(4) << labelField() << "L"
                                  << "Alt+C"
                                  << "ConsoleMenu"
                                  << "L" << none;
    QTest::newRow("label, Alt+H") << qint64(4) << labelField() << "L"
                                  << "Alt+H"
                                  << "HelpMenu"
                                  << "L" << none;
    QTest::newRow("label, Alt+F (control)") << qint64(4) << labelField() << "L"
                                            << "Alt+F"
                                            << "FileMenu"
                                            << "L" << none;
    QTest::newRow("number, Alt+V") << qint64(4) << numberField() << "7"
                                   << "Alt+V"
                                   << "ViewMenu"
                                   << "7" << number;
    QTest::newRow("point B.y, Alt+H") << qint64(4) << pointField('B', 'y') << "0.5"
                                      << "Alt+H"
                                      << "HelpMenu"
                                      << "0.5" << pointValue(1, 'y');
    QTest::newRow("Acel, Alt+C") << qint64(0) << automationField(&ccAutomationTrack::tfAcel) << "2"
                                 << "Alt+C"
                                 << "ConsoleMenu"
                                 << "2" << acel;
    QTest::newRow("console user, Alt+V") << qint64(4) << userField() << "3"
                                         << "Alt+V"
                                         << "ViewMenu"
                                         << "3" << none;
    // Once the bar walks its menus, a title's letter alone opens it, and the menus go on from
    // it as from any other.
    QTest::newRow("label, Alt, then V") << qint64(4) << labelField() << "L"
                                        << "Alt, V"
                                        << "ViewMenu"
                                        << "L" << none;
    QTest::newRow("label, Alt+F, then Alt+H") << qint64(4) << labelField() << "L"
                                              << "Alt+F, Alt+H"
                                              << "HelpMenu"
                                              << "L" << none;
    QTest::newRow("label, Alt+C, then Alt+E") << qint64(4) << labelField() << "L"
                                              << "Alt+C, Alt+E"
                                              << "EditMenu"
                                              << "L" << none;
    QTest::newRow("label, Alt+V, then Right") << qint64(4) << labelField() << "L"
                                              << "Alt+V, Right"
                                              << "ConsoleMenu"
                                              << "L" << none;
    // Alt with a key no title has types nothing either.
    QTest::newRow("label, Alt+X") << qint64(4) << labelField() << "L"
                                  << "Alt+X"
                                  << ""
                                  << "L" << none;
    QTest::newRow("label, Alt+Shift+V") << qint64(4) << labelField() << "L"
                                        << "Alt+Shift+V"
                                        << ""
                                        << "L" << none;
    QTest::newRow("number, Alt+5") << qint64(4) << numberField() << "7"
                                   << "Alt+5"
                                   << ""
                                   << "7" << number;
    QTest::newRow("point A.x, Alt+Shift+7") << qint64(4) << pointField('A', 'x') << "0.5"
                                            << "Alt+Shift+7"
                                            << ""
                                            << "0.5" << pointValue(0, 'x');
    QTest::newRow("console user, Alt+2") << qint64(4) << userField() << "3"
                                         << "Alt+2"
                                         << ""
                                         << "3" << none;
    // A layout's third level is no Alt: its characters still type.
    QTest::newRow("label, AltGr+@ (control)") << qint64(4) << labelField() << "L"
                                              << "AltGr+@"
                                              << ""
                                              << "L@" << none;
}

void TestFieldKeys::altLetters()
{
    QFETCH(qint64, kind);
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, menu);
    QFETCH(QString, shown);
    QFETCH(Value, value);

    winCurveEditor *w = window(kind);
    QWindow *win = w->windowHandle();
    QLineEdit *f = field(w);
    clickAndSelectAll(f);
    QTest::keyClicks(f, typed);

    pressKeys(win, keys);

    for (QMenu *m : app.bar->menus()) {
        if (m->objectName() == menu)
            QTRY_VERIFY2(m->isVisible(), qPrintable(menu));
        else
            QVERIFY2(!m->isVisible(), qPrintable(m->objectName()));
    }
    if (const QMenu *m = app.bar->menu(menu)) {
        // Opened as Qt opens a marked title: on its first item that can be chosen.
        const QList<QAction *> items = m->actions();
        const auto first = std::find_if(items.cbegin(), items.cend(), [](const QAction *a) {
            return a->isVisible() && !a->isSeparator() && a->isEnabled();
        });
        QCOMPARE(m->activeAction(), first == items.cend() ? nullptr : *first);
    }
    QCOMPARE(f->text(), shown);
    QCOMPARE(dialogs->beeps, 0);

    // The menu closes, the keyboard is the field's again, and the edit goes on to its end.
    if (!menu.isEmpty()) {
        QTest::keyClick(win, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(QApplication::focusWidget(), f);
    }
    QTest::keyClick(win, Qt::Key_9);
    QCOMPARE(f->text(), shown + QLatin1Char('9'));
    clickSidebar(w);
    const cCurve &c = *w->editor()->curve;
    if (f == w->consoleUser())
        QCOMPARE(f->text(), shown + QLatin1Char('9')); // the user is no value of the curve
    else if (f == w->tfCurveName())
        QCOMPARE(c.label, shown + QLatin1Char('9'));
    else
        QCOMPARE(value(c), (shown + QLatin1Char('9')).toDouble());
}

// ---------------------------------------------------------------------------------------------
// Typed numbers

void TestFieldKeys::typedNumbers_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("keys");  // typed over the field's selected text
    QTest::addColumn<QString>("shown"); // the field's text afterwards
    QTest::addColumn<Value>("value");   // the curve's value of the field
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("beeps"); // one for each key refused

    const Value acel = [](const cCurve &c) { return c.autoAcel; };
    const Value distance = [](const cCurve &c) { return c.autoDistance; };
    const Value velocity = [](const cCurve &c) { return c.autoVelocity; };

    // A point may lie outside the plot: its fields take a leading minus.
    QTest::newRow("A.y -0.5") << qint64(4) << pointField('A', 'y') << "-0.5"
                              << "-0.5" << pointValue(0, 'y') << -0.5 << 0;
    QTest::newRow("D.x -12345.12345678")
        << qint64(4) << pointField('D', 'x') << "-12345.12345678"
        << "-12345.12345678" << pointValue(3, 'x') << -12345.12345678 << 0;
    QTest::newRow("B.x -.25") << qint64(4) << pointField('B', 'x') << "-.25"
                              << "-.25" << pointValue(1, 'x') << -0.25 << 0;
    QTest::newRow("A.x -0,5: the comma is the point") << qint64(4) << pointField('A', 'x') << "-0,5"
                                                      << "-0.5" << pointValue(0, 'x') << -0.5 << 0;
    // Whatever the field refuses beeps, once for each key.
    QTest::newRow("A.x 1e-3") << qint64(4) << pointField('A', 'x') << "1e-3"
                              << "13" << pointValue(0, 'x') << 13.0 << 2;
    QTest::newRow("A.x 0.5-") << qint64(4) << pointField('A', 'x') << "0.5-"
                              << "0.5" << pointValue(0, 'x') << 0.5 << 1;
    QTest::newRow("C.y --1") << qint64(4) << pointField('C', 'y') << "--1"
                             << "-1" << pointValue(2, 'y') << -1.0 << 1;
    QTest::newRow("A.y +1") << qint64(4) << pointField('A', 'y') << "+1"
                            << "1" << pointValue(0, 'y') << 1.0 << 1;
    QTest::newRow("A.x 123456") << qint64(4) << pointField('A', 'x') << "123456"
                                << "12345" << pointValue(0, 'x') << 12345.0 << 1;
    QTest::newRow("A.x 0.123456789") << qint64(4) << pointField('A', 'x') << "0.123456789"
                                     << "0.12345678" << pointValue(0, 'x') << 0.12345678 << 1;
    QTest::newRow("B.y 0.5.") << qint64(4) << pointField('B', 'y') << "0.5."
                              << "0.5" << pointValue(1, 'y') << 0.5 << 1;
    // The automation values are never negative: no sign at all.
    QTest::newRow("Acel -2") << qint64(0) << automationField(&ccAutomationTrack::tfAcel) << "-2"
                             << "2" << acel << 2.0 << 1;
    QTest::newRow("Distance 1e3") << qint64(0) << automationField(&ccAutomationTrack::tfDistance)
                                  << "1e3"
                                  << "13" << distance << 13.0 << 1;
    QTest::newRow("Velocity 12.5")
        << qint64(0) << automationField(&ccAutomationTrack::tfVelocity) << "12.5"
        << "12.5" << velocity << 12.5 << 0;
}

void TestFieldKeys::typedNumbers()
{
    QFETCH(qint64, kind);
    QFETCH(Field, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(Value, value);
    QFETCH(double, expected);
    QFETCH(int, beeps);

    winCurveEditor *w = window(kind);
    QLineEdit *f = field(w);
    clickAndSelectAll(f);
    QCOMPARE(dialogs->beeps, 0);
    QTest::keyClicks(f, keys);

    QCOMPARE(f->text(), shown);
    QCOMPARE(value(*w->editor()->curve), expected);
    QCOMPARE(dialogs->beeps, beeps);

    // Leaving the field changes nothing of it, and what the program writes never beeps, whatever
    // the rule would say of it as typing.
    clickSidebar(w);
    QCOMPARE(f->text(), shown);
    QCOMPARE(value(*w->editor()->curve), expected);
    cCurve &c = *w->editor()->curve;
    for (const std::shared_ptr<Point> &p : c.controlPoint)
        *p = Point(-123456.123456789, 1e-9, p->id);
    c.autoAcel = c.autoVelocity = c.autoDecel = c.autoDistance = -1;
    w->UpdateUIFromCurve();
    QCOMPARE(f->text(),
             kind == 0 ? QStringLiteral("-1")
                       : QString(f->objectName() == "tfX" ? "-123456.123456789" : "0.000000001"));
    QCOMPARE(dialogs->beeps, beeps);
}

// ---------------------------------------------------------------------------------------------
// Keys after a number the program wrote

void TestFieldKeys::keysAfterAWrittenNumber_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Action>("write"); // writes a number the field's rule would not take typed
    QTest::addColumn<Field>("field");
    QTest::addColumn<Value>("value"); // the curve's value of the field
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QTestEventList>("keys"); // pressed at the end of the field's text
    QTest::addColumn<QString>("typed");       // the field's text then; empty: the number as written
    QTest::addColumn<int>("beeps");

    const auto fromAFile = [](std::function<void(cCurve &)> set) {
        return Action([set](winCurveEditor *w) {
            set(*w->editor()->curve);
            w->UpdateUIFromCurve();
        });
    };
    // Point A dragged past the plot's bottom edge: its Y gets more decimals than a user may type.
    const Action dragged = [](winCurveEditor *w) {
        ctlCurveEditor *e = w->editor();
        const Point &a = *e->curve->controlPoint[0];
        const QPoint from(int(e->edgeBufferLeft + 100 * e->gridSzX * a.X),
                          int(e->edgeBufferTop + 100 * e->gridSzY * (1 - a.Y)));
        const QPoint to(from.x() + 13, int(e->edgeBufferTop + 100 * e->gridSzY) + 27);
        QTest::mousePress(e, Qt::LeftButton, {}, from);
        QTest::mouseMove(e, to);
        QTest::mouseRelease(e, Qt::LeftButton, {}, to);
        const QString y = w->ControlPointA()->tfY()->text();
        QVERIFY2(y.startsWith(QLatin1Char('-')) && y.section(QLatin1Char('.'), 1).size() > 8,
                 qPrintable(y));
    };
    const Action longFraction =
        fromAFile([](cCurve &c) { c.controlPoint[0]->X = -0.05750000000000011; });
    const Action id123456 = fromAFile([](cCurve &c) { c.id = 123456; });
    const Value number = [](const cCurve &c) { return double(c.id); };
    const auto typing = [](const char *text) {
        QTestEventList keys;
        keys.addKeyClicks(QString::fromLatin1(text));
        return keys;
    };
    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTestEventList paste;
    paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTestEventList overAll;
    overAll.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    overAll.addKeyClicks(QStringLiteral("0.5"));

    // Every key is refused, with a beep each, whatever the field showed before.
    QTest::newRow("A.y dragged past the edge, x-e")
        << qint64(4) << dragged << pointField('A', 'y') << pointValue(0, 'y') << "" << typing("x-e")
        << "" << 3;
    QTest::newRow("A.x -0.05750000000000011, x-e")
        << qint64(4) << longFraction << pointField('A', 'x') << pointValue(0, 'x') << ""
        << typing("x-e") << "" << 3;
    QTest::newRow("B.y 123456.5, abc-e9")
        << qint64(4) << fromAFile([](cCurve &c) { c.controlPoint[1]->Y = 123456.5; })
        << pointField('B', 'y') << pointValue(1, 'y') << "" << typing("abc-e9") << "" << 6;
    QTest::newRow("Distance 123456.5, abc-e9")
        << qint64(0) << fromAFile([](cCurve &c) { c.autoDistance = 123456.5; })
        << automationField(&ccAutomationTrack::tfDistance)
        << Value([](const cCurve &c) { return c.autoDistance; }) << "" << typing("abc-e9") << ""
        << 6;
    QTest::newRow("number 123456, abc-e9")
        << qint64(4) << id123456 << numberField() << number << "" << typing("abc-e9") << "" << 6;
    // A digit or a deletion is refused as well when the text it leaves is not one a user may
    // type; the number stays as the curve holds it.
    QTest::newRow("A.x -0.05750000000000011, 5")
        << qint64(4) << longFraction << pointField('A', 'x') << pointValue(0, 'x') << ""
        << typing("5") << "" << 1;
    QTest::newRow("A.x -0.05750000000000011, Backspace")
        << qint64(4) << longFraction << pointField('A', 'x') << pointValue(0, 'x') << ""
        << backspace << "" << 1;
    QTest::newRow("number 123456, Backspace")
        << qint64(4) << id123456 << numberField() << number << "" << backspace << "" << 1;
    QTest::newRow("number 123456, 7 pasted")
        << qint64(4) << id123456 << numberField() << number << "7" << paste << "" << 1;
    QTest::newRow("control: A.x -0.05750000000000011, all typed over")
        << qint64(4) << longFraction << pointField('A', 'x') << pointValue(0, 'x') << "" << overAll
        << "0.5" << 0;
}

void TestFieldKeys::keysAfterAWrittenNumber()
{
    QFETCH(qint64, kind);
    QFETCH(Action, write);
    QFETCH(Field, field);
    QFETCH(Value, value);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, typed);
    QFETCH(int, beeps);

    winCurveEditor *w = window(kind);
    write(w);
    if (QTest::currentTestFailed())
        return;
    ctlCurveEditor *e = w->editor();
    e->ClearUndoRedo();
    QLineEdit *f = field(w);
    const QString written = f->text();
    QCOMPARE(value(*e->curve), TextToNumber(written));
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    QTest::mouseClick(f, Qt::LeftButton);
    QTest::keyClick(f, Qt::Key_End);
    keys.simulate(f);

    const QString shown = typed.isEmpty() ? written : typed;
    QCOMPARE(f->text(), shown);
    QCOMPARE(dialogs->beeps, beeps);

    // The edit ends: the field shows the number the curve holds.
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f);
    QCOMPARE(f->text(), shown);
    QCOMPARE(value(*e->curve), TextToNumber(shown));
    if (typed.isEmpty())
        QVERIFY(e->undo.empty());
    QCOMPARE(dialogs->beeps, beeps);
}

// ---------------------------------------------------------------------------------------------
// Refused keys in the title and the console strip

void TestFieldKeys::refusedKeysBeep_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("keys"); // typed over the field's text, all of it selected
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps"); // one for each key refused

    QTest::newRow("number a-12345") << numberField() << "a-12345"
                                    << "1234" << 3;
    QTest::newRow("User 123") << userField() << "123"
                              << "12" << 1;
    QTest::newRow("User -7x") << userField() << "-7x"
                              << "7" << 2;
}

void TestFieldKeys::refusedKeysBeep()
{
    QFETCH(Field, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    app.connected = true;
    winCurveEditor *w = window(4);
    w->ShowConsoleState(QStringLiteral("Show"), 3);
    QCOMPARE(w->consoleState()->currentIndex(), 1);
    QLineEdit *f = field(w);
    clickAndSelectAll(f);
    QTest::keyClicks(f, keys);
    QCOMPARE(f->text(), shown);
    QCOMPARE(dialogs->beeps, beeps);
}

// ---------------------------------------------------------------------------------------------
// Ctrl+V

void TestFieldKeys::pasteKey_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QKeySequence>("keys"); // pressed over the field's selection; none: the
                                            // field's own menu's Paste
    QTest::addColumn<QString>("editPaste"); // the Edit menu's Paste item over the field
    QTest::addColumn<QString>("shown");     // the field's text after the paste
    QTest::addColumn<QString>("label");     // the curve's label then
    QTest::addColumn<int>("beeps");

    const QString curve = copiedCurve();
    const QKeySequence ctrlV(Qt::CTRL | Qt::Key_V);
    const QKeySequence shiftInsert(Qt::SHIFT | Qt::Key_Insert);
    const QKeySequence fieldMenu;
    // A curve on the clipboard is pasted as the curve, whichever field has the focus; the Edit
    // menu said so.
    QTest::newRow("curve, A.x") << qint64(4) << pointField('A', 'x') << curve << ctrlV
                                << "Paste Curve"
                                << "0.125"
                                << "Pasted" << 0;
    QTest::newRow("curve, A.y") << qint64(4) << pointField('A', 'y') << curve << ctrlV
                                << "Paste Curve"
                                << "0.875"
                                << "Pasted" << 0;
    QTest::newRow("curve, number") << qint64(4) << numberField() << curve << ctrlV << "Paste Curve"
                                   << "9"
                                   << "Pasted" << 0;
    QTest::newRow("curve, label") << qint64(4) << labelField() << curve << ctrlV << "Paste Curve"
                                  << "Pasted"
                                  << "Pasted" << 0;
    QTest::newRow("curve, Acel") << qint64(0) << automationField(&ccAutomationTrack::tfAcel)
                                 << curve << ctrlV << "Paste Curve"
                                 << "6"
                                 << "Pasted" << 0;
    // Every key the platform binds to Paste does as Ctrl+V does.
    QTest::newRow("curve, label, Shift+Insert")
        << qint64(4) << labelField() << curve << shiftInsert << "Paste Curve"
        << "Pasted"
        << "Pasted" << 0;
    QTest::newRow("curve, A.y, Shift+Insert")
        << qint64(4) << pointField('A', 'y') << curve << shiftInsert << "Paste Curve"
        << "0.875"
        << "Pasted" << 0;
    QTest::newRow("curve, number, Shift+Insert")
        << qint64(4) << numberField() << curve << shiftInsert << "Paste Curve"
        << "9"
        << "Pasted" << 0;
    QTest::newRow("curve, Decel, Shift+Insert")
        << qint64(0) << automationField(&ccAutomationTrack::tfDecel) << curve << shiftInsert
        << "Paste Curve"
        << "6"
        << "Pasted" << 0;
    // Text a field can take is the field's.
    QTest::newRow("a number, A.x")
        << qint64(4) << pointField('A', 'x') << "-0.75" << ctrlV << "Paste"
        << "-0.75"
        << "Start" << 0;
    QTest::newRow("a number, Distance")
        << qint64(0) << automationField(&ccAutomationTrack::tfDistance) << "250" << ctrlV << "Paste"
        << "250"
        << "Start" << 0;
    QTest::newRow("a number, number") << qint64(4) << numberField() << "42" << ctrlV << "Paste"
                                      << "42"
                                      << "Start" << 0;
    QTest::newRow("words, label") << qint64(4) << labelField() << "Fade in" << ctrlV << "Paste"
                                  << "Fade in"
                                  << "Start" << 0;
    QTest::newRow("control: a number, Distance, Shift+Insert")
        << qint64(0) << automationField(&ccAutomationTrack::tfDistance) << "250" << shiftInsert
        << "Paste"
        << "250"
        << "Start" << 0;
    QTest::newRow("control: words, label, Shift+Insert")
        << qint64(4) << labelField() << "Fade in" << shiftInsert << "Paste"
        << "Fade in"
        << "Start" << 0;
    // A pasted number or address loses the blanks around it and one line break at its end first:
    // a spreadsheet cell's text is its number.
    QTest::newRow("a spreadsheet cell, A.x") << qint64(4) << pointField('A', 'x') << "0.5\n"
                                             << ctrlV << "Paste"
                                             << "0.5"
                                             << "Start" << 0;
    QTest::newRow("a number between blanks, Distance, Shift+Insert")
        << qint64(0) << automationField(&ccAutomationTrack::tfDistance) << " 0.25 " << shiftInsert
        << "Paste"
        << "0.25"
        << "Start" << 0;
    QTest::newRow("a cell with CR LF, number") << qint64(4) << numberField() << "42\r\n"
                                               << ctrlV << "Paste"
                                               << "42"
                                               << "Start" << 0;
    QTest::newRow("a spreadsheet cell, A.y, the field's menu")
        << qint64(4) << pointField('A', 'y') << "\t-0.5\n"
        << fieldMenu << "Paste"
        << "-0.5"
        << "Start" << 0;
    // Text a point or automation field cannot take is refused, with a beep.
    QTest::newRow("words, A.x") << qint64(4) << pointField('A', 'x') << "abc" << ctrlV << "Paste"
                                << "0.2"
                                << "Start" << 1;
    QTest::newRow("a collection, Velocity")
        << qint64(0) << automationField(&ccAutomationTrack::tfVelocity)
        << R"({"object":"FlexigraphCollection","version":1.0,"curves":[]})" << ctrlV << "Paste"
        << "24"
        << "Start" << 1;
    QTest::newRow("control: two lines, A.x")
        << qint64(4) << pointField('A', 'x') << "0.5\n0.25" << ctrlV << "Paste"
        << "0.2"
        << "Start" << 1;
    QTest::newRow("words, A.x, the field's menu")
        << qint64(4) << pointField('A', 'x') << "abc" << fieldMenu << "Paste"
        << "0.2"
        << "Start" << 1;
}

void TestFieldKeys::pasteKey()
{
    QFETCH(qint64, kind);
    QFETCH(Field, field);
    QFETCH(QString, clipboard);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, editPaste);
    QFETCH(QString, shown);
    QFETCH(QString, label);
    QFETCH(int, beeps);

    winCurveEditor *w = window(kind);
    QGuiApplication::clipboard()->setText(clipboard);
    QLineEdit *f = field(w);
    clickAndSelectAll(f);
    QCoreApplication::processEvents();
    app.bar->refresh();
    QAction *paste = app.bar->item(QStringLiteral("EditPaste"));
    QCOMPARE(shownCaption(paste), editPaste);
    QCOMPARE(paste->isEnabled(), editPaste == QLatin1String("Paste Curve"));

    if (keys.isEmpty()) {
        // The menu a right click opens, and its Paste clicked.
        const QPoint at(5, f->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
        QApplication::sendEvent(f, &click);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *item = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text().startsWith(QStringLiteral("&Paste")))
                item = a;
        }
        QVERIFY(item && item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QTest::keySequence(w->windowHandle(), keys);
    }

    QCOMPARE(f->text(), shown);
    const cCurve &c = *w->editor()->curve;
    QCOMPARE(c.label, label);
    QCOMPARE(dialogs->beeps, beeps);
    if (label == QLatin1String("Pasted")) {
        QCOMPARE(c.id, qint64(9));
        QCOMPARE(c.ControlPoints, qint64(1));
        QCOMPARE(*c.controlPoint[0], Point(0.125, 0.875, 0));
        QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Paste Curve"));
    }
}

// ---------------------------------------------------------------------------------------------
// The label

void TestFieldKeys::labelIsOneLine_data()
{
    QTest::addColumn<QString>("pasted"); // pasted over the label's selected text
    QTest::addColumn<QString>("how");    // how the edit ends
    QTest::addColumn<QString>("label");

    QTest::newRow("a line break, Tab") << "Line one\nLine two"
                                       << "Tab"
                                       << "Line one Line two";
    QTest::newRow("CR LF, a click") << "Line one\r\nLine two"
                                    << "click"
                                    << "Line one Line two";
    QTest::newRow("tabs, a click") << "\tFade\tin\t"
                                   << "click"
                                   << "Fade in";
    QTest::newRow("line breaks, Save Curve As... to the console") << "Fade\nin\n"
                                                                  << "console"
                                                                  << "Fade in";
    QTest::newRow("paragraph separator, Save") << QString::fromUtf8("Fade\u2029in") << "save"
                                               << "Fade in";
    // Every other control character is a space too: none reaches a file or a console.
    QTest::newRow("an escape sequence, a click") << "Fade\x1b[1min"
                                                 << "click"
                                                 << "Fade [1min";
    QTest::newRow("bell, delete and unit separator, Save") << "\x07"
                                                              "Fade\x7fin\x1f"
                                                           << "save"
                                                           << "Fade in";
    QTest::newRow("a NUL, Save Curve As... to the console")
        << QString::fromLatin1("Fade\0in", 7) << "console"
        << "Fade in";
    QTest::newRow("nothing but control characters, Tab") << "\x01\x1b\x7f"
                                                         << "Tab"
                                                         << "";
}

void TestFieldKeys::labelIsOneLine()
{
    QFETCH(QString, pasted);
    QFETCH(QString, how);
    QFETCH(QString, label);

    app.connected = true;
    winCurveEditor *w = window(1);
    const QString file = dir.filePath(QStringLiteral("label.json"));
    QFile::remove(file);
    w->File = file;
    w->FileFormat = QStringLiteral("json");
    QGuiApplication::clipboard()->setText(pasted);
    clickAndSelectAll(w->tfCurveName());
    QTest::keyClick(w->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->tfCurveName()->text(), pasted); // as pasted, until the edit ends

    QWindow *win = w->windowHandle();
    if (how == QLatin1String("Tab"))
        QTest::keyClick(win, Qt::Key_Tab);
    else if (how == QLatin1String("click"))
        clickSidebar(w);
    else if (how == QLatin1String("console")) // the focus stays in the label
        app.bar->item(QStringLiteral("FileExportCurveViaOSC"))->trigger();
    else
        QTest::keyClick(win, Qt::Key_S, Qt::ControlModifier);

    const cCurve &c = *w->editor()->curve;
    QCOMPARE(c.label, label);
    QCOMPARE(w->tfCurveName()->text(), label);
    if (how != QLatin1String("save")) { // a save ends the history
        QCOMPARE(w->editor()->undo.size(), size_t(1));
        QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Change Label"));
    }
    if (how == QLatin1String("console")) {
        QCOMPARE(app.exportSheetCurves.size(), 1);
        QCOMPARE(app.exportSheetCurves.first().second, label);
    } else if (how == QLatin1String("save")) {
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(saved.readAll()).object().value("label").toString(),
                 label);
    }
}

void TestFieldKeys::labelFromAFileStaysAsItIs()
{
    // A label read from a file is the file's: passing through the field, or any other edit, does
    // not change it.
    winCurveEditor *w = window(1);
    cCurve &c = *w->editor()->curve;
    c.label = QStringLiteral("Line one\nLine two\t");
    w->UpdateUIFromCurve();
    QTest::mouseClick(w->tfCurveName(), Qt::LeftButton);
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QTest::mouseClick(w->tfCurveNumber(), Qt::LeftButton);
    QTest::keyClick(w->tfCurveNumber(), Qt::Key_End);
    QTest::keyClicks(w->tfCurveNumber(), "3");
    clickSidebar(w);
    QCOMPARE(c.id, qint64(53));
    QCOMPARE(c.label, QStringLiteral("Line one\nLine two\t"));
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

// ---------------------------------------------------------------------------------------------
// A field the focus has left

void TestFieldKeys::leftFieldShowsItsStart_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Field>("field");

    QTest::newRow("A.x") << qint64(4) << pointField('A', 'x');
    QTest::newRow("D.y") << qint64(4) << pointField('D', 'y');
    QTest::newRow("Distance") << qint64(0) << automationField(&ccAutomationTrack::tfDistance);
    QTest::newRow("Time") << qint64(0) << automationField(&ccAutomationTrack::tfTime);
    QTest::newRow("label") << qint64(4) << labelField();
}

void TestFieldKeys::leftFieldShowsItsStart()
{
    QFETCH(qint64, kind);
    QFETCH(Field, field);

    winCurveEditor *w = window(kind);
    cCurve &c = *w->editor()->curve;
    *c.controlPoint[0] = Point(0.37749999999999995, 0.5, 0);
    *c.controlPoint[3] = Point(0.9, 0.37749999999999995, 3);
    c.autoDistance = 274.2857142857143;
    c.label = QStringLiteral("A label long enough to run past the end of its field, far past it, "
                             "and further still, with its end out of sight");
    w->UpdateUIFromCurve();
    QLineEdit *f = field(w);
    QVERIFY2(f->fontMetrics().horizontalAdvance(f->text()) > f->width(), qPrintable(f->text()));
    // What the user sees of the field before the focus comes.
    const QImage before = f->grab().toImage();

    // Tab comes into the field (all of it selected, its end in view) and goes on.
    f->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), f);
    QVERIFY(f->grab().toImage() != before);
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f);

    QCOMPARE(f->cursorPosition(), 0);
    QCOMPARE(f->grab().toImage(), before);
}

// ---------------------------------------------------------------------------------------------
// What the guide says of the keys in a field

void TestFieldKeys::guideSaysWhatCtrlCCopies_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Field>("field");

    QTest::newRow("label") << qint64(4) << labelField();
    QTest::newRow("number") << qint64(4) << numberField();
    QTest::newRow("point C.x") << qint64(4) << pointField('C', 'x');
    QTest::newRow("Velocity") << qint64(0) << automationField(&ccAutomationTrack::tfVelocity);
}

void TestFieldKeys::guideSaysWhatCtrlCCopies()
{
    QFETCH(qint64, kind);
    QFETCH(Field, field);

    // The guide as the build ships it, read as its window shows it.
    QFile page(QStringLiteral(FLEX_BINARY_DIR "/Resources/DocsHTML/files.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QTextDocument guide;
    guide.setHtml(QString::fromUtf8(page.readAll()));
    const QString text = guide.toPlainText().simplified();
    const QRegularExpressionMatch says =
        QRegularExpression(QStringLiteral("field, Ctrl\\+C copies (the [^.]+?) instead"))
            .match(text);
    QVERIFY2(says.hasMatch(), "the guide says nothing of Ctrl+C in a field");

    // Three characters from the second on selected with the keys, the rest not.
    winCurveEditor *w = window(kind);
    cCurve &c = *w->editor()->curve;
    c.id = 2468;
    *c.controlPoint[2] = Point(0.625, 0.75, 2);
    c.autoVelocity = 24.5;
    w->UpdateUIFromCurve();
    QLineEdit *f = field(w);
    QVERIFY(f->text().size() >= 4);
    QTest::mouseClick(f, Qt::LeftButton);
    QTest::keyClick(f, Qt::Key_Home);
    QTest::keyClick(f, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f->selectedText(), f->text().mid(1, 3));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(w->windowHandle(), Qt::Key_C, Qt::ControlModifier);

    const QString copied = QGuiApplication::clipboard()->text();
    if (says.captured(1) == QLatin1String("the selected text"))
        QCOMPARE(copied, f->text().mid(1, 3));
    else if (says.captured(1) == QLatin1String("the field's text"))
        QCOMPARE(copied, f->text());
    else
        QFAIL(qPrintable(QStringLiteral("the guide says Ctrl+C copies ") + says.captured(1)));
}

QTEST_MAIN(TestFieldKeys)
#include "tst_fieldkeys.moc"
