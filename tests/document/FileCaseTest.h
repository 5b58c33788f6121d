#pragma once
// The fixture of the tests that write files from document windows: one temporary folder with a
// folder of its own for each test case, the application object of the document tests, and the
// scripted dialogs of the case.

#include "DocumentTestApp.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

class FileCaseTest : public QObject
{
protected:
    // From initTestCase.
    void setUpFolders()
    {
        QVERIFY(dir.isValid());
        app.setUp(dir);
        QApplication::setQuitOnLastWindowClosed(false);
        // Reachable by "nobody" for the cases that drop root's powers.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    }

    // From init: the case's own folder and dialogs.
    void startCase()
    {
        static int n = 0;
        const QString name = QStringLiteral("case%1").arg(++n);
        QVERIFY(QDir(dir.path()).mkdir(name));
        work = QDir(dir.filePath(name));
        dialogs = new ScriptedDialogs;
    }

    // From cleanup: closes the case's windows whatever happened, then fails the case if a dialog
    // came up that it did not script.
    void endCase()
    {
        const bool unexpected = dialogs->anyUnexpected();
        delete dialogs;
        dialogs = nullptr;
        QFile::setPermissions(
            work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app.closeAll();
        QVERIFY2(!unexpected, "a dialog came up that the test did not expect");
    }

    QString path(const QString &name) const { return work.filePath(name); }

    // Types text over a field's text and leaves the field with Tab, which commits it: only a
    // window in front has the focus to lose.
    void type(QLineEdit *field, const QString &text)
    {
        field->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(field->window()))
            qWarning("the window did not become active");
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // A shown window whose number and label the user has typed.
    winCurveEditor *typedWindow(qint64 number, const QString &label)
    {
        winCurveEditor *w = app.openWindow();
        type(w->tfCurveNumber(), QString::number(number));
        type(w->tfCurveName(), label);
        if (w->editor()->curve->id != number || w->editor()->curve->label != label)
            qWarning("typing the number and label did not reach the curve");
        return w;
    }

    // Chooses the menu item by its shortcut, in the window.
    void press(winCurveEditor *w, const char *item)
    {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the window did not become active");
        w->editor()->setFocus();
        app.bar->refresh();
        QAction *action = app.bar->item(QLatin1String(item));
        QVERIFY(action && action->isEnabled());
        QTest::keySequence(w, action->shortcut());
    }

    QTemporaryDir dir;
    QDir work;
    DocumentTestApp app;
    ScriptedDialogs *dialogs = nullptr;
};
