// Opening curve files: every kind of file the opener may meet, the windows it leaves and what it
// says; a file that is already open; the Open dialog; and the curves the open-multiple window
// opens, into new windows or into the window that already shows them.

#include "AppFixture.h"

#include "app/FlexApp.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winOpenMultiple.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Texts the opener is expected to show, compared word for word with what ScriptedDialogs recorded;
// a change of wording in the application has to be made here too, or every row that expects it
// fails.
const QString notRecognized = QStringLiteral("This is not a file that Flexigraph recognizes.");
const QString readError = QStringLiteral("File read error.");
const QString newerCurve =
    QStringLiteral("This curve was made with a newer version of flexigraph.");
const QString newerFile = QStringLiteral("This file was made with a newer version of flexigraph.");
const QString damaged = QStringLiteral("This file's array structure appears to be damaged.");

// A curve as our writer writes it, indented.
QByteArray curveText(qint64 id, const QString &label = QStringLiteral("Curve"), double x = 0.3)
{
    // Serialises a fresh cCurve through the same Json::write the application uses, so a test can
    // compare a window's curve or its LastSaveData with these bytes byte for byte. Only the id,
    // the label and the first control point's X vary; Y is always 0.6.
    cCurve c;
    c.id = id;
    c.label = label;
    c.controlPoint[0]->X = x;
    c.controlPoint[0]->Y = 0.6;
    return *Json::write(c.AsJSON());
}

QByteArray automationText(qint64 id)
{
    // With ControlPoints set to 0, the auto* values are set and CalculatePointArray runs before
    // AsJSON, so the written JSON carries the points derived from those values rather than an
    // empty array.
    cCurve c;
    c.id = id;
    c.ControlPoints = 0;
    c.autoAcel = 6;
    c.autoVelocity = 24;
    c.autoDecel = 6;
    c.autoDistance = 480;
    c.CalculatePointArray();
    return *Json::write(c.AsJSON());
}

QByteArray collection(const QList<QByteArray> &entries, const QByteArray &version = "1.0")
{
    // Builds the collection by plain text concatenation, so each entry and the version go in
    // exactly as given. collection({a, b}, "2.0") gives
    // {"object":"FlexigraphCollection","version":2.0,"collection":[a,b]}. An entry may be any
    // text, which lets a row put the bare number 7 in the array.
    return R"({"object":"FlexigraphCollection","version":)" + version + R"(,"collection":[)"
        + entries.join(',') + "]}";
}

// An entry whose data has mode "spline"; the rows use it as the entry the curve reader cannot
// read. Its id 9 and label "Spline" are what describedFile reports for it, e.g. "9 Spline".
const QByteArray splineEntry =
    R"({"object":"FlexigraphCurve","version":1.0,"id":9,"label":"Spline","data":{"mode":"spline"}})";

// A collection file's entries as "number label", a single-curve file as "single number label".
QStringList describedFile(const QString &path)
{
    // Reads the file back with QJsonDocument alone, independent of the application's reader. An
    // unopenable file gives the single item "<unreadable>". Text that is not a JSON object gives
    // an empty list, because a missing "collection" member becomes an empty array.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const auto entry = [](const QJsonObject &o) {
        return QStringLiteral("%1 %2")
            .arg(o.value("id").toInteger())
            .arg(o.value("label").toString());
    };
    // A root naming FlexigraphCurve is a single-curve file and is prefixed "single ", e.g. "single
    // 4 Edited"; anything else is read as a collection, one "id label" per array element in file
    // order.
    if (root.value("object").toString() == QLatin1String("FlexigraphCurve"))
        return {QStringLiteral("single ") + entry(root)};
    QStringList out;
    for (const QJsonValue &e : root.value("collection").toArray())
        out << entry(e.toObject());
    return out;
}

// "title|file|format|clean or modified|id", where file is "path" when File is the opened file.
QString describe(const winCurveEditor *w, const QString &path)
{
    // Shortens the window's file to "path" only when it equals the opened path exactly, so a
    // window kept under another spelling of the name shows that full name instead. A window with
    // no file gives an empty field, e.g. "copy of curve.curv||flxgph|modified|9".
    const QString file = w->File.isEmpty() ? QString()
        : w->File == path                  ? QStringLiteral("path")
                                           : w->File;
    return QStringList{w->Title(), file, w->FileFormat,
                       w->ContentsChanged() ? QStringLiteral("modified") : QStringLiteral("clean"),
                       QString::number(w->editor()->curve->id)}
        .join(QLatin1Char('|'));
}

// Curves of a collection opened through the open-multiple window, edited and saved in turn.
struct GroupScenario
{
    // The steps address windows by their position in docWindows() right after the picker's Open,
    // so index 0 is the first window opened, not the first row in the file.
    QList<QByteArray> file;         // the collection's entries
    QList<int> rows;                // the rows ticked in the open-multiple window
    QStringList steps;              // "<window> number <n>", "<window> label <text>", "<window>
                                    // save" (Ctrl+S), "<window> close"
    QList<Dialogs::Answer> answers; // to the close prompts and the replace questions, in order
    QStringList asked;              // "number label" of each curve a replace question names
    QStringList after;              // the file's entries afterwards
    QStringList windows;            // the document windows left open
};

} // namespace

// Needed so QTest::addColumn<GroupScenario> and QFETCH can carry the scenario as data-driven test
// data.
Q_DECLARE_METATYPE(GroupScenario)

class tst_OpenFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opening_data();
    void opening();
    void readErrorNamesItsFile_data();
    void readErrorNamesItsFile();
    void fileReadBackIsTheCurve();
    void alreadyOpen_data();
    void alreadyOpen();
    void severalWindowsOfOneFile();
    void sameFileByAnotherName();
    void lettersDifferOnlyInCase();
    void openDialog();
    void openDialogCancelled();
    void collectionRowsAsCurvesOfTheFile();
    void collectionRowsAsCopies();
    void reusesAnUnmodifiedWindowOfThatCurve();
    void neverReusesAModifiedWindow();
    void twoRowsWithOneNumberOpenTwoWindows();
    void cancelAndEscapeOpenNothing();
    void aSecondCollectionRefillsTheWindow();
    void questionActsOnWhatItAsked_data();
    void questionActsOnWhatItAsked();
    void savingCurvesOfACollection_data();
    void savingCurvesOfACollection();
    void oneCurveAmongUnreadableEntries_data();
    void oneCurveAmongUnreadableEntries();
    void reopeningAnEntryWindow_data();
    void reopeningAnEntryWindow();
    void openedFileWrittenByAnotherProgram_data();
    void openedFileWrittenByAnotherProgram();
    void fileWrittenWhileThePickerIsUp_data();
    void fileWrittenWhileThePickerIsUp();
    void theFileWrittenIsTheFileRead_data();
    void theFileWrittenIsTheFileRead();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QList<winCurveEditor *> docWindows() const;
    QStringList described(const QString &path) const;
    void tick(winOpenMultiple *w, int row);

    QTemporaryDir dir;
};

void tst_OpenFile::initTestCase()
{
    // Every write() puts its file in this one temporary folder, which lasts for the whole test
    // run.
    QVERIFY(dir.isValid());
    // Event_Open runs once before any test function calls the opener.
    flexApp()->Event_Open();
}

void tst_OpenFile::cleanup()
{
    // Runs after every test function and data row. Windows left open would make the next row's
    // open of the same name behave as an already-open file, so all are deleted and the list is
    // checked empty.
    deleteAllWindows();
    QVERIFY(flexApp()->windows.isEmpty());
}

QString tst_OpenFile::write(const QString &name, const QByteArray &bytes)
{
    // Returns the path even when the file cannot be opened; the failure is only a warning, and the
    // test's later checks show its effect.
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    // Truncate matters because alreadyOpen and others rewrite the same name with shorter text;
    // without it the old tail would remain and the file would no longer parse.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// Keeps the order of flexApp()->windows, the order the expected window lists in the rows are
// written in; null entries and windows already marked Closing are left out, so a window closed by
// a step no longer counts.
QList<winCurveEditor *> tst_OpenFile::docWindows() const
{
    QList<winCurveEditor *> out;
    for (const auto &w : flexApp()->windows) {
        if (w && !w->Closing)
            out << w;
    }
    return out;
}

QStringList tst_OpenFile::described(const QString &path) const
{
    QStringList out;
    for (const winCurveEditor *w : docWindows())
        out << describe(w, path);
    return out;
}

void tst_OpenFile::tick(winOpenMultiple *w, int row)
{
    // Focus goes to the list first so the Space key reaches it. Space toggles the current row's
    // check, so ticking the same row twice unticks it.
    w->list()->setFocus();
    w->list()->setCurrentItem(w->list()->topLevelItem(row));
    QTest::keyClick(w->list(), Qt::Key_Space);
}

void tst_OpenFile::opening_data()
{
    QTest::addColumn<QString>("name");
    // A sentinel in this column makes opening() create something other than a plain file under the
    // name.
    QTest::addColumn<QByteArray>("bytes"); // "@missing", "@dir", "@devnull", "@huge": no file
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<int>("pickerRows"); // -1: no open-multiple window

    // The variants below edit curveText(3) as text and depend on the writer's exact spelling, such
    // as "\"version\":1.0"; if that spelling changes, replace() does nothing and the row silently
    // tests the plain curve.
    const QString c = QStringLiteral("curve.curv");
    QByteArray compact = curveText(3);
    // Removing every space is harmless here only because the default label "Curve" holds none.
    compact.replace("\n", "").replace(" ", "");
    QByteArray integerVersion = curveText(3);
    integerVersion.replace("\"version\":1.0", "\"version\":1");
    QByteArray extraMember = curveText(3);
    extraMember.replace("\"id\":3", "\"comment\":\"made elsewhere\",\"id\":3");
    QByteArray newer = curveText(3);
    newer.replace("\"version\":1.0", "\"version\":1.5");
    QByteArray noVersion = curveText(3);
    noVersion.replace("\"version\":1.0,", "");
    QByteArray spline = splineEntry;

    QTest::newRow("single curve") << c << curveText(3) << true << QStringList{}
                                  << QStringList{"curve.curv|path|json|clean|3"} << -1;
    QTest::newRow("single curve, compact") << c << compact << true << QStringList{}
                                           << QStringList{"curve.curv|path|json|clean|3"} << -1;
    QTest::newRow("version written as 1") << c << integerVersion << true << QStringList{}
                                          << QStringList{"curve.curv|path|json|clean|3"} << -1;
    // The window opens modified: the curve drops the extra member, so what it holds no longer
    // matches the file's text.
    QTest::newRow("a member the curve does not keep")
        << c << extraMember << true << QStringList{}
        << QStringList{"curve.curv|path|json|modified|3"} << -1;
    QTest::newRow("automation curve") << c << automationText(12) << true << QStringList{}
                                      << QStringList{"curve.curv|path|json|clean|12"} << -1;
    QTest::newRow("recognised by content, not name")
        << QStringLiteral("notes.txt") << curveText(4) << true << QStringList{}
        << QStringList{"notes.txt|path|json|clean|4"} << -1;
    QTest::newRow("single of a newer version")
        << c << newer << false << QStringList{newerCurve} << QStringList{} << -1;
    // A collection holding one readable curve opens straight into a window, with format json as a
    // single curve would, and no picker.
    QTest::newRow("collection of one") << c << collection({curveText(5)}) << true << QStringList{}
                                       << QStringList{"curve.curv|path|json|clean|5"} << -1;
    // Two entries share id 2, yet the picker lists all three rows, so duplicate numbers are not
    // merged.
    QTest::newRow("collection of three")
        << c << collection({curveText(1), curveText(2), curveText(2)}) << true << QStringList{}
        << QStringList{} << 3;
    // An empty collection still counts as opened: the result is true and the picker is shown with
    // no rows.
    QTest::newRow("empty collection")
        << c << collection({}) << true << QStringList{} << QStringList{} << 0;
    QTest::newRow("collection of a newer version")
        << c << collection({curveText(1), curveText(2)}, "2.0") << false << QStringList{newerFile}
        << QStringList{} << -1;
    QTest::newRow("damaged array")
        << c
        << QByteArray(R"({"object":"FlexigraphCollection","version":1.0,"collection":)"
                      + curveText(1) + "}")
        << false << QStringList{damaged} << QStringList{} << -1;
    // Two readable curves remain, so the picker lists those two, and the note counts the
    // unreadable one against all three entries.
    QTest::newRow("one entry of three unreadable")
        << c << collection({curveText(1), spline, curveText(2)}) << true
        << QStringList{"1 of 3 curves in this file could not be read."} << QStringList{} << 2;
    // Saved as a single curve, the file would lose the entry it cannot read.
    QTest::newRow("one entry of two unreadable")
        << c << collection({spline, curveText(4)}) << true
        << QStringList{"1 of 2 curves in this file could not be read."}
        << QStringList{"curve.curv|path|group|clean|4"} << -1;
    // With nothing readable the open fails, yet the note still counts both entries rather than
    // giving the not-recognized message.
    QTest::newRow("no entry readable")
        << c << collection({spline, spline}) << false
        << QStringList{"2 of 2 curves in this file could not be read."} << QStringList{} << -1;
    // An element that is not an object makes the whole file unrecognised, unlike an object the
    // reader refuses, which is only counted.
    QTest::newRow("collection element a number")
        << c << collection({curveText(1), "7"}) << false << QStringList{notRecognized}
        << QStringList{} << -1;
    QTest::newRow("not JSON") << c << QByteArray("curve 3: quadratic, 0.3 0.6\n") << false
                              << QStringList{notRecognized} << QStringList{} << -1;
    // The explicit length 18 is needed because the literal holds NUL bytes; without it QByteArray
    // would stop at the first \0.
    QTest::newRow("binary") << c << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << false
                            << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("empty file") << c << QByteArray() << false << QStringList{notRecognized}
                                << QStringList{} << -1;
    QTest::newRow("JSON array") << c << QByteArray("[" + curveText(1) + "]") << false
                                << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("another program's object")
        << c << QByteArray(R"({"object":"Preferences","version":1.0})") << false
        << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("no object member") << c << QByteArray(R"({"version":1.0,"id":1})") << false
                                      << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("single without version")
        << c << noVersion << false << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("single the curve reader refuses")
        << c << spline << false << QStringList{notRecognized} << QStringList{} << -1;
    // A hundred thousand nested brackets; the open must fail with the plain not-recognized message
    // and leave no window.
    QTest::newRow("deeply nested") << c << QByteArray(100000, '[') + QByteArray(100000, ']')
                                   << false << QStringList{notRecognized} << QStringList{} << -1;
    QTest::newRow("missing file") << c << QByteArray("@missing") << false << QStringList{readError}
                                  << QStringList{} << -1;
    QTest::newRow("a folder") << c << QByteArray("@dir") << false << QStringList{readError}
                              << QStringList{} << -1;
    QTest::newRow("a device") << c << QByteArray("@devnull") << false << QStringList{readError}
                              << QStringList{} << -1;
    QTest::newRow("larger than any curve file")
        << c << QByteArray("@huge") << false << QStringList{notRecognized} << QStringList{} << -1;
}

void tst_OpenFile::opening()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, windows);
    QFETCH(int, pickerRows);

    QString path;
    // Each sentinel makes a path the opener cannot read as a file: a name never written, a folder,
    // a device, or an oversized file.
    if (bytes == "@missing") {
        path = QDir(dir.path()).filePath(QStringLiteral("missing.curv"));
    } else if (bytes == "@dir") {
        path = QDir(dir.path()).filePath(QStringLiteral("folder.curv"));
        // The folder is given a .curv name so it looks like a curve file by its name alone.
        QDir().mkpath(path);
    } else if (bytes == "@devnull") {
        path = QStringLiteral("/dev/null");
    } else if (bytes == "@huge") {
        // Larger than the bound, and valid JSON all the same: it is refused by its size.
        QByteArray huge = curveText(1);
        // MaxFileBytes spaces plus the curve's own bytes always exceed the bound, while trailing
        // whitespace keeps the text parseable; the expected message is therefore notRecognized,
        // not readError.
        huge.append(QByteArray(CurveFile::MaxFileBytes, ' '));
        path = write(name, huge);
    } else {
        path = write(name, bytes);
    }

    // Created after the file is prepared so its record holds only what this OpenFile call asked or
    // said.
    ScriptedDialogs dialogs;
    QCOMPARE(flexApp()->OpenFile(path), result);
    QCOMPARE(dialogs.messages(), messages);
    QVERIFY(!dialogs.anyUnexpected());
    // Only a file that could not be read is named under the message.
    for (const ScriptedDialogs::Call &call : std::as_const(dialogs.calls))
        QCOMPARE(call.detail, call.text == readError ? path : QString());
    QCOMPARE(described(path), windows);
    // Every window the open leaves must be shown, not merely created.
    for (winCurveEditor *w : docWindows())
        QVERIFY(w->isVisible());
    winOpenMultiple *pick = shownPicker();
    // -1 stands for no picker, so a row expecting no picker fails if one appears, even one with
    // zero rows.
    QCOMPARE(pick ? pick->list()->topLevelItemCount() : -1, pickerRows);
    if (pick) {
        QCOMPARE(pick->file, path);
        // No window of the file had unsaved changes, so the picker's rows are not meant to open as
        // copies.
        QVERIFY(!pick->openAsCopy);
    }
}

void tst_OpenFile::readErrorNamesItsFile_data()
{
    // Relative names are resolved against the folder the test makes current below.
    QTest::addColumn<QString>("name");  // as given to the opener, from the test's folder
    QTest::addColumn<QString>("make");  // "folder", "dangling link" or nothing
    QTest::addColumn<bool>("dialog");   // chosen in the Open dialog
    QTest::addColumn<QString>("shown"); // the detail under the message, from the test's folder

    QTest::newRow("a missing file named from the current folder")
        << "missing.curv" << QString() << false << "missing.curv";
    // The folder "sub" is made before the open, so "sub/../gone.curv" resolves and the shown name
    // is expected folded to gone.curv.
    QTest::newRow("a roundabout name is shown clean")
        << "sub/../gone.curv" << QString() << false << "gone.curv";
    QTest::newRow("a folder") << "folder.curv"
                              << "folder" << false << "folder.curv";
    QTest::newRow("a link to nothing is shown by its own name")
        << "dangling.curv"
        << "dangling link" << false << "dangling.curv";
    QTest::newRow("chosen in the Open dialog")
        << "chosen-gone.curv" << QString() << true << "chosen-gone.curv";
}

void tst_OpenFile::readErrorNamesItsFile()
{
    QFETCH(QString, name);
    QFETCH(QString, make);
    QFETCH(bool, dialog);
    QFETCH(QString, shown);

    QDir folder(dir.path());
    // Makes "sub" for the roundabout row; the other rows do not use it.
    folder.mkpath(QStringLiteral("sub"));
    if (make == QLatin1String("folder"))
        QVERIFY(folder.mkpath(name));
    else if (make == QLatin1String("dangling link"))
        QVERIFY(
            QFile::link(folder.filePath(QStringLiteral("nowhere.curv")), folder.filePath(name)));
    const QString before = QDir::currentPath();
    // The opener receives a relative name, so the temporary folder is made current, and the
    // previous current folder is put back right after the call.
    QVERIFY(QDir::setCurrent(dir.path()));
    ScriptedDialogs dialogs;
    if (dialog) {
        // The Open dialog is answered with the absolute name, so this row checks the same detail
        // reached through _FileOpenCurve_Action.
        dialogs.files << folder.filePath(name);
        QVERIFY(!flexApp()->_FileOpenCurve_Action());
    } else {
        QVERIFY(!flexApp()->OpenFile(name));
    }
    QDir::setCurrent(before);
    QCOMPARE(dialogs.messages(), QStringList{readError});
    // The detail is always absolute: the relative name given is compared against its full path in
    // the test folder.
    QCOMPARE(dialogs.calls.last().detail, folder.filePath(shown));
    QVERIFY(docWindows().isEmpty());
}

void tst_OpenFile::fileReadBackIsTheCurve()
{
    // A label with a space and an X of 0.125 test that these values come back unchanged after
    // reading.
    const QByteArray text = curveText(8, QStringLiteral("Stage left"), 0.125);
    const QString path = write(QStringLiteral("stage.curv"), text);
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    const QList<winCurveEditor *> w = docWindows();
    QCOMPARE(w.size(), 1);
    // Writing the opened curve back gives exactly the file's bytes, so nothing is lost or
    // reordered in the round trip.
    QCOMPARE(Json::write(w[0]->editor()->curve->AsJSON()).value_or(""), text);
    // LastSaveData holds the file's text as read; ContentsChanged compares against it, so it must
    // match exactly for the window to start clean.
    QCOMPARE(w[0]->LastSaveData.toUtf8(), text);
    QCOMPARE(w[0]->editor()->curve->label, QStringLiteral("Stage left"));
    // A freshly opened curve starts with no undo history.
    QVERIFY(w[0]->editor()->undo.empty());
}

void tst_OpenFile::alreadyOpen_data()
{
    // When true, the window's label is changed before the second open, so it has unsaved changes.
    QTest::addColumn<bool>("modify");
    // Written over the file after the first open and before the second, so a row can tell whether
    // the second open read the file again.
    QTest::addColumn<QByteArray>("onDiskLater");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QStringList>("labels");

    // Version 2.0 makes the single curve newer than the reader accepts, for the Re-open row that
    // must fail.
    QByteArray newer = curveText(9, QStringLiteral("On disk"));
    newer.replace("\"version\":1.0", "\"version\":2.0");
    using A = Dialogs::Answer;
    // The window keeps id 3 and label "Curve" though the disk now holds id 9: an unchanged window
    // comes forward without a question and without reading the file again.
    QTest::newRow("unchanged window comes forward, file not read again")
        << false << curveText(9, QStringLiteral("On disk")) << QList<A>{} << true << QStringList{}
        << QStringList{"curve.curv|path|json|clean|3"} << QStringList{"Curve"};
    QTest::newRow("Cancel keeps the unsaved changes")
        << true << curveText(9, QStringLiteral("On disk")) << QList<A>{A::Cancel} << false
        << QStringList{} << QStringList{"curve.curv|path|json|modified|3"} << QStringList{"Edited"};
    // Action is "Open as New Curve": a second window, titled "copy of curve.curv", with no file,
    // format flxgph and the disk's curve 9, opens beside the edited one.
    QTest::newRow("Open as New Curve")
        << true << curveText(9, QStringLiteral("On disk")) << QList<A>{A::Action} << true
        << QStringList{}
        << QStringList{"curve.curv|path|json|modified|3", "copy of curve.curv||flxgph|modified|9"}
        << QStringList{"Edited", "On disk"};
    // Alternate is "Re-open File": the same window takes the disk's curve 9 and is clean again.
    QTest::newRow("Re-open File") << true << curveText(9, QStringLiteral("On disk"))
                                  << QList<A>{A::Alternate} << true << QStringList{}
                                  << QStringList{"curve.curv|path|json|clean|9"}
                                  << QStringList{"On disk"};
    // A failed Re-open returns false and leaves the edited window exactly as it was.
    QTest::newRow("Re-open File of a file that no longer reads")
        << true << newer << QList<A>{A::Alternate} << false << QStringList{newerCurve}
        << QStringList{"curve.curv|path|json|modified|3"} << QStringList{"Edited"};
    QTest::newRow("Re-open File of a file that became garbage")
        << true << QByteArray("{\"object\":") << QList<A>{A::Alternate} << false
        << QStringList{notRecognized} << QStringList{"curve.curv|path|json|modified|3"}
        << QStringList{"Edited"};
    // The file is now a collection; the call still returns true, yet the only window listed is the
    // original edited one.
    QTest::newRow("Open as New Curve of a file that became a collection")
        << true << collection({curveText(1), curveText(2)}) << QList<A>{A::Action} << true
        << QStringList{} << QStringList{"curve.curv|path|json|modified|3"} << QStringList{"Edited"};
}

void tst_OpenFile::alreadyOpen()
{
    QFETCH(bool, modify);
    QFETCH(QByteArray, onDiskLater);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, labels);

    const QString path = write(QStringLiteral("curve.curv"), curveText(3));
    {
        // The first open is made under its own ScriptedDialogs, so its calls stay out of the
        // record checked below.
        ScriptedDialogs quiet;
        QVERIFY(flexApp()->OpenFile(path));
    }
    QPointer<winCurveEditor> first = docWindows().value(0);
    QVERIFY(first);
    // One undo entry is recorded before the reopen, and the last check expects exactly one, so
    // reopening must neither add to nor clear the history.
    first->editor()->SaveUndoState(QStringLiteral("Edit Label"), true);
    if (modify) {
        first->editor()->curve->label = QStringLiteral("Edited");
        // UpdateUIFromCurve follows the direct label change so the window reflects it;
        // ContentsChanged must then report the change.
        first->UpdateUIFromCurve();
        QVERIFY(first->ContentsChanged());
    }
    write(QStringLiteral("curve.curv"), onDiskLater);

    ScriptedDialogs dialogs;
    dialogs.answers.append(answers);
    QCOMPARE(flexApp()->OpenFile(path), result);
    QCOMPARE(dialogs.messages(), messages);
    QVERIFY(!dialogs.anyUnexpected());
    // One alert per queued answer: exactly one question when the window was modified, none when it
    // was not.
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Alert), answers.size());
    if (!answers.isEmpty()) {
        const ScriptedDialogs::Call &alert = dialogs.calls.first();
        // The alert's parent is the window holding the changes, not the application as a whole.
        QCOMPARE(alert.parent.data(), first.data()); // a sheet on the window concerned
        QCOMPARE(alert.alert.icon, Dialogs::Icon::Caution);
        QCOMPARE(alert.alert.message, QStringLiteral("You are about to reopen this file!"));
        QCOMPARE(alert.alert.explanation,
                 QStringLiteral("If you open this file again you will lose your unsaved data, "
                                "alternatively you can open the old file as a new curve."));
        QCOMPARE(alert.alert.actionCaption, QStringLiteral("Open as New Curve"));
        QCOMPARE(alert.alert.alternateCaption, QStringLiteral("Re-open File"));
        QVERIFY(alert.alert.cancelVisible);
        QCOMPARE(alert.alert.cancelCaption, QStringLiteral("Cancel"));
    }

    QCOMPARE(described(path), windows);
    QStringList shownLabels;
    for (const winCurveEditor *w : docWindows())
        shownLabels << w->editor()->curve->label;
    QCOMPARE(shownLabels, labels);
    // Whatever the answer, the original window stays first in the list; a copy is added after it.
    QCOMPARE(docWindows().first(), first.data());
    // Opening never touches the window's undo history.
    QCOMPARE(first->editor()->undo.size(), size_t(1));
}

void tst_OpenFile::severalWindowsOfOneFile()
{
    // Two windows of one collection file, both with unsaved changes: each asks, in list order.
    // "Re-open File" names the window to read the file into; "Open as New Curve" for the other
    // one leaves that window's file as it was, so the first simply shows the file again.
    const QString path =
        write(QStringLiteral("pair.curv"), collection({curveText(1, QStringLiteral("One"))}));
    // OpenCollectionCurves returns how many windows it opened; passing the file's path with false
    // gives windows of that file rather than copies.
    QVERIFY(flexApp()->OpenCollectionCurves(
                {QString::fromUtf8(curveText(1)), QString::fromUtf8(curveText(2))}, path, false)
            == 2);
    const QList<winCurveEditor *> w = docWindows();
    QCOMPARE(w.size(), 2);
    for (winCurveEditor *each : w) {
        each->editor()->curve->label = QStringLiteral("Edited");
        each->UpdateUIFromCurve();
    }
    ScriptedDialogs dialogs;
    // Answered in window order: Alternate for w[0] and Action for w[1].
    dialogs.answers << Dialogs::Answer::Alternate << Dialogs::Answer::Action;
    QVERIFY(flexApp()->OpenFile(path));
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Alert), 2);
    QCOMPARE(dialogs.calls[0].parent.data(), w[0]);
    QCOMPARE(dialogs.calls[1].parent.data(), w[1]);
    QCOMPARE(docWindows(), w);
    // w[0] now shows the file's one curve, "One" with id 1, clean and in the group format.
    QCOMPARE(w[0]->editor()->curve->label, QStringLiteral("One"));
    QCOMPARE(describe(w[0], path), QStringLiteral("pair.curv|path|group|clean|1"));
    // w[1] keeps its unsaved label: its "Open as New Curve" answer left it untouched.
    QCOMPARE(w[1]->editor()->curve->label, QStringLiteral("Edited"));
}

void tst_OpenFile::sameFileByAnotherName()
{
    const QString path = write(QStringLiteral("same.curv"), curveText(3));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The roundabout name passes through "sub" and back, and the link is a second name for the
    // same file; all three must lead to one window.
    const QString roundabout = dir.path() + QStringLiteral("/sub/../same.curv");
    const QString link = QDir(dir.path()).filePath(QStringLiteral("link.curv"));
    QVERIFY(QFile::link(path, link));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(roundabout));
    QCOMPARE(docWindows().size(), 1);
    QCOMPARE(docWindows()[0]->File, path); // kept clean and absolute
    // The later opens name the same unmodified file, so the existing window comes forward: no
    // second window and no dialog.
    QVERIFY(flexApp()->OpenFile(path));
    QVERIFY(flexApp()->OpenFile(link));
    QCOMPARE(docWindows().size(), 1);
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_OpenFile::lettersDifferOnlyInCase()
{
    const QString lower = write(QStringLiteral("case.curv"), curveText(1));
    const QString upper = write(QStringLiteral("CASE.curv"), curveText(2));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(lower));
    QVERIFY(flexApp()->OpenFile(upper));
    // The two names are two files here, so the second opens its own window; its File differs from
    // the first path, so describe shows it in full.
    QCOMPARE(described(lower),
             (QStringList{"case.curv|path|json|clean|1", "CASE.curv|" + upper + "|json|clean|2"}));
}

void tst_OpenFile::openDialog()
{
    const QString path = write(QStringLiteral("chosen.curv"), curveText(6));
    ScriptedDialogs dialogs;
    // Queued as the Open dialog's answer, so the dialog returns this file without any user.
    dialogs.files << path;
    QVERIFY(flexApp()->_FileOpenCurve_Action());
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::OpenFile), 1);
    const Dialogs::FileRequest &r = dialogs.calls.first().file;
    QCOMPARE(r.title, QStringLiteral("Open Curve"));
    QCOMPARE(r.prompt, QStringLiteral("Select a curve to open."));
    QCOMPARE(r.actionCaption, QStringLiteral("Open"));
    // The filter text is given in full, its type list included.
    QCOMPARE(r.filter, QStringLiteral("JSON;application/x-flexigraph (*.json *.curv)"));
    QCOMPARE(described(path), QStringList{"chosen.curv|path|json|clean|6"});
}

void tst_OpenFile::openDialogCancelled()
{
    ScriptedDialogs dialogs;
    // An empty name answers the dialog as if it were cancelled: the action returns false, with no
    // window, no picker and no message.
    dialogs.files << QString();
    QVERIFY(!flexApp()->_FileOpenCurve_Action());
    QVERIFY(docWindows().isEmpty());
    QVERIFY(!shownPicker());
    QCOMPARE(dialogs.messages(), QStringList{});
}

void tst_OpenFile::collectionRowsAsCurvesOfTheFile()
{
    const QString path =
        write(QStringLiteral("show.curv"),
              collection({curveText(1, "Front"), curveText(2, "Back"), curveText(3, "Side")}));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    // Row 2 is ticked before row 0, yet the windows come in row order, curve 1 then curve 3, as
    // the expected list shows.
    tick(pick, 2);
    tick(pick, 0);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    QVERIFY(!shownPicker());
    QCOMPARE(described(path),
             (QStringList{"show.curv|path|group|clean|1", "show.curv|path|group|clean|3"}));
    const QList<winCurveEditor *> w = docWindows();
    QCOMPARE(w[0]->editor()->curve->label, QStringLiteral("Front"));
    QCOMPARE(w[1]->editor()->curve->label, QStringLiteral("Side"));
    // An entry's window keeps that entry's own text as its saved data, not the whole collection's.
    QCOMPARE(w[1]->LastSaveData.toUtf8(), curveText(3, "Side"));
    QVERIFY(w[0]->isVisible() && w[1]->isVisible());
}

void tst_OpenFile::collectionRowsAsCopies()
{
    // The collection is open in a window with unsaved changes; "Open as New Curve" makes the
    // rows open as copies.
    const QString path = write(QStringLiteral("copies.curv"),
                               collection({curveText(1, "Front"), curveText(2, "Back")}));
    // A window of entry 1 is opened directly, then edited, so the next open of the file meets a
    // modified window.
    QCOMPARE(
        flexApp()->OpenCollectionCurves({QString::fromUtf8(curveText(1, "Front"))}, path, false),
        1);
    winCurveEditor *edited = docWindows().first();
    edited->editor()->curve->label = QStringLiteral("Edited");
    edited->UpdateUIFromCurve();

    ScriptedDialogs dialogs;
    // Action ("Open as New Curve") on the reopen question is what puts the picker into copy mode.
    dialogs.answers << Dialogs::Answer::Action;
    QVERIFY(flexApp()->OpenFile(path));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    QVERIFY(pick->openAsCopy);
    tick(pick, 0);
    tick(pick, 1);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    // Both ticked rows open as copies with no file, curve 1 included, although a window of curve 1
    // is already open.
    QCOMPARE(
        described(path),
        (QStringList{"copies.curv|path|group|modified|1", "copy of copies.curv||flxgph|modified|1",
                     "copy of copies.curv||flxgph|modified|2"}));
    QCOMPARE(edited->editor()->curve->label, QStringLiteral("Edited"));
}

void tst_OpenFile::reusesAnUnmodifiedWindowOfThatCurve()
{
    const QString path = write(QStringLiteral("reuse.curv"),
                               collection({curveText(1, "Front"), curveText(2, "Back")}));
    // The existing window's name holds a "/./" step; reuse below still finds it, so it must be
    // kept under the cleaned path.
    QCOMPARE(flexApp()->OpenCollectionCurves({QString::fromUtf8(curveText(2, "Old back"))},
                                             dir.path() + QStringLiteral("/./reuse.curv"), false),
             1);
    winCurveEditor *existing = docWindows().first();
    QVERIFY(!existing->ContentsChanged());

    // The picker is filled by hand, with its file, its curves, UpdateList and show, so the row
    // holds "New back" while the window still shows "Old back".
    winOpenMultiple *pick = winOpenMultiple::instance();
    pick->file = path;
    pick->curves = {std::make_shared<cCurve>(), std::make_shared<cCurve>()};
    pick->curves[0]->id = 1;
    pick->curves[1]->id = 2;
    pick->curves[1]->label = QStringLiteral("New back");
    pick->UpdateList();
    pick->show();
    tick(pick, 1);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);

    // Ticking curve 2 reuses the unmodified window already showing curve 2, rather than opening
    // another.
    QCOMPARE(docWindows(), QList<winCurveEditor *>{existing});
    QCOMPARE(existing->editor()->curve->label, QStringLiteral("New back"));
    QCOMPARE(existing->FileFormat, QStringLiteral("group"));
    QVERIFY(!existing->ContentsChanged());
    // The reused window's saved data is the row's tag text, so it counts as clean against that
    // row.
    QCOMPARE(existing->LastSaveData,
             pick->list()->topLevelItem(1)->data(0, winOpenMultiple::RowTagRole).toString());
}

void tst_OpenFile::neverReusesAModifiedWindow()
{
    const QString path = write(QStringLiteral("keep.curv"), collection({curveText(2, "Back")}));
    flexApp()->OpenCollectionCurves({QString::fromUtf8(curveText(2, "Back"))}, path, false);
    winCurveEditor *existing = docWindows().first();
    existing->editor()->curve->label = QStringLiteral("Unsaved work");
    existing->UpdateUIFromCurve();
    QVERIFY(existing->ContentsChanged());

    winOpenMultiple *pick = winOpenMultiple::instance();
    pick->file = path;
    auto back = std::make_shared<cCurve>();
    back->id = 2;
    back->label = QStringLiteral("Back");
    pick->curves = {back};
    pick->UpdateList();
    pick->show();
    tick(pick, 0);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);

    // The modified window keeps its work, and the row opens a second, clean window of the same
    // curve.
    QCOMPARE(described(path),
             (QStringList{"keep.curv|path|group|modified|2", "keep.curv|path|group|clean|2"}));
    QCOMPARE(existing->editor()->curve->label, QStringLiteral("Unsaved work"));
}

void tst_OpenFile::twoRowsWithOneNumberOpenTwoWindows()
{
    const QString path =
        write(QStringLiteral("twins.curv"),
              collection({curveText(5, "First five"), curveText(5, "Second five")}));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    // selectAll ticks both rows; sharing id 5 does not merge them, so two windows open in entry
    // order.
    QTest::mouseClick(pick->selectAll(), Qt::LeftButton);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    QCOMPARE(described(path),
             (QStringList{"twins.curv|path|group|clean|5", "twins.curv|path|group|clean|5"}));
    QCOMPARE(docWindows()[0]->editor()->curve->label, QStringLiteral("First five"));
    QCOMPARE(docWindows()[1]->editor()->curve->label, QStringLiteral("Second five"));
}

void tst_OpenFile::cancelAndEscapeOpenNothing()
{
    const QString path =
        write(QStringLiteral("none.curv"), collection({curveText(1), curveText(2)}));
    ScriptedDialogs dialogs;
    // Pass 0 closes the picker with its Cancel button, pass 1 with Escape on the list; both passes
    // reuse the same ScriptedDialogs.
    for (int escape = 0; escape < 2; ++escape) {
        QVERIFY(flexApp()->OpenFile(path));
        winOpenMultiple *pick = shownPicker();
        QVERIFY(pick);
        // Everything is ticked first, so closing must discard a real selection, not an empty one.
        QTest::mouseClick(pick->selectAll(), Qt::LeftButton);
        if (escape)
            QTest::keyClick(pick->list(), Qt::Key_Escape);
        else
            QTest::mouseClick(pick->btnCancel(), Qt::LeftButton);
        QVERIFY(!shownPicker());
        QVERIFY(docWindows().isEmpty());
    }
}

void tst_OpenFile::aSecondCollectionRefillsTheWindow()
{
    const QString first =
        write(QStringLiteral("first.curv"), collection({curveText(1), curveText(2)}));
    const QString second = write(QStringLiteral("second.curv"),
                                 collection({curveText(7), curveText(8), curveText(9)}));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(first));
    winOpenMultiple *pick = shownPicker();
    // A tick on the first collection must not survive the refill: the button reads "Open 0 Curves"
    // afterwards.
    tick(pick, 0);
    QVERIFY(flexApp()->OpenFile(second));
    // The second open reuses the same picker, now holding the second file's three rows.
    QCOMPARE(shownPicker(), pick);
    QCOMPARE(pick->file, second);
    QCOMPARE(pick->list()->topLevelItemCount(), 3);
    QCOMPARE(pick->list()->topLevelItem(0)->text(0), QStringLiteral("7"));
    QCOMPARE(pick->btnOpen()->text(), QStringLiteral("Open 0 Curves"));
}

void tst_OpenFile::questionActsOnWhatItAsked_data()
{
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::newRow("Open") << Dialogs::Answer::Action;
    QTest::newRow("Cancel") << Dialogs::Answer::Cancel;
}

void tst_OpenFile::questionActsOnWhatItAsked()
{
    // More rows than open without a question; while it is up, another collection is opened.
    QFETCH(Dialogs::Answer, answer);
    // Sixty rows are more than open without a question; the question names the count.
    QList<QByteArray> sixty;
    for (int i = 1; i <= 60; ++i)
        sixty << curveText(i, QStringLiteral("A"));
    const QString collA = write(QStringLiteral("collA.curv"), collection(sixty));
    const QString coll3 =
        write(QStringLiteral("coll3.curv"), collection({curveText(7), curveText(8), curveText(9)}));
    ScriptedDialogs dialogs;
    dialogs.answers << answer;
    QVERIFY(flexApp()->OpenFile(collA));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    QTest::mouseClick(pick->selectAll(), Qt::LeftButton);
    // Runs while the alert is up; it clears itself first so the nested open cannot trigger it
    // again.
    dialogs.whileAsking = [&](const ScriptedDialogs::Call &) {
        dialogs.whileAsking = nullptr;
        QVERIFY(flexApp()->OpenFile(coll3));
    };
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Alert),
             QStringList{"Do you want to open 60 curves at once?"});

    const QList<winCurveEditor *> opened = docWindows();
    // The answer acts on the sixty rows it asked about, never on the collection opened meanwhile:
    // sixty windows of collA, or none.
    QCOMPARE(opened.size(), answer == Dialogs::Answer::Action ? 60 : 0);
    for (qsizetype i = 0; i < opened.size(); ++i) {
        QCOMPARE(describe(opened[i], collA),
                 QStringLiteral("collA.curv|path|group|clean|%1").arg(i + 1));
    }
    // The later collection's rows stay for the user to pick from.
    QCOMPARE(shownPicker(), pick);
    QCOMPARE(pick->file, coll3);
    QCOMPARE(pick->list()->topLevelItemCount(), 3);
}

void tst_OpenFile::savingCurvesOfACollection_data()
{
    QTest::addColumn<GroupScenario>("scenario");

    using A = Dialogs::Answer;
    const QList<QByteArray> three{curveText(1, "First"), curveText(2, "Second"),
                                  curveText(3, "Third")};
    const QString show = QStringLiteral("show.curv|path|group|");
    // Window 0 (First, id 1) is renumbered 2 while Second holds 2, so saving asks about "2
    // Second"; Cancel writes nothing and the window stays modified.
    QTest::newRow("First renumbered 2 and saved: asked; Cancel keeps all three")
        << GroupScenario{three,
                         {0},
                         {"0 number 2", "0 save"},
                         {A::Cancel},
                         {"2 Second"},
                         {"1 First", "2 Second", "3 Third"},
                         {show + "modified|2"}};
    // Overwrite puts First in Second's place and drops First's old entry 1, leaving "2 First" and
    // "3 Third".
    QTest::newRow("First renumbered 2 and saved: Overwrite puts it in Second's place")
        << GroupScenario{three,
                         {0},
                         {"0 number 2", "0 save"},
                         {A::Action},
                         {"2 Second"},
                         {"2 First", "3 Third"},
                         {show + "clean|2"}};
    // The first save meets no 9 and writes silently; the next two meet "9 First" and are
    // cancelled, so only window 0 ends clean.
    QTest::newRow("all three numbered 9 and saved: asked for the second and third")
        << GroupScenario{three,
                         {0, 1, 2},
                         {"0 number 9", "1 number 9", "2 number 9", "0 save", "1 save", "2 save"},
                         {A::Cancel, A::Cancel},
                         {"9 First", "9 First"},
                         {"9 First", "2 Second", "3 Third"},
                         {show + "clean|9", show + "modified|9", show + "modified|9"}};
    // Each save takes the curve before it out of the file: that window shows it is in no file.
    QTest::newRow("all three numbered 9 and saved, Overwrite each time: the last one stays")
        << GroupScenario{three,
                         {0, 1, 2},
                         {"0 number 9", "1 number 9", "2 number 9", "0 save", "1 save", "2 save"},
                         {A::Action, A::Action},
                         {"9 First", "9 Second"},
                         {"9 Third"},
                         {show + "modified|9", show + "modified|9", show + "clean|9"}};
    // Answers run: close 0, Save; close 1, Save; replace, Cancel; close 2, Save; replace, Cancel.
    // Window 0 closes, while the cancelled replaces keep windows 1 and 2 open.
    QTest::newRow("all three numbered 9 and closed with Save: Cancel keeps two windows open")
        << GroupScenario{
               three,
               {0, 1, 2},
               {"0 number 9", "1 number 9", "2 number 9", "0 close", "1 close", "2 close"},
               {A::Action, A::Action, A::Cancel, A::Action, A::Cancel},
               {"9 First", "9 First"},
               {"9 First", "2 Second", "3 Third"},
               {show + "modified|9", show + "modified|9"}};
    // Same number, different labels: Alpha's save finds its own entry, writes no question and
    // leaves Beta's entry as it was.
    QTest::newRow("Alpha and Beta of one number: Alpha's save keeps Beta")
        << GroupScenario{{curveText(1, "Alpha"), curveText(1, "Beta")},
                         {0},
                         {"0 label Alpha edited", "0 save"},
                         {},
                         {},
                         {"1 Alpha edited", "1 Beta"},
                         {show + "clean|1"}};
    // Two identical entries: the window of the second row writes into the second entry, not the
    // first.
    QTest::newRow("two curves alike, the second opened and saved: the second entry")
        << GroupScenario{{curveText(1, "Twin"), curveText(1, "Twin")},
                         {1},
                         {"0 label Twin edited", "0 save"},
                         {},
                         {},
                         {"1 Twin", "1 Twin edited"},
                         {show + "clean|1"}};
    // Edits and saves run in crossed order, Beta before Alpha, and each still lands in its own
    // entry.
    QTest::newRow("Alpha and Beta of one number, both saved: each into its own entry")
        << GroupScenario{{curveText(1, "Alpha"), curveText(1, "Beta")},
                         {0, 1},
                         {"1 label Beta edited", "0 label Alpha edited", "1 save", "0 save"},
                         {},
                         {},
                         {"1 Alpha edited", "1 Beta edited"},
                         {show + "clean|1", show + "clean|1"}};
}

void tst_OpenFile::savingCurvesOfACollection()
{
    QFETCH(GroupScenario, scenario);

    const QString path = write(QStringLiteral("show.curv"), collection(scenario.file));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    for (int row : std::as_const(scenario.rows))
        tick(pick, row);
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    // Held as QPointer because a close step deletes its window; a later step naming it then fails
    // at QVERIFY instead of touching freed memory.
    QList<QPointer<winCurveEditor>> opened;
    for (winCurveEditor *w : docWindows())
        opened << w;
    QCOMPARE(opened.size(), scenario.rows.size());

    dialogs.answers.append(scenario.answers);
    for (const QString &step : std::as_const(scenario.steps)) {
        // section(' ', 2) keeps the rest of the step, so a label with spaces such as "Alpha
        // edited" arrives whole.
        winCurveEditor *w = opened.at(step.section(' ', 0, 0).toInt());
        QVERIFY(w);
        const QString verb = step.section(' ', 1, 1);
        const QString value = step.section(' ', 2);
        w->activateWindow();
        // Each step acts on an active window, so Ctrl+S and field edits reach the window the step
        // names.
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (verb == QLatin1String("number") || verb == QLatin1String("label")) {
            QLineEdit *field =
                verb == QLatin1String("number") ? w->tfCurveNumber() : w->tfCurveName();
            // Click, select all, type and Tab: the Tab leaves the field, which is where the typed
            // value is taken.
            QTest::mouseClick(field, Qt::LeftButton);
            field->selectAll();
            QTest::keyClicks(field, value);
            QTest::keyClick(field, Qt::Key_Tab);
        } else if (verb == QLatin1String("save")) {
            // The editor takes focus and the menu bar is refreshed before Ctrl+S, as every save in
            // this file does.
            w->editor()->setFocus();
            flexApp()->MenuBar()->refresh();
            QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        } else {
            w->close();
        }
    }

    QStringList asked;
    for (const ScriptedDialogs::Call &c : std::as_const(dialogs.calls)) {
        // Only replace questions carry the "Overwrite" caption, so close prompts are left out of
        // the comparison.
        if (c.kind == ScriptedDialogs::Kind::Alert && c.alert.actionCaption == "Overwrite")
            asked << c.text;
    }
    QStringList expected;
    for (const QString &curve : std::as_const(scenario.asked)) {
        // "2 Second" becomes number 2 and label "Second"; section(' ', 1) keeps a label with
        // spaces whole.
        expected << QStringLiteral("There is already a curve with the number %1 named \"%2\" do "
                                   "you wish to replace it with this curve?")
                        .arg(curve.section(' ', 0, 0), curve.section(' ', 1));
    }
    QCOMPARE(asked, expected);
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(!dialogs.anyUnexpected());
    // The file is checked through describedFile, independently of the application's reader.
    QCOMPARE(describedFile(path), scenario.after);
    QCOMPARE(described(path), scenario.windows);
}

void tst_OpenFile::oneCurveAmongUnreadableEntries_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("after"); // once the label is changed and Ctrl+S pressed

    const QByteArray spline = splineEntry;
    QByteArray otherSpline = splineEntry;
    // A second unreadable entry with id 8 and an unknown "future" member, so two different
    // unreadable entries can be told apart in the written file.
    otherSpline.replace("\"id\":9", "\"id\":8,\"future\":[1,2]");
    QTest::newRow("an unreadable entry before the curve")
        << QList<QByteArray>{spline, curveText(4, "Four")} << "lone.curv|path|group|clean|4"
        << QStringList{"9 Spline", "4 Edited"};
    QTest::newRow("unreadable entries after the curve")
        << QList<QByteArray>{curveText(4, "Four"), spline, otherSpline}
        << "lone.curv|path|group|clean|4" << QStringList{"4 Edited", "9 Spline", "8 Spline"};
    // The unreadable entry shares id 9 with the curve, yet saving leaves it alone and rewrites
    // only the readable curve.
    QTest::newRow("an unreadable entry of the curve's number")
        << QList<QByteArray>{curveText(9, "Nine"), spline} << "lone.curv|path|group|clean|9"
        << QStringList{"9 Edited", "9 Spline"};
    // Nothing besides the curve: saved as the single curve it is, as before.
    QTest::newRow("the one curve and nothing else")
        << QList<QByteArray>{curveText(4, "Four")} << "lone.curv|path|json|clean|4"
        << QStringList{"single 4 Edited"};
}

void tst_OpenFile::oneCurveAmongUnreadableEntries()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QString, window);
    QFETCH(QStringList, after);

    const QString path = write(QStringLiteral("lone.curv"), collection(entries));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    // Only one curve is readable, so it opens directly and no picker appears.
    QVERIFY(!shownPicker());
    QCOMPARE(described(path), QStringList{window});

    winCurveEditor *w = docWindows().first();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Edited"));
    QTest::keyClick(name, Qt::Key_Tab);
    // Typing a new label must mark the window changed, or Ctrl+S would have nothing to save.
    QVERIFY(w->ContentsChanged());
    w->editor()->setFocus();
    flexApp()->MenuBar()->refresh();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w->ContentsChanged());
    QCOMPARE(describedFile(path), after);

    // What this version cannot read is written back exactly as it stood.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray written =
        QJsonDocument::fromJson(f.readAll()).object().value("collection").toArray();
    for (const QByteArray &e : std::as_const(entries)) {
        // QJsonArray::contains compares whole objects, so each unreadable entry must come back
        // with every member and value it had.
        if (e.contains("spline"))
            QVERIFY2(written.contains(QJsonDocument::fromJson(e).object()), e.constData());
    }
    // Nothing asked; the only word is the note about the entries that could not be read.
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Alert), 0);
    // A file with more than one entry carries the single note about the unreadable ones; a lone
    // curve, as the last row, has no note.
    QCOMPARE(dialogs.messages().size(), entries.size() > 1 ? 1 : 0);
}

void tst_OpenFile::reopeningAnEntryWindow_data()
{
    // Picked rows use a collection of three readable curves and tick the one with id 2; direct
    // rows use a spline entry plus curve 4, which opens without the picker.
    QTest::addColumn<bool>("picked"); // opened through the open-multiple window, else directly
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<int>("pickerRows"); // -1: no open-multiple window

    using A = Dialogs::Answer;
    const QString entry = QStringLiteral("set.curv|path|group|");
    QTest::newRow("picked, unchanged: comes forward")
        << true << false << QList<A>{} << true << QStringList{entry + "clean|2"} << -1;
    QTest::newRow("picked, modified, Cancel")
        << true << true << QList<A>{A::Cancel} << false << QStringList{entry + "modified|2"} << -1;
    // Re-open on a picked window shows the three rows to pick from again and leaves the modified
    // window as it was.
    QTest::newRow("picked, modified, Re-open File: the curves to pick from again")
        << true << true << QList<A>{A::Alternate} << true << QStringList{entry + "modified|2"} << 3;
    QTest::newRow("directly, unchanged: comes forward")
        << false << false << QList<A>{} << true << QStringList{entry + "clean|4"} << -1;
    QTest::newRow("directly, modified, Cancel")
        << false << true << QList<A>{A::Cancel} << false << QStringList{entry + "modified|4"} << -1;
    // Re-open on a window opened directly reads the file again and the window stays an entry of
    // the collection, now clean.
    QTest::newRow("directly, modified, Re-open File: read again, still an entry")
        << false << true << QList<A>{A::Alternate} << true << QStringList{entry + "clean|4"} << -1;
    QTest::newRow("directly, modified, Open as New Curve")
        << false << true << QList<A>{A::Action} << true
        << QStringList{entry + "modified|4", "copy of set.curv||flxgph|modified|4"} << -1;
}

void tst_OpenFile::reopeningAnEntryWindow()
{
    QFETCH(bool, picked);
    QFETCH(bool, modify);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(bool, result);
    QFETCH(QStringList, windows);
    QFETCH(int, pickerRows);

    const QByteArray spline = splineEntry;
    const QString path =
        write(QStringLiteral("set.curv"),
              picked ? collection({curveText(1, "One"), curveText(2, "Two"), curveText(3, "Three")})
                     : collection({spline, curveText(4, "Four")}));
    {
        // The first open and its picking run under their own ScriptedDialogs, so their calls stay
        // out of the record checked below.
        ScriptedDialogs quiet;
        QVERIFY(flexApp()->OpenFile(path));
        if (picked) {
            winOpenMultiple *pick = shownPicker();
            QVERIFY(pick);
            tick(pick, 1);
            QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
        }
    }
    QPointer<winCurveEditor> first = docWindows().value(0);
    QVERIFY(first);
    // Both ways of opening leave the window in the group format, which is what decides the reopen
    // behaviour tested here.
    QCOMPARE(first->FileFormat, QStringLiteral("group"));
    if (modify) {
        first->editor()->curve->label = QStringLiteral("Edited");
        first->UpdateUIFromCurve();
        QVERIFY(first->ContentsChanged());
    }

    ScriptedDialogs dialogs;
    dialogs.answers.append(answers);
    QCOMPARE(flexApp()->OpenFile(path), result);
    QVERIFY(!dialogs.anyUnexpected());
    QCOMPARE(dialogs.count(ScriptedDialogs::Kind::Alert), answers.size());
    if (!answers.isEmpty()) {
        QCOMPARE(dialogs.calls.first().parent.data(), first.data());
        QCOMPARE(dialogs.calls.first().text, QStringLiteral("You are about to reopen this file!"));
    }
    QCOMPARE(described(path), windows);
    QCOMPARE(docWindows().first(), first.data());
    winOpenMultiple *pick = shownPicker();
    QCOMPARE(pick ? pick->list()->topLevelItemCount() : -1, pickerRows);
}

void tst_OpenFile::openedFileWrittenByAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("opened"); // what the file held when it was opened
    QTest::addColumn<QByteArray>("theirs"); // what another program wrote there then
    QTest::addColumn<bool>("marked");       // the window shows its curve is in no file
    QTest::addColumn<bool>("asks");         // the window's Save asks before it overwrites

    const QByteArray four = curveText(4, "Four");
    // Another curve replaces the one read: the window must mark itself as in no file, and its save
    // must ask first.
    QTest::newRow("a single curve, replaced by another")
        << four << curveText(5, "Five") << true << true;
    // The file still holds curve 4, so the window stays clean, though a save still asks before
    // overwriting the collection.
    QTest::newRow("a single curve, made a collection that still holds it")
        << four << collection({four, curveText(5, "Five")}) << false << true;
    QTest::newRow("a collection of one, replaced by text that is no curve file")
        << collection({four}) << QByteArray("not JSON") << true << true;
    // Bytes identical to those read: neither marked nor asked, and a save writes the single curve
    // again.
    QTest::newRow("a single curve, written again as it was") << four << four << false << false;
}

void tst_OpenFile::openedFileWrittenByAnotherProgram()
{
    QFETCH(QByteArray, opened);
    QFETCH(QByteArray, theirs);
    QFETCH(bool, marked);
    QFETCH(bool, asks);

    const QString path = write(QStringLiteral("watched.curv"), opened);
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    // Every row starts from the same window: a collection of one also opens as a single json
    // curve.
    QCOMPARE(described(path), QStringList{"watched.curv|path|json|clean|4"});
    winCurveEditor *w = docWindows().value(0);

    write(QStringLiteral("watched.curv"), theirs);
    if (marked)
        QTRY_VERIFY_WITH_TIMEOUT(w->ContentsChanged(), 10000);
    QTest::qWait(300); // whatever the program makes of the change, it has made by now
    // For the unmarked rows the pause gives a mistaken mark time to appear before ContentsChanged
    // is checked.
    QCOMPARE(w->ContentsChanged(), marked);

    // Save: Cancel to the question leaves the other program's text.
    if (asks)
        dialogs.answers << Dialogs::Answer::Cancel;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->editor()->setFocus();
    flexApp()->MenuBar()->refresh();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    // The queued Cancel must have been used up, which shows the save did ask.
    QVERIFY(dialogs.answers.isEmpty());
    QVERIFY(!dialogs.anyUnexpected());
    QVERIFY(dialogs.messages().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // After a cancelled question the other program's bytes must be exactly as written; otherwise
    // the save wrote the window's single curve.
    if (asks)
        QCOMPARE(f.readAll(), theirs);
    else
        QCOMPARE(describedFile(path), QStringList{"single 4 Four"});
}

void tst_OpenFile::fileWrittenWhileThePickerIsUp_data()
{
    QTest::addColumn<QByteArray>("theirs");   // written while the picker was up; empty: removed
    QTest::addColumn<QStringList>("windows"); // the windows of the two ticked rows afterwards

    const QByteArray front = curveText(1, "Front");
    const QByteArray back = curveText(2, "Back");
    const QByteArray side = curveText(3, "Side");
    // Back, the second ticked curve, is missing from the file: its window opens modified, while
    // Front's stays clean.
    QTest::newRow("the second ticked curve taken out")
        << collection({front, side})
        << QStringList{"pick.curv|path|group|clean|1", "pick.curv|path|group|modified|2"};
    QTest::newRow("the second ticked curve renamed")
        << collection({front, curveText(2, "Renamed"), side})
        << QStringList{"pick.curv|path|group|clean|1", "pick.curv|path|group|modified|2"};
    QTest::newRow("control: a curve added, the ticked ones kept")
        << collection({front, back, side, curveText(4, "New")})
        << QStringList{"pick.curv|path|group|clean|1", "pick.curv|path|group|clean|2"};
    // With the file removed, neither ticked curve is held by it, so both windows open modified.
    QTest::newRow("the file gone")
        << QByteArray()
        << QStringList{"pick.curv|path|group|modified|1", "pick.curv|path|group|modified|2"};
    QTest::newRow("control: nothing written")
        << collection({front, back, side})
        << QStringList{"pick.curv|path|group|clean|1", "pick.curv|path|group|clean|2"};
}

void tst_OpenFile::fileWrittenWhileThePickerIsUp()
{
    // The picker shows the curves as the file held them when it was read; the user takes a while
    // to tick them, and the windows the rows open show as saved only while the file holds them.
    QFETCH(QByteArray, theirs);
    QFETCH(QStringList, windows);

    const QString path =
        write(QStringLiteral("pick.curv"),
              collection({curveText(1, "Front"), curveText(2, "Back"), curveText(3, "Side")}));
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    winOpenMultiple *pick = shownPicker();
    QVERIFY(pick);
    // Front and Back are ticked before the file changes, so the picker still holds them as first
    // read.
    tick(pick, 0);
    tick(pick, 1);
    if (theirs.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        write(QStringLiteral("pick.curv"), theirs);
    // The windows open only after the file has changed or vanished, and none of this may bring a
    // message.
    QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
    QCOMPARE(described(path), windows);
    QVERIFY(dialogs.messages().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// A name that goes through a link to a folder and back up with ".." reaches the file beside the
// link's target, as the system reads it; the window keeps that file and its saves write there,
// never the file that folding the name as text would give.

void tst_OpenFile::theFileWrittenIsTheFileRead_data()
{
    // "open" and "pick" come through OpenFile, "save as" and "save into" through the file dialog
    // of a new window.
    QTest::addColumn<QString>("how");       // how the window comes to the name
    QTest::addColumn<QString>("name");      // the file's name, reached as "w/linkdir/../<name>"
    QTest::addColumn<QByteArray>("there");  // what the reached file holds first; empty: none
    QTest::addColumn<QStringList>("after"); // the reached file's curves after the window's save

    const QByteArray single = curveText(3, QStringLiteral("Three"));
    const QByteArray two =
        collection({curveText(3, QStringLiteral("Three")), curveText(4, QStringLiteral("Four"))});
    QTest::newRow("opened") << "open"
                            << "f.curv" << single << QStringList{"single 3 Edited"};
    QTest::newRow("a curve picked from a collection")
        << "pick"
        << "f.curv" << two << QStringList{"3 Edited", "4 Four"};
    QTest::newRow("Save As onto a file there") << "save as"
                                               << "f.curv" << single << QStringList{"1 Edited"};
    QTest::newRow("Save As to a new name") << "save as"
                                           << "new.curv" << QByteArray() << QStringList{"1 Edited"};
    QTest::newRow("Save Curve Into")
        << "save into"
        << "f.curv" << two << QStringList{"3 Three", "4 Four", "1 Edited"};
}

void tst_OpenFile::theFileWrittenIsTheFileRead()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QByteArray, there);
    QFETCH(QStringList, after);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir root(base.path());
    // w/linkdir links to other/sub, so the system reads w/linkdir/../name as other/name (reached),
    // while folding the text gives w/name (folded).
    QVERIFY(root.mkpath(QStringLiteral("w")) && root.mkpath(QStringLiteral("other/sub")));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("other/sub")),
                        root.filePath(QStringLiteral("w/linkdir"))));
    const QString roundabout = root.filePath(QStringLiteral("w/linkdir/../") + name);
    const QString reached = root.filePath(QStringLiteral("other/") + name);
    const QString folded = root.filePath(QStringLiteral("w/") + name);
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };
    if (!there.isEmpty()) {
        // The folded file gets a different curve, id 8, so a save written there by mistake would
        // show as changed bytes.
        put(reached, there);
        put(folded, curveText(8, QStringLiteral("Folded as text")));
    }
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const QByteArray foldedBefore = bytesOf(folded);

    ScriptedDialogs dialogs;
    winCurveEditor *w = nullptr;
    // Triggers a menu item through its own shortcut, looked up by name, after making the window
    // active and refreshing the menu bar.
    const auto press = [](winCurveEditor *in, const char *item) {
        in->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(in));
        in->editor()->setFocus();
        flexApp()->MenuBar()->refresh();
        QTest::keySequence(in, flexApp()->MenuBar()->item(QLatin1String(item))->shortcut());
    };
    if (how == QLatin1String("open") || how == QLatin1String("pick")) {
        QVERIFY(flexApp()->OpenFile(roundabout));
        if (how == QLatin1String("pick")) {
            winOpenMultiple *pick = shownPicker();
            QVERIFY(pick);
            // Even the picker keeps the name the system reaches, not the text as given.
            QCOMPARE(pick->file, reached);
            tick(pick, 0);
            QTest::mouseClick(pick->btnOpen(), Qt::LeftButton);
        }
        QCOMPARE(docWindows().size(), 1);
        w = docWindows().first();
    } else {
        w = new winCurveEditor;
        w->show();
        // The new window's dialog is answered with the roundabout name; the queue must be empty
        // afterwards, so the dialog was asked exactly once.
        dialogs.files << roundabout;
        press(w, how == QLatin1String("save as") ? "FileSaveAs" : "FileSaveInto");
        QVERIFY(dialogs.files.isEmpty());
    }
    // Whatever the route, the window keeps the file the system reached.
    QCOMPARE(w->File, reached);

    // Edited and saved: into the file that was read, with no question about a changed file.
    QTest::mouseClick(w->tfCurveName(), Qt::LeftButton);
    w->tfCurveName()->selectAll();
    QTest::keyClicks(w->tfCurveName(), QStringLiteral("Edited"));
    QTest::keyClick(w->tfCurveName(), Qt::Key_Tab);
    press(w, "FileSave");
    // No alert at all: the window compares against the file it read, so it sees no change made by
    // another program.
    QVERIFY(dialogs.texts(ScriptedDialogs::Kind::Alert).isEmpty());
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    QVERIFY(!w->ContentsChanged());
    // The expected lists show the new window's curve as number 1; Save Into adds it after the two
    // entries already there.
    QCOMPARE(describedFile(reached), after);
    // The file that folding the name as text would give keeps its bytes, or stays absent.
    QCOMPARE(bytesOf(folded), foldedBefore);
}

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included at the end
// of the file.
FLEX_APP_TEST_MAIN(tst_OpenFile)
#include "tst_openfile.moc"
