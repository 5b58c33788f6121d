// Windows that show one file. Whichever window or program writes the file, a window shows as saved
// only while the file still holds its curve, so closing and quitting ask for every curve that is
// in no file; and a Save that replaces the whole file asks before it overwrites what someone else
// wrote there since the window last read or wrote it.

#include "FileCaseTest.h"

#include "editor/ctlCurveEditor.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString textOf(const cCurve &c)
{
    return Json::text(c.AsJSON()).value_or(QStringLiteral("<no text>"));
}

// The texts of the curves a file holds, a single curve or a collection's.
QStringList curvesIn(const QString &file)
{
    const CurveFileRead r = CurveFile::read(file);
    QStringList out;
    if (r.kind == CurveFileRead::Kind::Curve)
        out << textOf(*r.curve);
    for (const auto &c : r.curves)
        out << textOf(*c);
    return out;
}

// A collection file of the curves "number label", each with one point.
QByteArray collectionOf(const QStringList &curves)
{
    QByteArrayList entries;
    for (const QString &c : curves)
        entries << QStringLiteral(R"({"object":"FlexigraphCurve","version":1.0,"id":%1,)"
                                  R"("label":"%2","data":{"mode":"bezier","controlPoints":)"
                                  R"([{"x":0.7,"y":0.2}]}})")
                       .arg(c.section(u' ', 0, 0), c.section(u' ', 1))
                       .toUtf8();
    return R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + entries.join(',')
        + "]}";
}

// The curves a file holds as "number label".
QStringList describedCurves(const QString &file)
{
    const CurveFileRead r = CurveFile::read(file);
    QStringList out;
    if (r.kind == CurveFileRead::Kind::Curve)
        out << QStringLiteral("%1 %2").arg(r.curve->id).arg(r.curve->label);
    for (const auto &c : r.curves)
        out << QStringLiteral("%1 %2").arg(c->id).arg(c->label);
    return out;
}

// A save into a file that another program writes while the save's first question is up.
struct ChangeWhileAsking
{
    QString save;                   // "into" (Save Curve Into), "group" (Ctrl+S into the
                                    // collection, the window's curve in no entry yet) or "whole"
                                    // (Ctrl+S of the window's own file, changed since it saved it)
    QStringList before;             // the file's curves when the save begins
    QStringList meanwhile;          // what the other program writes; empty: nothing
    QList<Dialogs::Answer> answers; // to the questions, in order
    QStringList asked; // "number label" of each curve a replace question names, or "changed" for
                       // the question about a file changed since the window saved it
    QStringList after; // the file's curves afterwards
};

QByteArray otherCurve()
{
    return R"({"object":"FlexigraphCurve","version":1.0,"id":9,"label":"Other",)"
           R"("data":{"mode":"bezier","controlPoints":[{"x":0.9,"y":0.1}]}})";
}

} // namespace

Q_DECLARE_METATYPE(Dialogs::Answer)
Q_DECLARE_METATYPE(ChangeWhileAsking)

class TestSharedFile : public FileCaseTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpFolders(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void windowsOnOneFile_data();
    void windowsOnOneFile();
    void wholeFileSaveAsksWhenTheFileChanged_data();
    void wholeFileSaveAsksWhenTheFileChanged();
    void changeWhileTheSaveAsks_data();
    void changeWhileTheSaveAsks();

private:
    // Every window that shows no modified mark has its curve in its file; the first that does
    // not, or nothing.
    QString windowWithoutItsCurve() const;

    QList<QPointer<winCurveEditor>> windows;
    QStringList names;
};

QString TestSharedFile::windowWithoutItsCurve() const
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const winCurveEditor *w = windows.at(i);
        if (!w || w->ContentsChanged())
            continue;
        if (w->File.isEmpty() || !curvesIn(w->File).contains(textOf(*w->editor()->curve)))
            return names.at(i);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// After every step, every window without the modified mark has its curve in its file

void TestSharedFile::windowsOnOneFile_data()
{
    // Windows P, Q and R (those the steps name) hold curves 1, 2 and 3, none saved yet. The
    // steps, one window each:
    // "as" (Save As to c.curv), "into" (Save Curve Into c.curv), "save" (Ctrl+S; with "overwrite"
    // or "cancel", the answer to the question a changed file brings up), "edit" (a new label
    // typed), "undo" (Ctrl+Z); or another program's: "other 9" (writes curve 9 alone), "other
    // adds" (writes what the file holds and curve 9), "other removes" (deletes the file).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("marked"); // the windows with the modified mark at the end

    QTest::newRow("Save As, Save Into, Save As: the first two hold no curve")
        << QStringList{"P as", "Q into", "R as"} << "P Q";
    QTest::newRow("... then P saves into the collection again")
        << QStringList{"P as", "Q into", "R as", "P save"} << "Q";
    QTest::newRow("... Q saves back, and R's Save asks first: Overwrite")
        << QStringList{"P as", "Q into", "R as", "Q save", "R save overwrite"} << "P Q";
    QTest::newRow("... Q saves back, and R's Save asks first: Cancel")
        << QStringList{"P as", "Q into", "R as", "Q save", "R save cancel"} << "P";
    QTest::newRow("two Save As to one name") << QStringList{"P as", "Q as"} << "P";
    QTest::newRow("two Save As, the first saves again after asking")
        << QStringList{"P as", "Q as", "P save overwrite"} << "Q";
    QTest::newRow("Save As, Save Into, a Save of the first: both kept")
        << QStringList{"P as", "Q into", "P save"} << "";
    QTest::newRow("Save As, Save Into twice: all three kept")
        << QStringList{"P as", "Q into", "R into"} << "";
    QTest::newRow("... then the first saves as a whole again")
        << QStringList{"P as", "Q into", "R into", "P as"} << "Q R";
    QTest::newRow("Save Into, then Save As from that window")
        << QStringList{"P as", "Q into", "Q as"} << "P";
    QTest::newRow("Save Into a file of another program, then Save As")
        << QStringList{"other 9", "P into", "Q as"} << "P";
    QTest::newRow("an edited window that lost its curve stays marked when undone")
        << QStringList{"P as", "P edit", "Q as", "P undo"} << "P";
    QTest::newRow("another program replaces the file") << QStringList{"P as", "other 9"} << "P";
    QTest::newRow("another program replaces a collection of three")
        << QStringList{"P as", "Q into", "R into", "other 9"} << "P Q R";
    QTest::newRow("another program adds a curve: nothing lost, Save asks, Cancel")
        << QStringList{"P as", "other adds", "P save cancel"} << "";
    QTest::newRow("another program adds a curve: nothing lost, Save asks, Overwrite")
        << QStringList{"P as", "Q as", "other adds", "Q save overwrite"} << "P";
    QTest::newRow("another program deletes the file")
        << QStringList{"P as", "Q into", "other removes"} << "P Q";
}

void TestSharedFile::windowsOnOneFile()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, marked);

    // The windows the steps name, each typed in, none saved yet.
    names.clear();
    for (const QString &name : {QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")}) {
        for (const QString &step : std::as_const(steps)) {
            if (step.section(' ', 0, 0) == name && !names.contains(name))
                names << name;
        }
    }
    windows.clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        windows << typedWindow(names.at(i).at(0).unicode() - 'P' + 1, names.at(i));
    const QString file = path(QStringLiteral("c.curv"));

    for (const QString &step : std::as_const(steps)) {
        const QString who = step.section(' ', 0, 0);
        const QString verb = step.section(' ', 1, 1);
        const QString answer = step.section(' ', 2);
        if (who == QLatin1String("other")) {
            if (verb == QLatin1String("removes")) {
                QVERIFY(QFile::remove(file));
            } else {
                QByteArray entries;
                if (verb == QLatin1String("adds")) {
                    for (const QString &c : curvesIn(file))
                        entries += c.toUtf8() + ',';
                }
                writeFile(file,
                          R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
                              + entries + otherCurve() + "]}");
            }
            // The program hears of it on its own.
            QTRY_COMPARE_WITH_TIMEOUT(windowWithoutItsCurve(), QString(), 10000);
            QTest::qWait(300); // and has heard all of it
            continue;
        }

        winCurveEditor *w = windows.at(names.indexOf(who));
        QVERIFY(w);
        if (answer == QLatin1String("overwrite"))
            dialogs->answers << Dialogs::Answer::Action;
        else if (answer == QLatin1String("cancel"))
            dialogs->answers << Dialogs::Answer::Cancel;
        if (verb == QLatin1String("as")) {
            dialogs->files << file;
            press(w, "FileSaveAs");
        } else if (verb == QLatin1String("into")) {
            dialogs->files << file;
            press(w, "FileSaveInto");
        } else if (verb == QLatin1String("save")) {
            press(w, "FileSave");
        } else if (verb == QLatin1String("edit")) {
            type(w->tfCurveName(), names.at(windows.indexOf(w)) + QStringLiteral(" edited"));
        } else if (verb == QLatin1String("undo")) {
            press(w, "EditUndo");
        }
        QVERIFY2(dialogs->answers.isEmpty() && dialogs->files.isEmpty(),
                 qPrintable(step + QStringLiteral(": a scripted dialog did not come up")));
        QVERIFY2(!dialogs->anyUnexpected(), qPrintable(step + QStringLiteral(": asked")));
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
        const QString without = windowWithoutItsCurve();
        QVERIFY2(without.isEmpty(),
                 qPrintable(QStringLiteral("after \"%1\", %2 shows as saved, its curve in no file")
                                .arg(step, without)));
    }

    QStringList modified;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows.at(i)->ContentsChanged())
            modified << names.at(i);
    }
    QCOMPARE(modified.join(u' '), marked);

    // Closing asks for exactly those: "Don't Save" to each question.
    const qsizetype alertsBefore = dialogs->count(ScriptedDialogs::Kind::Alert);
    for (qsizetype i = 0; i < modified.size(); ++i)
        dialogs->answers << Dialogs::Answer::Alternate;
    for (const QPointer<winCurveEditor> &w : std::as_const(windows))
        QVERIFY(w->close());
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert) - alertsBefore, modified.size());
    QVERIFY(dialogs->answers.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// A Save that replaces the whole file asks when someone else wrote it

void TestSharedFile::wholeFileSaveAsksWhenTheFileChanged_data()
{
    QTest::addColumn<QString>("change");       // "rewritten", "removed", "none"
    QTest::addColumn<bool>("fromClosePrompt"); // Save from the close prompt, else Ctrl+S
    QTest::addColumn<Dialogs::Answer>("answer");

    using A = Dialogs::Answer;
    QTest::newRow("rewritten by another program, Ctrl+S, Overwrite")
        << "rewritten" << false << A::Action;
    QTest::newRow("rewritten by another program, Ctrl+S, Cancel: nothing written")
        << "rewritten" << false << A::Cancel;
    QTest::newRow("rewritten, the close prompt's Save, Overwrite: the window closes")
        << "rewritten" << true << A::Action;
    QTest::newRow("rewritten, the close prompt's Save, Cancel: the window stays")
        << "rewritten" << true << A::Cancel;
    QTest::newRow("removed: nothing to lose, nothing asked") << "removed" << false << A::Cancel;
    QTest::newRow("unchanged: nothing asked") << "none" << false << A::Cancel;
}

void TestSharedFile::wholeFileSaveAsksWhenTheFileChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, fromClosePrompt);
    QFETCH(Dialogs::Answer, answer);

    winCurveEditor *w = typedWindow(1, QStringLiteral("Mine"));
    QPointer<winCurveEditor> alive(w);
    const QString file = path(QStringLiteral("mine.curv"));
    dialogs->files << file;
    press(w, "FileSaveAs");
    QVERIFY(!w->ContentsChanged());

    const QByteArray theirs = "written by another program";
    if (change == QLatin1String("rewritten"))
        writeFile(file, theirs);
    else if (change == QLatin1String("removed"))
        QVERIFY(QFile::remove(file));
    type(w->tfCurveName(), QStringLiteral("Mine, changed"));
    QVERIFY(w->ContentsChanged());

    const bool asks = change == QLatin1String("rewritten");
    if (fromClosePrompt)
        dialogs->answers << Dialogs::Answer::Action; // the close prompt's Save
    if (asks)
        dialogs->answers << answer;
    const qsizetype callsBefore = dialogs->calls.size();
    if (fromClosePrompt)
        w->close();
    else
        press(w, "FileSave");

    QVERIFY(dialogs->answers.isEmpty());
    const QList<ScriptedDialogs::Call> calls = dialogs->calls.mid(callsBefore);
    const auto question = std::find_if(calls.cbegin(), calls.cend(), [](const auto &c) {
        return c.kind == ScriptedDialogs::Kind::Alert && c.alert.actionCaption == "Overwrite";
    });
    QCOMPARE(question != calls.cend(), asks);
    const bool written = !asks || answer == Dialogs::Answer::Action;
    if (asks) {
        QCOMPARE(question->text,
                 QStringLiteral("The file \"%1\" has been changed since this window last opened "
                                "or saved it.")
                     .arg(file));
        QCOMPARE(question->alert.explanation,
                 QStringLiteral("If you overwrite it, what was changed there will be lost."));
        QVERIFY(question->alert.cancelVisible);
        QVERIFY(question->alert.alternateCaption.isEmpty());
        QCOMPARE(question->parent.data(), w);
    }
    QVERIFY(dialogs->messages().isEmpty());

    if (!written) {
        QCOMPARE(readFile(file), theirs);
        QVERIFY(alive && w->isVisible());
        QVERIFY(w->ContentsChanged());
        return;
    }
    QVERIFY(curvesIn(file).size() == 1 && curvesIn(file).first().contains("Mine, changed"));
    if (fromClosePrompt) {
        QTRY_VERIFY(!alive);
        return;
    }
    QVERIFY(!w->ContentsChanged());
    // Written by the window itself: the next Save asks nothing.
    type(w->tfCurveName(), QStringLiteral("Mine, again"));
    press(w, "FileSave");
    QVERIFY(!dialogs->anyUnexpected());
    QVERIFY(!w->ContentsChanged());
}

// ---------------------------------------------------------------------------------------------
// What another program writes while a save asks its question is not overwritten unseen

void TestSharedFile::changeWhileTheSaveAsks_data()
{
    QTest::addColumn<ChangeWhileAsking>("row");

    using A = Dialogs::Answer;
    const QStringList three{"1 First", "2 Second", "3 Third"};
    const QStringList added{"1 First", "2 Second", "3 Third", "9 Other"};
    const QStringList renamed{"1 Renamed", "2 Second", "3 Third"};

    QTest::newRow("Save Into: a curve added meanwhile stays") << ChangeWhileAsking{
        "into",      three,       added,
        {A::Action}, {"1 First"}, {"1 Mine", "2 Second", "3 Third", "9 Other"}};
    QTest::newRow("Save Into: the curve asked about changed meanwhile is asked about, Overwrite")
        << ChangeWhileAsking{"into",
                             three,
                             renamed,
                             {A::Action, A::Action},
                             {"1 First", "1 Renamed"},
                             {"1 Mine", "2 Second", "3 Third"}};
    QTest::newRow("Save Into: ... Cancel: the other program's file stays") << ChangeWhileAsking{
        "into", three, renamed, {A::Action, A::Cancel}, {"1 First", "1 Renamed"}, renamed};
    QTest::newRow("Save Into: the curve asked about taken out meanwhile: the curve appended")
        << ChangeWhileAsking{"into",      three,       {"2 Second", "3 Third"},
                             {A::Action}, {"1 First"}, {"2 Second", "3 Third", "1 Mine"}};
    QTest::newRow("Save Into: another curve of the number added meanwhile is asked about")
        << ChangeWhileAsking{"into",
                             three,
                             {"1 First", "2 Second", "1 Another"},
                             {A::Action, A::Action},
                             {"1 First", "1 Another"},
                             {"1 Mine", "2 Second", "1 Mine"}};
    QTest::newRow("Save Into: nothing written meanwhile (control)") << ChangeWhileAsking{
        "into", three, {}, {A::Action}, {"1 First"}, {"1 Mine", "2 Second", "3 Third"}};
    QTest::newRow("group Save: a curve added meanwhile stays") << ChangeWhileAsking{
        "group",     three,       added,
        {A::Action}, {"1 First"}, {"1 Mine", "2 Second", "3 Third", "9 Other"}};
    QTest::newRow("group Save: the curve asked about changed meanwhile is asked about")
        << ChangeWhileAsking{"group",
                             three,
                             renamed,
                             {A::Action, A::Action},
                             {"1 First", "1 Renamed"},
                             {"1 Mine", "2 Second", "3 Third"}};
    QTest::newRow("Save: the file written again while asked: asked again, Overwrite")
        << ChangeWhileAsking{"whole",
                             {"9 Other"},
                             {"9 Other", "8 Another"},
                             {A::Action, A::Action},
                             {"changed", "changed"},
                             {"1 Mine"}};
    QTest::newRow("Save: ... Cancel: what the other program wrote stays")
        << ChangeWhileAsking{"whole",
                             {"9 Other"},
                             {"9 Other", "8 Another"},
                             {A::Action, A::Cancel},
                             {"changed", "changed"},
                             {"9 Other", "8 Another"}};
    QTest::newRow("Save: nothing written while asked (control)")
        << ChangeWhileAsking{"whole", {"9 Other"}, {}, {A::Action}, {"changed"}, {"1 Mine"}};
}

void TestSharedFile::changeWhileTheSaveAsks()
{
    QFETCH(ChangeWhileAsking, row);

    winCurveEditor *w = typedWindow(1, QStringLiteral("Mine"));
    const QString file = path(QStringLiteral("show.curv"));
    if (row.save == QLatin1String("whole")) {
        dialogs->files << file;
        press(w, "FileSaveAs");
    }
    writeFile(file, collectionOf(row.before));
    if (row.save == QLatin1String("group")) {
        w->File = file;
        w->FileFormat = QStringLiteral("group");
        w->GroupEntry = {};
    }

    // The other program: it copies its file over the shown one while the first question waits.
    const QString theirs = path(QStringLiteral("theirs.curv"));
    writeFile(theirs, collectionOf(row.meanwhile));
    bool written = row.meanwhile.isEmpty();
    dialogs->whileAsking = [&](const ScriptedDialogs::Call &call) {
        if (written || call.kind != ScriptedDialogs::Kind::Alert)
            return;
        written = true;
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {theirs, file}), 0);
    };
    dialogs->answers.append(row.answers);
    if (row.save == QLatin1String("into")) {
        dialogs->files << file;
        press(w, "FileSaveInto");
    } else {
        press(w, "FileSave");
    }
    dialogs->whileAsking = nullptr;

    QVERIFY(written);
    QVERIFY(dialogs->answers.isEmpty());
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
    QStringList asked;
    const QRegularExpression replace(
        QStringLiteral(R"re(^There is already a curve with the number (\d+) named "(.*)" do )re"
                       R"re(you wish to replace it with this curve\?$)re"));
    for (const ScriptedDialogs::Call &c : std::as_const(dialogs->calls)) {
        if (c.kind != ScriptedDialogs::Kind::Alert)
            continue;
        const QRegularExpressionMatch m = replace.match(c.text);
        if (m.hasMatch())
            asked << m.captured(1) + u' ' + m.captured(2);
        else if (c.text.contains(QLatin1String("has been changed since")))
            asked << QStringLiteral("changed");
        else
            asked << c.text;
    }
    QCOMPARE(asked, row.asked);
    QCOMPARE(describedCurves(file), row.after);
    if (row.after == row.meanwhile)
        QCOMPARE(readFile(file), readFile(theirs));
    // Saved, or, after Cancel, marked: its curve is in no file (once the watch has heard of the
    // other program's file, where the window had saved it).
    if (row.answers.constLast() == Dialogs::Answer::Cancel)
        QTRY_VERIFY_WITH_TIMEOUT(w->ContentsChanged(), 10000);
    else
        QVERIFY(!w->ContentsChanged());
}

QTEST_MAIN(TestSharedFile)
#include "tst_sharedfile.moc"
