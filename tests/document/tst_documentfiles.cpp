// The document window's file commands: the Eos ASCII and JSON exports byte for byte, Save Curve
// Into over every kind of target file, and the guide import with each of its outcomes.

#include "FileCaseTest.h"
#include "UnprivilegedFiles.h"

#include "document/EosAscii.h"
#include "editor/ccViewOptions.h"
#include "model/CurveFile.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

// A one-point Bezier curve as the writer lays it out, compact.
QByteArray compactCurve(qint64 id, const QString &label, const QString &x, const QString &y,
                        const QString &version = QStringLiteral("1.0"))
{
    // Builds the JSON text with no whitespace and the keys in a fixed order. The version is put in
    // unquoted, so "1.0" or "1" is read back as a JSON number. The label goes in unescaped, so a
    // raw `\n` in the label stays a JSON escape in the file. The three-argument arg() fills %3, %4
    // and %5 in one pass, so a per cent sign inside the label is not substituted again.
    return QStringLiteral(R"({"object":"FlexigraphCurve","version":%1,"id":%2,"label":"%3",)"
                          R"("data":{"mode":"bezier","controlPoints":[{"x":%4,"y":%5}]}})")
        .arg(version)
        .arg(id)
        .arg(label, x, y)
        .toUtf8();
}

// Wraps already-serialized entries in a version 1.0 collection, separated by bare commas. An empty
// list gives `"collection":[]`.
QByteArray compactCollection(const QList<QByteArray> &entries)
{
    QByteArray joined;
    for (const QByteArray &e : entries)
        joined += (joined.isEmpty() ? "" : ",") + e;
    return R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + joined + "]}";
}

// The lines of the ASCII file around its data, with CR LF line ends.
QByteArray asciiFile(const QByteArray &number, const QByteArray &label, const QByteArray &data)
{
    // The number and label go in as given. `data` already ends each line with CR LF, so the extra
    // "\r\n" before EndData leaves one blank line between the last data line and EndData.
    return "Ident 3:0\r\nManufacturer ETC\r\nConsole Eos\r\n$$Format 1.04\r\n\r\n$Curve " + number
        + "\r\nText " + label + "\r\n$$Interpolated\r\n\r\n" + data + "\r\nEndData\r\n";
}

// The data lines of a straight curve: every level to itself.
QByteArray straightData()
{
    // Builds 256 lines, from `$$CurveData  0@0` to `$$CurveData  255@255`, with two blanks after
    // the keyword.
    QByteArray data;
    for (int level = 0; level <= 255; ++level)
        data +=
            "$$CurveData  " + QByteArray::number(level) + '@' + QByteArray::number(level) + "\r\n";
    return data;
}

// Gives the curve's JSON text, or a fixed placeholder when Json::text yields nothing. Comparing
// two of these shows whether a curve changed between two points of a case.
QString jsonOf(const cCurve &c)
{
    return Json::text(c.AsJSON()).value_or(QStringLiteral("<no text>"));
}

// One case of saveInto. An empty `after` means Save Into must return false and leave the target as
// `before`. A non-empty one means it must return true and leave exactly those bytes.
struct SaveIntoRow
{
    QByteArray before;              // the target file; "<missing>" for none
    // Queued in order; each replace question takes the next one.
    QList<Dialogs::Answer> answers; // to the replace questions
    QStringList questions;          // the replace questions asked, in order
    // The message dialogs expected, in the order they are shown.
    QStringList messages;
    QByteArray after; // the file afterwards; empty: as before
};

} // namespace

// Both are needed so that SaveIntoRow and Dialogs::Answer, including QList<Dialogs::Answer>, can
// be QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(SaveIntoRow)
Q_DECLARE_METATYPE(Dialogs::Answer)

class TestDocumentFiles : public FileCaseTest
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before all cases, and init and cleanup around every case and
    // every data row.
    void initTestCase();
    void init();
    void cleanup();

    // QtTest runs each slot once per row that the `_data` slot of the same name adds, and the slot
    // reads the columns back with QFETCH.
    void asciiExport_data();
    void asciiExport();
    void asciiExportOfAShapedCurve();
    void asciiLabel_data();
    void asciiLabel();
    void exportCancelledWritesNothing_data();
    void exportCancelledWritesNothing();
    void jsonExport();
    void exportThatFailsKeepsTheOldFile_data();
    void exportThatFailsKeepsTheOldFile();

    void saveInto_data();
    void saveInto();
    void saveIntoAsksForACurveFile();
    void saveIntoOnlyACurveFile_data();
    void saveIntoOnlyACurveFile();
    void saveIntoCancelledChangesNothing();
    void saveIntoReadOnlyTarget();
    void saveIntoUnreadableTarget();
    void saveIntoSwitchesTheWindowsOnThatFile();
    void saveIntoOwnFile();
    void laterSaveKeepsWhatIsNoCurve();
    void laterSaveGoesToTheEntryWritten_data();
    void laterSaveGoesToTheEntryWritten();

    void guideImport_data();
    void guideImport();
    void guideImportUnreadableFile();
    void guideImportReplacesAHiddenGuide();
    void chosenFileOutsideTheBounds_data();
    void chosenFileOutsideTheBounds();

private:
    // A shown window with the curve (number 42, label "Mine", one point at (0.25, 0.75)) whose
    // label the user typed, so it has one undo step and no file.
    winCurveEditor *typedWindow();
};

void TestDocumentFiles::initTestCase()
{
    // Runs once, before the first case.
    setUpFolders();
}

void TestDocumentFiles::init()
{
    // Runs before every row of every case.
    startCase();
}

void TestDocumentFiles::cleanup()
{
    // QtTest calls this after every row, also after a failed check.
    endCase();
}

winCurveEditor *TestDocumentFiles::typedWindow()
{
    // Sets the number and the first point on the curve directly, then types the label through the
    // name field, so only the label becomes an edit.
    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    c.id = 42;
    *c.controlPoint[0] = Point(0.25, 0.75, 0);
    // Shows the number and point that were written straight into the curve before the typing
    // starts.
    w->UpdateUIFromCurve();
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    // Selecting all first makes the typed text replace the field's contents instead of adding to
    // them.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mine"));
    // Tab moves the focus on, which ends the edit of the field.
    QTest::keyClick(name, Qt::Key_Tab);
    // QVERIFY returns without a value when it fails, so it cannot be used in a function that
    // returns a pointer. A mismatch therefore only warns, and the caller's own checks catch it.
    if (c.label != QStringLiteral("Mine"))
        qWarning("typing the label did not reach the curve");
    return w;
}

// ---------------------------------------------------------------------------------------------
// Exports

void TestDocumentFiles::asciiExport_data()
{
    // `expected` is the whole file, byte for byte.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("expected");

    // Number 0 is written as 1. The Text line keeps its blank even though the label is empty.
    QTest::newRow("curve 0, empty label: number 1, the Text line's blank kept")
        << qint64(0) << QString() << asciiFile("1", "", straightData());
    // The line feed becomes a blank, and the letter outside ASCII becomes '?'.
    QTest::newRow("curve 42, a line feed and a letter outside ASCII in the label")
        << qint64(42) << QStringLiteral("Fade\nUp \u00e9")
        << asciiFile("42", "Fade Up ?", straightData());
    // A negative number is also written as 1. The blanks at both ends of the label are kept.
    QTest::newRow("a negative number") << qint64(-5) << QStringLiteral("  blanks  ")
                                       << asciiFile("1", "  blanks  ", straightData());
    // A large number is written whole, with none of its digits dropped.
    QTest::newRow("a number beyond four digits")
        << qint64(1234567) << QStringLiteral("x") << asciiFile("1234567", "x", straightData());
}

void TestDocumentFiles::asciiExport()
{
    QFETCH(qint64, number);
    QFETCH(QString, label);
    QFETCH(QByteArray, expected);

    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    // A straight line: every input level comes out as itself.
    *c.controlPoint[0] = Point(0.5, 0.5, 0);
    // The number and label are set directly, not typed, so the undo list holds no edit for them.
    c.id = number;
    c.label = label;
    // The window gets a file and a format of its own, so the checks below can show that the export
    // leaves them alone.
    w->File = path(QStringLiteral("mine.curv"));
    w->FileFormat = QStringLiteral("json");
    // Works out the changed state after the direct edits, so the title and ContentsChanged have a
    // settled baseline.
    w->UpdateContentIndicator();
    const QString title = w->Title();
    const QString file = path(QStringLiteral("out.asc"));
    // The old text is longer than nothing at all. Because the file must afterwards equal
    // `expected` exactly, any tail left over from the old text would fail the compare.
    writeFile(file, "an older export that is longer than nothing at all");
    // The queued path is the answer to the save dialog.
    dialogs->files << file;

    QVERIFY(w->_FileExportCurveViaASCII_Action());

    QCOMPARE(readFile(file), expected);
    // The first recorded call is the save dialog. The size check at the end shows that no message
    // or question followed it.
    const ScriptedDialogs::Call &call = dialogs->calls.first();
    QCOMPARE(call.kind, ScriptedDialogs::Kind::SaveFile);
    QCOMPARE(call.parent.data(), w);
    QCOMPARE(call.file.title, QStringLiteral("ASCII Curve Export"));
    QCOMPARE(call.file.prompt, QStringLiteral("Save your curve homie."));
    QCOMPARE(call.file.suggestedName, QStringLiteral("CurveExport.asc"));
    QCOMPARE(call.file.actionCaption, QStringLiteral("Export"));
    QCOMPARE(call.file.directory, Dialogs::documentsFolder());
    QCOMPARE(call.file.filter, FileTypes::filter(*FileTypes::ascii()));
    QCOMPARE(call.file.defaultSuffix, QStringLiteral("asc"));
    // The window is as it was: the export is not its file.
    QCOMPARE(w->File, path(QStringLiteral("mine.curv")));
    QCOMPARE(w->Title(), title);
    // An export does not count as saving the document.
    QVERIFY(w->ContentsChanged());
    QCOMPARE(c.label, label);
    QCOMPARE(dialogs->calls.size(), 1);
}

void TestDocumentFiles::asciiExportOfAShapedCurve()
{
    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    // Two control points, so the curve has a shape. The second point has 1 as its third
    // coordinate.
    c.ControlPoints = 2;
    *c.controlPoint[0] = Point(0.9, 0.1, 0);
    *c.controlPoint[1] = Point(0.95, 0.2, 1);
    const QString file = path(QStringLiteral("shaped.asc"));
    dialogs->files << file;
    QVERIFY(w->_FileExportCurveViaASCII_Action());

    // Splitting on LF leaves the CR at the end of each line. That is why the expected lines below
    // end in '\r'.
    const QList<QByteArray> lines = readFile(file).split('\n');
    QList<QByteArray> data;
    for (const QByteArray &l : lines) {
        if (l.startsWith("$$CurveData"))
            data << l;
    }
    // The data lines must match these levels one by one, in the same order and with the same
    // count.
    const QList<Point> levels = c.GetRawCurveData(255, 10);
    QCOMPARE(data.size(), levels.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The cast to qint64 drops the fraction of each level, so 12.9 is written as 12.
        QCOMPARE(data[i],
                 "$$CurveData  " + QByteArray::number(qint64(levels[i].X)) + '@'
                     + QByteArray::number(qint64(levels[i].Y)) + '\r');
    }
    // The curve lies below the diagonal, so input and output told apart: input comes first.
    const Point mid = levels.at(levels.size() / 2);
    // Input and output differ by more than 20 in the middle of the curve, so a line with the two
    // numbers swapped could not match.
    QVERIFY(mid.Y < mid.X - 20);
    QVERIFY(data.contains("$$CurveData  " + QByteArray::number(qint64(mid.X)) + '@'
                          + QByteArray::number(qint64(mid.Y)) + '\r'));
}

void TestDocumentFiles::asciiLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("text");

    // Each row gives a label and the bytes EosAscii::labelText makes of it.
    QTest::newRow("plain") << QStringLiteral("Fade 1") << QByteArray("Fade 1");
    // CR, LF and tab each become one blank, so CR LF gives two blanks: "a\r\nb" turns into "a  b".
    QTest::newRow("CR LF and tab become blanks")
        << QStringLiteral("a\r\nb\tc") << QByteArray("a  b c");
    // The line feed turns into a blank, so the label cannot start a line of its own in the file.
    QTest::newRow("a label that would add a record")
        << QStringLiteral("x\n$Curve 9") << QByteArray("x $Curve 9");
    // The literal is split in two because `\x7fb` would be read as one hex escape that swallows
    // the 'b'.
    QTest::newRow("DEL and other control characters") << QStringLiteral("a\x7f"
                                                                        "b\x01")
                                                      << QByteArray("a b ");
    // The character beyond the basic plane takes two UTF-16 units but still becomes a single '?'.
    // U+2028 becomes '?', not a blank as CR, LF and tab do.
    QTest::newRow("accents and a character beyond the basic plane")
        << QStringLiteral("caf\u00e9 \U0001F3AD \u2028") << QByteArray("caf? ? ?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestDocumentFiles::asciiLabel()
{
    QFETCH(QString, label);
    QFETCH(QByteArray, text);
    QCOMPARE(EosAscii::labelText(label), text);
}

void TestDocumentFiles::exportCancelledWritesNothing_data()
{
    QTest::addColumn<bool>("ascii");
    QTest::newRow("ASCII") << true;
    QTest::newRow("JSON") << false;
}

void TestDocumentFiles::exportCancelledWritesNothing()
{
    QFETCH(bool, ascii);
    winCurveEditor *w = typedWindow();
    // An empty string answers the file dialog as a cancel.
    dialogs->files << QString();
    // A cancelled export still makes the action return true, unlike a cancelled Save Into.
    QVERIFY(ascii ? w->_FileExportCurveViaASCII_Action() : w->_FileExportCurveJSON_Action());
    QCOMPARE(dialogs->calls.size(), 1);
    // Hidden files are listed as well, so no temporary file may be left behind either.
    QVERIFY(work.entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(w->File.isEmpty());
    // The one undo step is still the typed label.
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

void TestDocumentFiles::jsonExport()
{
    winCurveEditor *w = typedWindow();
    // Set directly, so the label holds both a letter outside ASCII and quotes that need escaping.
    w->editor()->curve->label = QStringLiteral("Caf\u00e9 \"quoted\"");
    const QString file = path(QStringLiteral("out.json"));
    // The old content is far longer than the export, so the exact compare shows that the whole
    // file was replaced and not just overwritten at its start.
    writeFile(file, QByteArray(5000, 'x'));
    dialogs->files << file;
    QVERIFY(w->_FileExportCurveJSON_Action());

    // The layout expected: two blanks of indent per level, no blank after a colon, quotes escaped
    // with a backslash, and no line end after the closing brace.
    const QByteArray expected = "{\n"
                                "  \"object\":\"FlexigraphCurve\",\n"
                                "  \"version\":1.0,\n"
                                "  \"id\":42,\n"
                                "  \"label\":\"Caf\xC3\xA9 \\\"quoted\\\"\",\n"
                                "  \"data\":{\n"
                                "    \"mode\":\"bezier\",\n"
                                "    \"controlPoints\":[\n"
                                "      {\n"
                                "        \"x\":0.25,\n"
                                "        \"y\":0.75\n"
                                "      }\n"
                                "    ]\n"
                                "  }\n"
                                "}";
    QCOMPARE(readFile(file), expected);
    const ScriptedDialogs::Call &call = dialogs->calls.first();
    QCOMPARE(call.file.title, QStringLiteral("JSON Curve Export"));
    QCOMPARE(call.file.prompt, QStringLiteral("Save your curve homie."));
    QCOMPARE(call.file.suggestedName, QStringLiteral("CurveExport.json"));
    QCOMPARE(call.file.actionCaption, QStringLiteral("Export"));
    QCOMPARE(call.file.filter, FileTypes::filter(*FileTypes::json()));
    QCOMPARE(call.file.defaultSuffix, QStringLiteral("json"));
    QVERIFY(w->File.isEmpty());
    // The window keeps the format a new window has.
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

void TestDocumentFiles::exportThatFailsKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("ascii");
    QTest::newRow("ASCII") << true;
    QTest::newRow("JSON") << false;
}

void TestDocumentFiles::exportThatFailsKeepsTheOldFile()
{
    QFETCH(bool, ascii);
    winCurveEditor *w = typedWindow();
    const QString file = path(ascii ? QStringLiteral("old.asc") : QStringLiteral("old.json"));
    writeFile(file, "the old export");
    // Nobody may write in the folder: the file cannot be replaced.
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    dialogs->files << file;
    // The result starts as true, so only a false result from the export passes the check below.
    bool result = true;
    {
        // The export runs inside this block, so whatever asNobody sets up lasts only for the call
        // and is over before the checks.
        UnprivilegedFiles asNobody;
        result = ascii ? w->_FileExportCurveViaASCII_Action() : w->_FileExportCurveJSON_Action();
    }
    QVERIFY(!result);
    QCOMPARE(dialogs->messages().size(), 1);
    const QString message = dialogs->messages().first();
    // The message starts with fixed text and then the file's native path.
    QVERIFY2(message.startsWith(QStringLiteral("The curve could not be exported to \"")
                                + QDir::toNativeSeparators(file)),
             qPrintable(message));
    // Everything after the message's first line must hold text, so the message gives a second line
    // beyond the path.
    QVERIFY2(!message.section(QLatin1Char('\n'), 1).trimmed().isEmpty(), qPrintable(message));
    QCOMPARE(readFile(file), QByteArray("the old export"));
    // Only the old export is in the folder, with no partial or temporary file beside it.
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Save Curve Into

void TestDocumentFiles::saveInto_data()
{
    QTest::addColumn<SaveIntoRow>("row");

    using A = Dialogs::Answer;
    // This is exactly what typedWindow's curve writes: number 42, "Mine", and the point (0.25,
    // 0.75).
    const QByteArray mine = compactCurve(42, "Mine", "0.25", "0.75");
    const QByteArray seven = compactCurve(7, "Seven", "0.5", "0.5");
    const QByteArray other42 = compactCurve(42, "Old", "0.1", "0.1");
    const QByteArray again42 = compactCurve(42, "Again", "0.9", "0.9");
    // %1 is the label of the curve already in the file.
    const QString ask =
        QStringLiteral("There is already a curve with the number 42 named \"%1\" do "
                       "you wish to replace it with this curve?");
    const QString noCurves = QStringLiteral("No curves were loaded or saved.");
    const QString notOurs = QStringLiteral("This is not a file that Flexigraph recognizes.");

    // The single curve becomes a collection, with the file's curve first and this one appended.
    QTest::newRow("a single curve of another number: the file's first, this one appended")
        << SaveIntoRow{seven, {}, {}, {}, compactCollection({seven, mine})};
    // The keys are in another order, the blanks are different, and the version is written 1. The
    // row expects these bytes copied into the collection unchanged, while the newline and indent
    // around them are dropped.
    const QByteArray sevenAsStood = R"({ "version": 1, "object": "FlexigraphCurve", "id": 7,)"
                                    R"( "label": "Seven", "data": {"mode": "bezier",)"
                                    R"( "controlPoints": [{"y": 0.5, "x": 0.5}]}})";
    QTest::newRow("a single curve written indented and version 1: carried over as it stood")
        << SaveIntoRow{
               "\n  " + sevenAsStood + "\n", {}, {}, {}, compactCollection({sevenAsStood, mine})};
    // Overwrite puts this curve in the old one's place, so the collection holds only `mine`.
    QTest::newRow("a single curve of this number, Overwrite")
        << SaveIntoRow{other42, {A::Action}, {ask.arg("Old")}, {}, compactCollection({mine})};
    // Cancel makes Save Into fail, and the file stays as it was.
    QTest::newRow("a single curve of this number, Cancel")
        << SaveIntoRow{other42, {A::Cancel}, {ask.arg("Old")}, {}, {}};
    // The question quotes the label on one line and cut short, however the file has it.
    QTest::newRow("a long label of this number: quoted cut short, Overwrite") << SaveIntoRow{
        compactCurve(42, "A label long enough to run past the edge of any box", "0.1", "0.1"),
        {A::Action},
        {ask.arg(QStringLiteral("A label long enough to run past the edg…"))},
        {},
        compactCollection({mine})};
    // The raw string holds JSON escapes, so the label read back has a real line break and a tab,
    // and each is quoted as one blank.
    QTest::newRow("a label of two lines and a tab: quoted on one line, Cancel")
        << SaveIntoRow{compactCurve(42, R"(Old\nfade\tout)", "0.1", "0.1"),
                       {A::Cancel},
                       {ask.arg("Old fade out")},
                       {},
                       {}};
    // Each curve numbered 42 is asked about and replaced in its own place. Because a curve was
    // replaced, nothing is appended.
    QTest::newRow("two of this number, Overwrite twice: both replaced, nothing appended")
        << SaveIntoRow{compactCollection({other42, seven, again42}),
                       {A::Action, A::Action},
                       {ask.arg("Old"), ask.arg("Again")},
                       {},
                       compactCollection({mine, seven, mine})};
    // Cancelling the second question also drops the first answer, and nothing is written.
    QTest::newRow("two of this number, Overwrite then Cancel: the file as it was")
        << SaveIntoRow{compactCollection({other42, seven, again42}),
                       {A::Action, A::Cancel},
                       {ask.arg("Old"), ask.arg("Again")},
                       {},
                       {}};
    // Curves are matched by number, not by label.
    QTest::newRow("the same label under another number: appended")
        << SaveIntoRow{compactCollection({compactCurve(9, "Mine", "0.5", "0.5")}),
                       {},
                       {},
                       {},
                       compactCollection({compactCurve(9, "Mine", "0.5", "0.5"), mine})};
    // The entry that is no curve is copied over, and this curve is appended after the others.
    QTest::newRow("an entry that is no curve is carried over as it stood")
        << SaveIntoRow{compactCollection({R"({"x":1,"note":"kept"})", seven}),
                       {},
                       {},
                       {},
                       compactCollection({R"({"x":1,"note":"kept"})", seven, mine})};
    // An empty collection shows the message and is not saved into.
    QTest::newRow("an empty collection")
        << SaveIntoRow{compactCollection({}), {}, {}, {noCurves}, {}};
    QTest::newRow("a collection of only entries that are no curves")
        << SaveIntoRow{compactCollection({R"({"x":1})"}), {}, {}, {noCurves}, {}};
    // Version 1.5 of a collection is newer, and two messages follow in this order.
    QTest::newRow("a collection of a newer version") << SaveIntoRow{
        R"({"object":"FlexigraphCollection","version":1.5,"collection":[)" + seven + "]}",
        {},
        {},
        {QStringLiteral("This file was made with a newer version of flexigraph."), noCurves},
        {}};
    // The collection array is an object here: the damage message comes first, then noCurves.
    QTest::newRow("a collection whose array is an object") << SaveIntoRow{
        R"({"object":"FlexigraphCollection","version":1.0,"collection":{"a":1}})",
        {},
        {},
        {QStringLiteral("This file's array structure appears to be damaged."), noCurves},
        {}};
    // A collection without its array is not recognized at all.
    QTest::newRow("a collection without its array")
        << SaveIntoRow{R"({"object":"FlexigraphCollection","version":1.0})", {}, {}, {notOurs}, {}};
    // A single curve of a newer version gives only one message, with no noCurves after it.
    QTest::newRow("a single curve of a newer version")
        << SaveIntoRow{compactCurve(7, "Seven", "0.5", "0.5", "1.01"),
                       {},
                       {},
                       {QStringLiteral("This curve was made with a newer version of flexigraph.")},
                       {}};
    QTest::newRow("a single curve without a version")
        << SaveIntoRow{R"({"object":"FlexigraphCurve","id":7})", {}, {}, {notOurs}, {}};
    // The number 42 matches, but no question is asked. A curve that cannot be read in full is
    // refused before that point.
    QTest::newRow("a single curve that does not read completely is not overwritten")
        << SaveIntoRow{R"({"object":"FlexigraphCurve","version":1.0,"id":42,"label":"Half",)"
                       R"("data":{"mode":"spline"}})",
                       {},
                       {},
                       {QStringLiteral("The curve in this file could not be read completely, so "
                                       "nothing was saved into it.")},
                       {}};
    // A different object kind that has a version gets noCurves. Compare the next row, where
    // "object" is missing and gives notOurs.
    QTest::newRow("another kind of object")
        << SaveIntoRow{R"({"object":"SomethingElse","version":1.0})", {}, {}, {noCurves}, {}};
    QTest::newRow("no \"object\"") << SaveIntoRow{R"({"version":1.0})", {}, {}, {notOurs}, {}};
    QTest::newRow("not JSON") << SaveIntoRow{
        "these are not the curves you are looking for", {}, {}, {notOurs}, {}};
    QTest::newRow("a JSON array") << SaveIntoRow{"[1,2]", {}, {}, {notOurs}, {}};
    // An empty file is treated like text that is not JSON.
    QTest::newRow("an empty file") << SaveIntoRow{"", {}, {}, {notOurs}, {}};
    // With no target file, reading fails before any check of its content.
    QTest::newRow("no such file") << SaveIntoRow{
        "<missing>", {}, {}, {QStringLiteral("File read error.")}, {}};
}

void TestDocumentFiles::saveInto()
{
    QFETCH(SaveIntoRow, row);

    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("target.curv"));
    // "<missing>" means no target file is made.
    if (row.before != "<missing>")
        writeFile(file, row.before);
    dialogs->files << file;
    // The answers are queued in the order the questions will be asked.
    for (Dialogs::Answer a : row.answers)
        dialogs->answers << a;
    // Captured so the end of the case can show that Save Into never changes the window's curve.
    const QString curveBefore = jsonOf(*w->editor()->curve);

    const bool saved = w->_FileSaveInto_Action();

    // Save Into must succeed exactly when the row gives an `after`.
    QCOMPARE(saved, !row.after.isEmpty());
    // The questions are compared whole and in order, so an extra, missing or reordered question
    // fails.
    QCOMPARE(dialogs->texts(ScriptedDialogs::Kind::Alert), row.questions);
    // Every question the row asks must have this same form.
    for (const ScriptedDialogs::Call &c : dialogs->calls) {
        if (c.kind != ScriptedDialogs::Kind::Alert)
            continue;
        QCOMPARE(c.parent.data(), w);
        QCOMPARE(c.alert.explanation,
                 QStringLiteral("If you cancel, you can choose a different "
                                "curve number and try again."));
        QCOMPARE(c.alert.actionCaption, QStringLiteral("Overwrite"));
        QVERIFY(c.alert.alternateCaption.isEmpty());
        QVERIFY(c.alert.cancelVisible);
        QCOMPARE(c.alert.icon, Dialogs::Icon::Caution);
    }
    QCOMPARE(dialogs->messages(), row.messages);
    // For the "<missing>" row, readFile of the absent file gives "<missing>", which equals
    // `before`.
    QCOMPARE(readFile(file), saved ? row.after : row.before);
    QCOMPARE(jsonOf(*w->editor()->curve), curveBefore);

    // On success the window takes the target as its own file, with format "group", and counts as
    // saved. LastSaveData holds the curve as it stood before the save.
    if (saved) {
        QCOMPARE(w->File, file);
        QCOMPARE(w->FileFormat, QStringLiteral("group"));
        QCOMPARE(w->Title(), QStringLiteral("target.curv"));
        QVERIFY(!w->ContentsChanged());
        QVERIFY(w->editor()->undo.empty() && w->editor()->redo.empty());
        QCOMPARE(w->LastSaveData, curveBefore);
        // Still right when the window works it out again.
        w->UpdateContentIndicator();
        QVERIFY(!w->ContentsChanged());
    } else {
        QVERIFY(w->File.isEmpty());
        QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
        QCOMPARE(w->Title(), QStringLiteral("untitled"));
        QVERIFY(w->ContentsChanged());
        QCOMPARE(w->editor()->undo.size(), size_t(1));
        QVERIFY(w->LastSaveData.isEmpty());
    }
    // Exactly the one target file remains, or none when the target was missing, so no backup or
    // temporary file is left behind.
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden).size(), row.before == "<missing>" ? 0 : 1);
}

void TestDocumentFiles::saveIntoAsksForACurveFile()
{
    winCurveEditor *w = typedWindow();
    // A cancelled choice makes Save Into return false after this one dialog.
    dialogs->files << QString();
    QVERIFY(!w->_FileSaveInto_Action());
    QCOMPARE(dialogs->calls.size(), 1);
    const ScriptedDialogs::Call &call = dialogs->calls.first();
    QCOMPARE(call.kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(call.file.title, QStringLiteral("Save Curve Into"));
    QCOMPARE(call.file.prompt, QStringLiteral("Select a curve file to save this curve into."));
    QCOMPARE(call.file.actionCaption, QStringLiteral("Select"));
    // The dialog offers only .curv files, unlike the guide import, which also offers .json.
    QCOMPARE(call.file.filter, QStringLiteral("application/x-flexigraph (*.curv)"));
    // A dialog of its own, not one over the window.
    QVERIFY(!call.hadParent);
}

void TestDocumentFiles::saveIntoOnlyACurveFile_data()
{
    QTest::addColumn<QString>("name"); // typed into the dialog
    QTest::addColumn<bool>("exists");  // a collection of one curve is there
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("quoted"); // how the refusal quotes the name

    // Only a name ending in lower case ".curv" is accepted. `quoted` is not used in this row.
    QTest::newRow("a curve file") << "mine.curv" << true << true << "";
    QTest::newRow("a JSON file") << "mine.json" << true << false << "\"mine.json\"";
    QTest::newRow("the extension in capitals") << "mine.CURV" << true << false << "\"mine.CURV\"";
    QTest::newRow("no extension") << "mine" << true << false << "\"mine\"";
    QTest::newRow("the extension not at the end")
        << "mine.curv.bak" << true << false << "\"mine.curv.bak\"";
    QTest::newRow("a new JSON file") << "new.json" << false << false << "\"new.json\"";
    // The quoted name keeps its first 39 characters, then an ellipsis, all inside the quotes.
    QTest::newRow("a long name: quoted cut short")
        << "a name long enough to run past the edge of any box.json" << false << false
        << QStringLiteral("\"a name long enough to run past the edge…\"");
}

void TestDocumentFiles::saveIntoOnlyACurveFile()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, saved);
    QFETCH(QString, quoted);

    winCurveEditor *w = typedWindow();
    const QString file = path(name);
    const QByteArray before = compactCollection({compactCurve(7, "Seven", "0.5", "0.5")});
    if (exists)
        writeFile(file, before);
    dialogs->files << file;
    // Save Into is reached through Ctrl+Alt+S instead of a direct call, so the shortcut is checked
    // too. The focus and pending events are settled first so the keys reach the window.
    w->editor()->setFocus();
    QCoreApplication::processEvents();
    app.bar->refresh();
    QTest::keySequence(w, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));

    // The file dialog comes up once in every row, so the check of the name follows the choice.
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::OpenFile), 1);
    if (saved) {
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(readFile(file) != before);
        QCOMPARE(w->File, file);
        // Rows that save stop here.
        return;
    }
    QCOMPARE(dialogs->messages(),
             QStringList{QStringLiteral("%1 is not a Flexigraph curve file (its name does "
                                        "not end in .curv), so nothing was saved into it.")
                             .arg(quoted)});
    // Nothing written or made, and the window is as it was.
    QCOMPARE(readFile(file), exists ? before : QByteArray("<missing>"));
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden).size(), exists ? 1 : 0);
    QVERIFY(w->File.isEmpty());
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

void TestDocumentFiles::saveIntoCancelledChangesNothing()
{
    winCurveEditor *w = typedWindow();
    // Cancelling the dialog makes Save Into return false.
    dialogs->files << QString();
    QVERIFY(!w->_FileSaveInto_Action());
    QVERIFY(w->File.isEmpty());
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QVERIFY(work.entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestDocumentFiles::saveIntoReadOnlyTarget()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("locked.curv"));
    const QByteArray before = compactCollection({compactCurve(7, "Seven", "0.5", "0.5")});
    writeFile(file, before);
    // The file can be read but not written, and the folder cannot be written either, so only the
    // save step can fail. Number 7 does not match 42, so no question comes first.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    dialogs->files << file;
    bool saved = true;
    {
        UnprivilegedFiles asNobody;
        saved = w->_FileSaveInto_Action();
    }
    QVERIFY(!saved);
    QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("File save error.")});
    QCOMPARE(readFile(file), before);
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(w->File.isEmpty());
    QCOMPARE(w->Title(), QStringLiteral("untitled"));
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QCOMPARE(w->editor()->undo.size(), size_t(1));
}

void TestDocumentFiles::saveIntoUnreadableTarget()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("secret.curv"));
    writeFile(file, compactCollection({compactCurve(7, "Seven", "0.5", "0.5")}));
    // The file has no permission bits at all while the folder stays writable, so the failure comes
    // at reading.
    QFile::setPermissions(file, {});
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::WriteOther
                              | QFileDevice::ExeOther);
    dialogs->files << file;
    bool saved = true;
    {
        UnprivilegedFiles asNobody;
        saved = w->_FileSaveInto_Action();
    }
    QVERIFY(!saved);
    QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("File read error.")});
    QVERIFY(w->File.isEmpty());
}

void TestDocumentFiles::saveIntoSwitchesTheWindowsOnThatFile()
{
    const QString file = path(QStringLiteral("shared.curv"));
    const QByteArray seven = compactCurve(7, "Seven", "0.5", "0.5");
    // The shared file holds a single curve, not a collection.
    writeFile(file, seven);

    // One window opened earlier from that file (a single curve), one on another file, one with
    // none.
    winCurveEditor *onFile = app.openWindow();
    cCurve &s = *onFile->editor()->curve;
    // The window's curve is loaded from the file's own JSON.
    s.setAsJSON(QJsonValue(QJsonDocument::fromJson(seven).object()));
    // Built from path("."), so the text differs from `file` while naming the same file.
    onFile->File = path(QStringLiteral(".")) + QStringLiteral("/shared.curv");
    onFile->FileFormat = QStringLiteral("json");
    // With LastSaveData equal to the curve, the window counts as saved.
    onFile->LastSaveData = jsonOf(s);
    onFile->UpdateUIFromCurve();
    // One undo step, so the case can show that Save Into from another window leaves it alone.
    onFile->editor()->SaveUndoState(QStringLiteral("Something"), true);
    const QString onFileCurve = jsonOf(s);
    // One window on a different file and one with no file; neither may change.
    winCurveEditor *elsewhere = app.openWindow();
    elsewhere->File = path(QStringLiteral("other.curv"));
    elsewhere->FileFormat = QStringLiteral("json");
    winCurveEditor *untitled = app.openWindow();

    winCurveEditor *w = typedWindow();
    dialogs->files << file;
    QVERIFY(w->_FileSaveInto_Action());

    // Both windows on the shared file become "group", the saving one and the one opened earlier.
    QCOMPARE(w->FileFormat, QStringLiteral("group"));
    QCOMPARE(onFile->FileFormat, QStringLiteral("group"));
    // Nothing else of that window changes.
    QCOMPARE(jsonOf(s), onFileCurve);
    QCOMPARE(onFile->Title(), QStringLiteral("shared.curv"));
    QVERIFY(!onFile->ContentsChanged());
    QCOMPARE(onFile->editor()->undo.size(), size_t(1));
    QCOMPARE(elsewhere->FileFormat, QStringLiteral("json"));
    QVERIFY(untitled->File.isEmpty());
    QCOMPARE(untitled->FileFormat, QStringLiteral("flxgph"));

    // That window's next Save merges into the collection instead of replacing it with one curve.
    s.label = QStringLiteral("Seven, changed");
    QVERIFY(onFile->_FileSave_Action());
    // The collection holds two entries: onFile's changed curve in its own place first, then the
    // curve Save Into appended.
    const QJsonArray entries =
        QJsonDocument::fromJson(readFile(file)).object().value("collection").toArray();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).toObject().value("label").toString(), QStringLiteral("Seven, changed"));
    QCOMPARE(entries.at(1).toObject().value("label").toString(), QStringLiteral("Mine"));
}

void TestDocumentFiles::saveIntoOwnFile()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("own.curv"));
    w->File = file;
    // Saving first writes own.curv as a single curve numbered 42 with the label "Mine".
    w->FileFormat = QStringLiteral("flxgph");
    QVERIFY(w->_FileSave_Action());
    w->editor()->curve->label = QStringLiteral("Changed");
    w->UpdateContentIndicator();
    QVERIFY(w->ContentsChanged());

    dialogs->files << file;
    dialogs->answers << Dialogs::Answer::Action;
    // The window's own file is treated like any other, so the curve there numbered 42 leads to a
    // question.
    QVERIFY(w->_FileSaveInto_Action());
    QCOMPARE(dialogs->texts(ScriptedDialogs::Kind::Alert),
             QStringList{QStringLiteral("There is already a curve with the number 42 named "
                                        "\"Mine\" do you wish to replace it with this curve?")});
    // The single curve is replaced, so the collection holds only the changed curve.
    QCOMPARE(readFile(file), compactCollection({compactCurve(42, "Changed", "0.25", "0.75")}));
    QCOMPARE(w->FileFormat, QStringLiteral("group"));
    QVERIFY(!w->ContentsChanged());
}

void TestDocumentFiles::laterSaveKeepsWhatIsNoCurve()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("mixed.curv"));
    // The entry that is no curve comes first and must survive both the Save Into and the later
    // Save.
    writeFile(file, compactCollection({R"({"x":1})", compactCurve(7, "Seven", "0.5", "0.5")}));
    dialogs->files << file;
    QVERIFY(w->_FileSaveInto_Action());
    w->editor()->curve->label = QStringLiteral("Mine again");
    QVERIFY(w->_FileSave_Action());
    const QJsonArray entries =
        QJsonDocument::fromJson(readFile(file)).object().value("collection").toArray();
    // The collection holds three entries: the entry that is no curve, Seven, and this window's
    // curve, last.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).toObject(), QJsonObject({{"x", 1}}));
    QCOMPARE(entries.at(2).toObject().value("label").toString(), QStringLiteral("Mine again"));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDocumentFiles::laterSaveGoesToTheEntryWritten_data()
{
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QList<Dialogs::Answer>>("answers"); // to Save Into's questions
    QTest::addColumn<QString>("renumbered");             // typed before the later Ctrl+S
    QTest::addColumn<QList<QByteArray>>("after");

    using A = Dialogs::Answer;
    const QByteArray one = compactCurve(1, "First", "0.5", "0.5");
    const QByteArray other42 = compactCurve(42, "Old", "0.1", "0.1");
    const QByteArray three = compactCurve(3, "Third", "0.5", "0.5");
    // The curve was appended last. After the number changes, the next save still writes that last
    // entry and adds none.
    QTest::newRow("appended, then renumbered: still the last entry")
        << QList<QByteArray>{one, three} << QList<A>{} << "7"
        << QList<QByteArray>{one, three, compactCurve(7, "Mine", "0.25", "0.75")};
    // The curve took the place of the middle entry, so the renumbered save goes to the middle.
    QTest::newRow("written over a curve of its number, then renumbered: in that place")
        << QList<QByteArray>{one, other42, three} << QList<A>{A::Action} << "7"
        << QList<QByteArray>{one, compactCurve(7, "Mine", "0.25", "0.75"), three};
    // Save Into puts the curve in place of every curve of its number; the window's entry is the
    // first of them, and the other copy stays as Save Into wrote it.
    QTest::newRow("written over two curves of its number, renumbered: the first place")
        << QList<QByteArray>{other42, one, other42} << QList<A>{A::Action, A::Action} << "7"
        << QList<QByteArray>{compactCurve(7, "Mine", "0.25", "0.75"), one,
                             compactCurve(42, "Mine", "0.25", "0.75")};
}

void TestDocumentFiles::laterSaveGoesToTheEntryWritten()
{
    QFETCH(QList<QByteArray>, before);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(QString, renumbered);
    QFETCH(QList<QByteArray>, after);

    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("show.curv"));
    writeFile(file, compactCollection(before));
    dialogs->files << file;
    // Each answer is taken by one of Save Into's questions, in order.
    dialogs->answers.append(answers);
    QVERIFY(w->_FileSaveInto_Action());
    // The number of questions equals the number of answers queued.
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert), answers.size());

    // The new number is typed into the number field and committed with Tab, as a user would.
    QLineEdit *number = w->tfCurveNumber();
    QTest::mouseClick(number, Qt::LeftButton);
    number->selectAll();
    QTest::keyClicks(number, renumbered);
    QTest::keyClick(number, Qt::Key_Tab);
    w->editor()->setFocus();
    app.bar->refresh();
    // Ctrl+S is sent to the window after the focus goes back to the editor.
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert), answers.size()); // nothing asked
    // The window counts as saved after the Ctrl+S.
    QVERIFY(!w->ContentsChanged());
    // Compared as parsed JSON, not as bytes, so the order of keys and the layout do not matter.
    const QJsonArray written =
        QJsonDocument::fromJson(readFile(file)).object().value("collection").toArray();
    QJsonArray expected;
    for (const QByteArray &e : after)
        expected.append(QJsonDocument::fromJson(e).object());
    QCOMPARE(written, expected);
}

// ---------------------------------------------------------------------------------------------
// Guide import

void TestDocumentFiles::guideImport_data()
{
    QTest::addColumn<QByteArray>("content"); // "<cancel>": the dialog is cancelled
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("guide"); // the number of the guide afterwards; 0 for the old one

    const QByteArray eight = compactCurve(8, "Eight", "0.9", "0.1");
    const QByteArray nine = compactCurve(9, "Nine", "0.2", "0.8");
    const QString notOurs = QStringLiteral("This is not a file that Flexigraph recognizes.");
    // Builds the message for a file that holds `n` curves.
    const auto count = [](int n) {
        return QStringLiteral("No guide curve was loaded: the file holds %1 curves, and a guide "
                              "curve comes from a file that holds exactly one.")
            .arg(n);
    };

    // A cancelled import returns false, and the guide numbered 77 stays.
    QTest::newRow("cancelled") << QByteArray("<cancel>") << "g.curv" << QStringList{} << false
                               << qint64(0);
    QTest::newRow("a single curve") << eight << "g.curv" << QStringList{} << true << qint64(8);
    // A .json name is accepted here, unlike with Save Into.
    QTest::newRow("a single curve chosen as JSON")
        << eight << "g.json" << QStringList{} << true << qint64(8);
    QTest::newRow("a collection of one curve")
        << compactCollection({nine}) << "g.curv" << QStringList{} << true << qint64(9);
    // Entries that are no curves are not counted, so one curve remains and is loaded.
    QTest::newRow("a collection of one curve and entries that are none")
        << compactCollection({R"({"x":1})", nine, R"({"id":3})"}) << "g.curv" << QStringList{}
        << true << qint64(9);
    // Two curves give the message and a true result, and the old guide is kept.
    QTest::newRow("a collection of two curves") << compactCollection({eight, nine}) << "g.curv"
                                                << QStringList{count(2)} << true << qint64(0);
    QTest::newRow("an empty collection")
        << compactCollection({}) << "g.curv" << QStringList{count(0)} << true << qint64(0);
    // A newer collection version gives a message and a true result, and keeps the old guide.
    QTest::newRow("a collection of a newer version")
        << QByteArray(R"({"object":"FlexigraphCollection","version":2.0,"collection":[]})")
        << "g.curv"
        << QStringList{QStringLiteral("This file was made with a newer version of flexigraph.")}
        << true << qint64(0);
    // A version written as 1 is accepted as 1.0.
    QTest::newRow("a curve of version 1.0 written 1")
        << compactCurve(8, "Eight", "0.9", "0.1", "1") << "g.curv" << QStringList{} << true
        << qint64(8);
    // A curve of version 1.01 is refused, and the action returns false.
    QTest::newRow("a curve of version 1.01")
        << compactCurve(8, "Eight", "0.9", "0.1", "1.01") << "g.curv"
        << QStringList{QStringLiteral("This curve was made with a newer version of flexigraph.")}
        << false << qint64(0);
    // An unknown mode gives a message, but the action still returns true and keeps the old guide.
    QTest::newRow("a curve of an unknown mode")
        << QByteArray(R"({"object":"FlexigraphCurve","version":1.0,"id":5,"label":"x",)"
                      R"("data":{"mode":"spline"}})")
        << "g.curv"
        << QStringList{QStringLiteral(
               "The guide curve could not be opened.  Try opening the file directly.")}
        << true << qint64(0);
    QTest::newRow("a curve without a version")
        << QByteArray(R"({"object":"FlexigraphCurve","id":5})") << "g.curv" << QStringList{notOurs}
        << false << qint64(0);
    QTest::newRow("an object without \"object\"")
        << QByteArray(R"({"id":5})") << "g.curv" << QStringList{notOurs} << false << qint64(0);
    // Another kind of object returns false without any message.
    QTest::newRow("another kind of object: nothing said")
        << QByteArray(R"({"object":"Palette"})") << "g.json" << QStringList{} << false << qint64(0);
    QTest::newRow("not JSON") << QByteArray("words") << "g.curv" << QStringList{notOurs} << false
                              << qint64(0);
    QTest::newRow("a missing file")
        << QByteArray("<missing>") << "g.curv" << QStringList{QStringLiteral("File read error.")}
        << false << qint64(0);
}

void TestDocumentFiles::guideImport()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fileName);
    QFETCH(QStringList, messages);
    QFETCH(bool, result);
    QFETCH(qint64, guide);

    winCurveEditor *w = typedWindow();
    // An earlier guide, shown.
    auto old = std::make_shared<cCurve>();
    old->id = 77;
    w->editor()->guideCurve = old;
    w->UpdateUIFromCurve();
    QVERIFY(w->viewOpts()->cbGuideCurve()->isEnabled() && w->viewOpts()->GuideCurve());
    const QString curve = jsonOf(*w->editor()->curve);

    const QString file = path(fileName);
    // "<cancel>" queues an empty answer. "<missing>" queues a path with no file behind it.
    if (content == "<cancel>") {
        dialogs->files << QString();
    } else {
        if (content != "<missing>")
            writeFile(file, content);
        dialogs->files << file;
    }
    QCOMPARE(w->_FileImport_Action(), result);

    // The dialog comes up in every row, the cancelled one included, with the window as its parent,
    // unlike Save Into's dialog.
    const ScriptedDialogs::Call &call = dialogs->calls.first();
    QCOMPARE(call.kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(call.parent.data(), w);
    QCOMPARE(call.file.title, QStringLiteral("Import Guide Curve"));
    QCOMPARE(call.file.prompt, QStringLiteral("Select a curve to import as a guide."));
    QCOMPARE(call.file.actionCaption, QStringLiteral("Import"));
    QCOMPARE(call.file.filter, QStringLiteral("JSON;application/x-flexigraph (*.json *.curv)"));
    QCOMPARE(dialogs->messages(), messages);

    // Every row leaves a guide in place. For `guide` 0 the pointer compare shows it is the very
    // same object as before.
    QVERIFY(w->editor()->guideCurve);
    QCOMPARE(w->editor()->guideCurve->id, guide == 0 ? qint64(77) : guide);
    if (guide == 0)
        QCOMPARE(w->editor()->guideCurve, old);
    // In every row the box stays enabled and ticked.
    QVERIFY(w->viewOpts()->cbGuideCurve()->isEnabled());
    QVERIFY(w->viewOpts()->GuideCurve());
    // The document is untouched.
    QCOMPARE(jsonOf(*w->editor()->curve), curve);
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QVERIFY(w->ContentsChanged());
}

void TestDocumentFiles::guideImportUnreadableFile()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("secret.curv"));
    writeFile(file, compactCurve(8, "Eight", "0.9", "0.1"));
    // The file has no permission bits at all, so reading it fails.
    QFile::setPermissions(file, {});
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    dialogs->files << file;
    bool result = true;
    {
        UnprivilegedFiles asNobody;
        result = w->_FileImport_Action();
    }
    QVERIFY(!result);
    QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("File read error.")});
    // This window had no guide before, so after the failure it still has none and the box is
    // disabled.
    QVERIFY(!w->editor()->guideCurve);
    QVERIFY(!w->viewOpts()->cbGuideCurve()->isEnabled());
}

void TestDocumentFiles::guideImportReplacesAHiddenGuide()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("g.curv"));
    writeFile(file, compactCurve(8, "Eight", "0.9", "0.1"));
    dialogs->files << file;
    QVERIFY(w->_FileImport_Action());
    QVERIFY(w->viewOpts()->cbGuideCurve()->isEnabled());
    // A newly imported guide is drawn.
    QVERIFY(w->editor()->DrawGuideCurve);
    // The user hides it; the next import replaces it and leaves it hidden.
    QTest::mouseClick(w->viewOpts()->cbGuideCurve(), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!w->editor()->DrawGuideCurve);
    writeFile(file, compactCurve(9, "Nine", "0.2", "0.8"));
    dialogs->files << file;
    QVERIFY(w->_FileImport_Action());
    QCOMPARE(w->editor()->guideCurve->id, qint64(9));
    // The new guide replaces the old one but stays hidden: the box remains unticked.
    QVERIFY(!w->viewOpts()->GuideCurve());
    QVERIFY(!w->editor()->DrawGuideCurve);
    QVERIFY(dialogs->messages().isEmpty());
}

// QTEST_MAIN only defines main(). The slots defined after it are still run, since the class
// declares them.
QTEST_MAIN(TestDocumentFiles)
void TestDocumentFiles::chosenFileOutsideTheBounds_data()
{
    QTest::addColumn<bool>("saveInto");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("named"); // the file's path shows under the message
    // The expected messages come from CurveFile's constants.
    const QString readError = QString::fromLatin1(CurveFile::ReadError);
    const QString notRecognized = QString::fromLatin1(CurveFile::NotRecognized);
    // A pipe is reported as a read error with its path shown. A file that is too large is reported
    // as not recognized, with no path.
    QTest::newRow("Save Into, a pipe") << true << true << readError << true;
    QTest::newRow("Save Into, too large") << true << false << notRecognized << false;
    QTest::newRow("guide import, a pipe") << false << true << readError << true;
    QTest::newRow("guide import, too large") << false << false << notRecognized << false;
}

// A pipe nobody writes to would block the program for ever; a huge file would fill the memory.
// Both are refused at once, and nothing changes.
void TestDocumentFiles::chosenFileOutsideTheBounds()
{
    QFETCH(bool, saveInto);
    QFETCH(bool, pipe);
    QFETCH(QString, message);
    QFETCH(bool, named);
    const QString file = path(QStringLiteral("chosen.curv"));
    if (pipe) {
        // Makes a named pipe with read and write for the owner only. Nothing ever opens it for
        // writing.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write(compactCurve(8, "Eight", "0.9", "0.1")) > 0);
        // The file starts with a valid curve and is one byte over the limit, so only its size can
        // cause the refusal.
        QVERIFY(big.resize(CurveFile::MaxFileBytes + 1));
    }
    // The window is opened after the chosen file is made.
    winCurveEditor *w = typedWindow();
    const QString before = jsonOf(*w->editor()->curve);
    dialogs->files << file;
    QVERIFY(!(saveInto ? w->_FileSaveInto_Action() : w->_FileImport_Action()));
    QCOMPARE(dialogs->messages(), QStringList{message});
    // The path shows in the last call's detail only when `named` is set; otherwise the detail is
    // empty.
    QCOMPARE(dialogs->calls.last().detail, named ? file : QString());
    QVERIFY(w->File.isEmpty());
    QVERIFY(!w->editor()->guideCurve);
    QCOMPARE(jsonOf(*w->editor()->curve), before);
    if (!pipe)
        QCOMPARE(QFileInfo(file).size(), CurveFile::MaxFileBytes + 1);
}

#include "tst_documentfiles.moc"
