// Saving a document window and closing it: the three formats byte for byte, what a successful save
// changes, every way a save can fail with the file on disk untouched, Save As, and the
// save-changes prompt with each of its answers.

#include "FileCaseTest.h"
#include "UnprivilegedFiles.h"

#include "document/CollectionContent.h"
#include "editor/ccControlPoint.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

namespace {

// The single-curve text of a one-point Bezier curve, as the writer lays it out, every line
// indented by `indent` blanks.
QString curveText(qint64 id, const QString &label, const QString &x, const QString &y, int indent)
{
    const QStringList lines = {
        "{",
        "  \"object\":\"FlexigraphCurve\",",
        "  \"version\":1.0,",
        QStringLiteral("  \"id\":%1,").arg(id),
        QStringLiteral("  \"label\":\"%1\",").arg(label),
        "  \"data\":{",
        "    \"mode\":\"bezier\",",
        "    \"controlPoints\":[",
        "      {",
        QStringLiteral("        \"x\":%1,").arg(x),
        QStringLiteral("        \"y\":%1").arg(y),
        "      }",
        "    ]",
        "  }",
        "}",
    };
    // Every line gets the pad, the braces included. Indent 4 is the depth at which an entry sits
    // inside a collection's array; indent 0 is a single-curve file of its own. For example,
    // curveText(1, "Fade Up", "0.2", "0.5", 4) starts with "    {" and carries the line "
    // \"x\":0.2,".
    const QString pad(indent, QLatin1Char(' '));
    QStringList out;
    for (const QString &l : lines)
        out << pad + l;
    // Joined with '\n' and no newline after the last brace, which matches savedFile's check that a
    // saved file never ends with '\n'.
    return out.join(QLatin1Char('\n'));
}

// The collection wrapper as the writer lays it out: "object" and "version" at two blanks, the
// entries joined by ",\n", and the closing "\n  ]\n}" with no final newline. Entries must already
// carry their own indent, usually four. An empty list still gives the blank line between "[" and "
// ]".
QString collectionText(const QStringList &entries)
{
    return QStringLiteral("{\n  \"object\":\"FlexigraphCollection\",\n  \"version\":1.0,\n"
                          "  \"collection\":[\n")
        + entries.join(QStringLiteral(",\n")) + QStringLiteral("\n  ]\n}");
}

// The text by which a window knows the entry at `index` of the collection text.
QString entryText(const QByteArray &collection, qsizetype index)
{
    // Parses the collection bytes, takes the element at `index` of its "collection" array, and
    // turns it into the text CollectionContent uses for comparison. savedFile and the other tests
    // pair this text with the same index in GroupEntry.
    return CollectionContent::entryText(
        QJsonDocument::fromJson(collection).object().value("collection").toArray().at(index));
}

// A collection's entries as a row of a table gives them: "3 Third" for a curve (number and
// label, one point at (0.3, 0.3)), anything starting with "{" for an entry that is no curve, as it
// stands.
QString entryFor(const QString &described)
{
    // A no-curve entry is passed through unindented. It reaches the file exactly as written, so it
    // must already be the compact JSON that describedEntries gives back for it.
    if (described.startsWith(QLatin1Char('{')))
        return described;
    // The first blank splits number from label, and section(' ', 1) keeps everything after it. So
    // "1 Fade Up" becomes id 1 and label "Fade Up". A first word that is no number gives 0 through
    // toLongLong.
    const qint64 id = described.section(QLatin1Char(' '), 0, 0).toLongLong();
    return curveText(id, described.section(QLatin1Char(' '), 1), "0.3", "0.3", 4);
}

// Builds the bytes of a collection file from described entries. Each curve has one point at (0.3,
// 0.3) and an indent of four, and the result is UTF-8.
QByteArray collectionFor(const QStringList &described)
{
    QStringList entries;
    for (const QString &d : described)
        entries << entryFor(d);
    return collectionText(entries).toUtf8();
}

// The file's entries the other way round: "number label" for each that has a label, the compact
// JSON of the others.
QStringList describedEntries(const QByteArray &collection)
{
    // Parses the bytes again rather than comparing text, so the groupSave rows hold whatever
    // layout the save wrote.
    QStringList out;
    const QJsonArray entries =
        QJsonDocument::fromJson(collection).object().value("collection").toArray();
    for (const QJsonValue &e : entries) {
        const QJsonObject o = e.toObject();
        // Only the presence of "label" decides. A labelled entry comes back as "id label" with id
        // read through toInteger, so "2 Fade Up" comes from id 2 and label "Fade Up".
        if (o.contains("label"))
            out << QStringLiteral("%1 %2")
                       .arg(o.value("id").toInteger())
                       .arg(o.value("label").toString());
        else
            out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // The order of the array is kept, so the comparisons check the places of the entries as well
    // as their contents.
    return out;
}

// The compact text of a one-point Bezier curve as the writer lays it out.
QByteArray compactCurveText(qint64 id, const QString &label, const QString &x, const QString &y)
{
    // The one-line counterpart of curveText, with the same member order: object, version, id,
    // label, data.
    return QStringLiteral(R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"%2",)"
                          R"("data":{"mode":"bezier","controlPoints":[{"x":%3,"y":%4}]}})")
        .arg(id)
        .arg(label, x, y)
        .toUtf8();
}

// A window on a collection file whose curve is renumbered and saved.
struct GroupSaveRow
{
    QStringList before;             // the file's entries
    QString known;                  // the entry the window knows as its own ("" for none)...
    int knownAt = -1;               // ...and the place where it knows it
    qint64 number = 1;              // typed into the number field before the save
    bool fromClose = false;         // saved from the close prompt instead of with Ctrl+S
    // In a row with fromClose, these come after the close prompt's own Save answer, which
    // groupSave queues ahead of them.
    QList<Dialogs::Answer> answers; // to the replace questions
    QStringList asked;              // the labels of the curves asked about, in order
    QStringList after;              // the file's entries afterwards; empty: not written
};

// Each value is one way that failedSave prepares the target file or its folder. The switch there
// gives the content for each value, and every row expects the save to fail with the file as it
// stood.
enum class Setup {
    ReadOnlyDirectory,
    MissingGroupFile,
    UnreadableGroupFile,
    GroupArray,
    GroupNotJson,
    GroupNewerVersion,
    GroupDamaged,
    GroupSingleCurve,
    GroupEmpty,
    GroupNamesUnfound,
};

} // namespace

// These declarations let QTest's addColumn and QFETCH carry these types as test-data columns.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(GroupSaveRow)
Q_DECLARE_METATYPE(Dialogs::Answer)

class TestDocumentSave : public FileCaseTest
{
    Q_OBJECT

private slots:
    // initTestCase runs once before all tests. init and cleanup run around each test function, and
    // around each data row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    // Each _data slot fills the table for the slot of the same name, and QtTest runs that slot
    // once per row.
    void savedFile_data();
    void savedFile();
    void saveAsThroughTheDialog();
    void saveAsCancelledChangesNothing();
    void saveWithTheShortcut();
    void savingAgainEndsTheHistory();
    void modifiedFollowsTheSavedText();
    void failedSave_data();
    void failedSave();
    void groupSave_data();
    void groupSave();
    void otherEntriesStayAsTheyStood_data();
    void otherEntriesStayAsTheyStood();
    void membersOfTheCollectionStay_data();
    void membersOfTheCollectionStay();
    void failedSaveAsKeepsThePreviousFile();

    // The close tests answer the save-changes prompt through the scripted dialog queue, and check
    // the window's life afterwards through QPointer and app.windows.
    void closeUnmodifiedAsksNothing();
    void closePrompt_data();
    void closePrompt();
    void closePromptSaveFailingKeepsTheWindow();
    void closeCommitsTheLabelBeingTyped();
    void windowsListAfterCloses();

private:
    // A shown window whose label the user has just typed ("Fade Up"): one undo step.
    winCurveEditor *typedWindow();
    // Types a new label into the window's name field, then leaves the focus with the editor and
    // the menus up to date, ready for a shortcut.
    void retypeLabel(winCurveEditor *w, const QString &label);
};

void TestDocumentSave::initTestCase()
{
    setUpFolders();
}

void TestDocumentSave::init()
{
    startCase();
}

void TestDocumentSave::cleanup()
{
    endCase();
}

winCurveEditor *TestDocumentSave::typedWindow()
{
    // A new window whose typed label makes its one undo step. Later tests expect a fresh window's
    // curve to be id 1 with one point at (0.2, 0.5), as their expected texts show.
    winCurveEditor *w = app.openWindow();
    QLineEdit *name = w->tfCurveName();
    // Click, select all, then type, so the new label replaces the field's whole text instead of
    // being added to it.
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Fade Up"));
    // Tab moves the focus out of the field, and the check below expects the label to be on the
    // curve after that.
    QTest::keyClick(name, Qt::Key_Tab);
    // A mismatch only logs a warning and the window is still returned. The callers' own
    // comparisons are what fail.
    if (w->editor()->curve->label != QStringLiteral("Fade Up"))
        qWarning("typing the label did not reach the curve");
    return w;
}

void TestDocumentSave::retypeLabel(winCurveEditor *w, const QString &label)
{
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, label);
    QTest::keyClick(name, Qt::Key_Tab);
    // After the Tab, the focus goes back to the editor itself, and the bar is refreshed so its
    // items match the window before a key sequence is sent.
    w->editor()->setFocus();
    app.bar->refresh();
}

// ---------------------------------------------------------------------------------------------
// Saving

void TestDocumentSave::savedFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("before"); // the file's content before the save, if any
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("entry"); // group: the window's entry in the file before, -1 for none

    // The window's curve as typedWindow leaves it, indented for a place in a collection. Every row
    // expects this entry somewhere in the saved text.
    const QString mine = curveText(1, "Fade Up", "0.2", "0.5", 4);
    // With no file beforehand, the flxgph format writes a collection of this one curve.
    QTest::newRow("flxgph: a collection of this curve")
        << "flxgph" << QByteArray() << collectionText({mine}) << -1;
    // Whatever stood in the file is not read or merged: the flxgph save writes the whole file
    // anew.
    QTest::newRow("flxgph replaces what was there")
        << "flxgph" << QByteArray("{\"anything\": [1, 2, 3]}") << collectionText({mine}) << -1;
    // The json format writes the curve alone, with no indent, the same text that LastSaveData
    // holds.
    QTest::newRow("json: the curve itself")
        << "json" << QByteArray() << curveText(1, "Fade Up", "0.2", "0.5", 0) << -1;
    // The expected text is the same as for "json", and savedFile checks that FileFormat still
    // reads "JSON" afterwards.
    QTest::newRow("a tag in capitals is the same tag")
        << "JSON" << QByteArray() << curveText(1, "Fade Up", "0.2", "0.5", 0) << -1;

    const QString three = curveText(3, "Three", "0.1", "0.9", 4);
    const QString five = curveText(5, "Five", "0.6", "0.4", 4);
    // Entries 3, 1 "Old One", 5 and 1 "Old again". The row's entry is 1, so only "Old One" at
    // index 1 is the window's. The second entry numbered 1 stays at index 3.
    const QByteArray group = collectionText({three, curveText(1, "Old One", "0.3", "0.3", 4), five,
                                             curveText(1, "Old again", "0.7", "0.2", 4)})
                                 .toUtf8();
    QTest::newRow("group: its own entry replaced in place, the other of that number kept")
        << "group" << group
        << collectionText({three, mine, five, curveText(1, "Old again", "0.7", "0.2", 4)}) << 1;
    // The entry is -1 and no entry has number 1, so the curve goes at the end. savedFile also
    // checks that no dialog was shown.
    QTest::newRow("group: appended when no entry has the number")
        << "group" << collectionText({three, five}).toUtf8() << collectionText({three, five, mine})
        << -1;
    // The other entries go back as their own text, in their places, whatever the file's layout:
    // only the collection around them is laid out anew.
    QTest::newRow("group: an entry that is no curve is kept")
        << "group"
        << ("{\"object\":\"FlexigraphCollection\",\"version\":1.0,\"collection\":["
            "{\"x\":1,\"note\":\"not a curve\"},"
            + three.toUtf8() + "]}")
        << collectionText({"    {\"x\":1,\"note\":\"not a curve\"}", three, mine}) << -1;
    // Members in alphabetical order and "version":1 instead of 1.0. The expected text keeps this
    // entry exactly as it stood, behind four blanks, rather than rewriting it in the writer's
    // order.
    const QString threeAsStood = R"({"data":{"controlPoints":[{"y":0.9,"x":0.1}],)"
                                 R"("mode":"bezier"},"id":3,"label":"Three",)"
                                 R"("object":"FlexigraphCurve","version":1})";
    QTest::newRow("group: read in any layout")
        << "group"
        << (R"({"collection":[)" + threeAsStood.toUtf8()
            + R"(],"object":"FlexigraphCollection","version":1})")
        << collectionText({"    " + threeAsStood, mine}) << -1;
}

void TestDocumentSave::savedFile()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, before);
    QFETCH(QString, expected);
    QFETCH(int, entry);

    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("curve.curv"));
    // Rows with no "before" bytes start with no file at all.
    if (!before.isEmpty())
        writeFile(file, before);
    w->File = file;
    w->FileFormat = format;
    // GroupEntry pairs the index with the entry text. The window uses this pair to recognise its
    // own entry in the file at save time.
    if (entry >= 0)
        w->GroupEntry = {entry, entryText(before, entry)};
    // Precondition: the typing made exactly one undo step, which the save must then clear.
    QCOMPARE(w->editor()->undo.size(), size_t(1));

    // _FileSave_Action reports success as a bool. With a File set, it writes without any dialog.
    QVERIFY(w->_FileSave_Action());

    const QByteArray bytes = readFile(file);
    QCOMPARE(QString::fromUtf8(bytes), expected);
    // The three bytes are the UTF-8 byte-order mark. The saved text must not start with it.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!bytes.endsWith('\n'));
    // LastSaveData is the single-curve text with no indent in every format, the group and flxgph
    // ones included. ContentsChanged is measured against this text.
    QCOMPARE(w->LastSaveData, curveText(1, "Fade Up", "0.2", "0.5", 0));
    // The title is the file's name only, with no folder.
    QCOMPARE(w->Title(), QStringLiteral("curve.curv"));
    QVERIFY(!w->ContentsChanged());
    QVERIFY(w->editor()->undo.empty() && w->editor()->redo.empty());
    QCOMPARE(w->File, file);
    QCOMPARE(w->FileFormat, format);
    // A save to a known file shows no dialog at all, not even for a group file where the entry's
    // number is free.
    QVERIFY(dialogs->calls.isEmpty());
    // Nothing else was left in the folder (no temporary file).
    QCOMPARE(work.entryList(QDir::Files), QStringList{QStringLiteral("curve.curv")});
}

void TestDocumentSave::saveAsThroughTheDialog()
{
    winCurveEditor *w = typedWindow();
    // Set straight on the curve, bypassing the field, so that the blanks reach the dialog's
    // suggested name unchanged.
    w->editor()->curve->label = QStringLiteral("  Fade Up  "); // suggested as it stands
    const QString file = path(QStringLiteral("chosen.curv"));
    // dialogs->files is the queue of answers for the next save-file dialogs. This path is the one
    // the user picks.
    dialogs->files << file;
    QVERIFY(w->_FileSave_Action()); // no file yet: Save asks like Save As

    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::SaveFile), 1);
    const ScriptedDialogs::Call &c = dialogs->calls.first();
    QCOMPARE(c.parent.data(), w);
    QCOMPARE(c.file.title, QStringLiteral("Save Curve As..."));
    QCOMPARE(c.file.prompt,
             QStringLiteral("Please choose a location and name for your curve file."));
    QCOMPARE(c.file.actionCaption, QStringLiteral("Save"));
    QCOMPARE(c.file.suggestedName, QStringLiteral("  Fade Up  "));
    // The directory is left empty here. The close prompt's save dialog in closePrompt gets the
    // documents folder instead.
    QVERIFY(c.file.directory.isEmpty());
    QCOMPARE(c.file.filter, FileTypes::filter(*FileTypes::curv()));

    QCOMPARE(w->File, file);
    // A file chosen through the dialog is always written in the flxgph format, whatever the format
    // was before.
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QCOMPARE(QString::fromUtf8(readFile(file)),
             collectionText({curveText(1, "  Fade Up  ", "0.2", "0.5", 4)}));
    QCOMPARE(w->Title(), QStringLiteral("chosen.curv"));

    // Save As from a single-curve file writes a collection to the new file and leaves the
    // first one alone.
    const QString second = path(QStringLiteral("second.curv"));
    // With the format set to json, Save As still writes a collection and switches the window to
    // flxgph. The first file keeps the collection it was given by the first save.
    w->FileFormat = QStringLiteral("json");
    dialogs->files << second;
    QVERIFY(w->_FileSaveAs_Action());
    QCOMPARE(w->File, second);
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QCOMPARE(QString::fromUtf8(readFile(file)),
             collectionText({curveText(1, "  Fade Up  ", "0.2", "0.5", 4)}));
}

void TestDocumentSave::saveAsCancelledChangesNothing()
{
    winCurveEditor *w = typedWindow();
    // An empty path in the queue answers the dialog as cancelled.
    dialogs->files << QString();
    QVERIFY(!w->_FileSaveAs_Action());
    QVERIFY(w->File.isEmpty());
    QCOMPARE(w->FileFormat, QStringLiteral("flxgph"));
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    // A cancelled Save As is no failure: it shows no message, and the folder stays empty.
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(work.entryList(QDir::Files).isEmpty());
}

void TestDocumentSave::saveWithTheShortcut()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("keys.curv"));
    w->File = file;
    w->FileFormat = QStringLiteral("json");
    // The focus goes to the editor and the bar is refreshed before the key, so that Ctrl+S reaches
    // the window's menu item.
    w->editor()->setFocus();
    app.bar->refresh();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(QString::fromUtf8(readFile(file)), curveText(1, "Fade Up", "0.2", "0.5", 0));
    QVERIFY(!w->ContentsChanged());
    // Undo has nothing left to offer.
    app.bar->refresh();
    // The EditUndo item is disabled because the save emptied the undo history.
    QVERIFY(!app.bar->item(QStringLiteral("EditUndo"))->isEnabled());
}

void TestDocumentSave::savingAgainEndsTheHistory()
{
    winCurveEditor *w = typedWindow();
    w->File = path(QStringLiteral("x.curv"));
    w->FileFormat = QStringLiteral("json");
    QVERIFY(w->_FileSave_Action());
    // One more undo step, and below it a redo step pushed by hand: a shared snapshot of the
    // curve's JSON with a name.
    w->editor()->SaveUndoState(QStringLiteral("Something"), true);
    w->editor()->redo.emplace_back(std::make_shared<Json::Object>(w->editor()->curve->AsJSON()),
                                   QStringLiteral("Else"));
    // Unchanged since the last save, and still rewritten with the history ended.
    QFile::remove(w->File);
    QVERIFY(w->_FileSave_Action());
    QVERIFY(QFile::exists(w->File));
    QVERIFY(w->editor()->undo.empty() && w->editor()->redo.empty());
}

void TestDocumentSave::modifiedFollowsTheSavedText()
{
    winCurveEditor *w = typedWindow();
    w->File = path(QStringLiteral("m.curv"));
    w->FileFormat = QStringLiteral("flxgph");
    QVERIFY(w->_FileSave_Action());
    QVERIFY(!w->ContentsChanged());
    // A change of letter case alone is a change of what the file would hold.
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("fade up"));
    QTest::keyClick(name, Qt::Key_Tab);
    // Only the case of the label differs from the saved text, yet that counts as a change: the
    // comparison is on the exact text.
    QCOMPARE(w->editor()->curve->label, QStringLiteral("fade up"));
    QVERIFY(w->ContentsChanged());
    // Undone back to the saved text: not modified again.
    w->editor()->setFocus();
    // Lets the focus change reach the menus before Ctrl+Z is sent.
    QCoreApplication::processEvents(); // the menus follow the focus before the next key
    // Undo brings the label back to the saved text. ContentsChanged follows the text, not the
    // number of undo steps, so the window is unmodified again.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->editor()->curve->label, QStringLiteral("Fade Up"));
    QVERIFY(!w->ContentsChanged());
}

void TestDocumentSave::groupSave_data()
{
    QTest::addColumn<GroupSaveRow>("row");

    using A = Dialogs::Answer;
    // Every curve built from these lists has one point at (0.3, 0.3). Only its number and label
    // change from entry to entry.
    const QStringList three{"1 First", "2 Second", "3 Third"};
    // Two entries with number 1 and different labels: only the known text tells the window which
    // one is its own.
    const QStringList alphaBeta{"1 Alpha", "1 Beta"};
    const QString kept = R"({"note":"kept"})";
    const QString tooKept = R"({"note":"too"})";

    QTest::newRow("its own entry, number kept: replaced in place, nothing asked") << GroupSaveRow{
        three, "1 First", 0, 1, false, {}, {}, {"1 Fade Up", "2 Second", "3 Third"}};
    QTest::newRow("two of one number: only its own is replaced")
        << GroupSaveRow{alphaBeta, "1 Alpha", 0, 1, false, {}, {}, {"1 Fade Up", "1 Beta"}};
    QTest::newRow("two of one number, the second its own")
        << GroupSaveRow{alphaBeta, "1 Beta", 1, 1, false, {}, {}, {"1 Alpha", "1 Fade Up"}};
    // Both entries have the same text, so the text cannot tell them apart. knownAt 1 picks the
    // second.
    QTest::newRow("two alike: the one at its place") << GroupSaveRow{
        {"1 Twin", "1 Twin"}, "1 Twin", 1, 1, false, {}, {}, {"1 Twin", "1 Fade Up"}};
    QTest::newRow("renumbered to a free number: in place") << GroupSaveRow{
        three, "1 First", 0, 7, false, {}, {}, {"7 Fade Up", "2 Second", "3 Third"}};
    QTest::newRow("renumbered onto another's number, Cancel: nothing written")
        << GroupSaveRow{three, "1 First", 0, 2, false, {A::Cancel}, {"Second"}, {}};
    // The curve is renumbered from 1 to 2. After one Overwrite, "2 Second" is gone and the curve
    // sits at index 0, where "1 First" stood.
    QTest::newRow("renumbered onto another's number, Overwrite: in its place, once")
        << GroupSaveRow{three, "1 First",   0,          2,
                        false, {A::Action}, {"Second"}, {"2 Fade Up", "3 Third"}};
    // File entries 1 First, 2 A, 3 Third, 2 B with the number set to 2. The questions come in file
    // order, first A then B. With both accepted, both are dropped and the curve takes index 0.
    QTest::newRow("onto a number two others hold, Overwrite twice: once, in the first's place")
        << GroupSaveRow{{"1 First", "2 A", "3 Third", "2 B"},
                        "1 First",
                        0,
                        2,
                        false,
                        {A::Action, A::Action},
                        {"A", "B"},
                        {"2 Fade Up", "3 Third"}};
    // A single Cancel, even after an Overwrite, stops the whole save, and the file stays byte for
    // byte.
    QTest::newRow("onto a number two others hold, Overwrite then Cancel: nothing written")
        << GroupSaveRow{{"1 First", "2 A", "3 Third", "2 B"},
                        "1 First",
                        0,
                        2,
                        false,
                        {A::Action, A::Cancel},
                        {"A", "B"},
                        {}};
    QTest::newRow("no entry in the file, number free: appended")
        << GroupSaveRow{{"2 Second"}, "", -1, 1, false, {}, {}, {"2 Second", "1 Fade Up"}};
    // No entry is known and number 2 is held, so the accepted Overwrite puts the curve at index 1,
    // where "2 Second" stood.
    QTest::newRow("no entry in the file, number held, Overwrite: in that entry's place")
        << GroupSaveRow{{"1 First", "2 Second"}, "", -1, 2, false, {A::Action}, {"Second"},
                        {"1 First", "2 Fade Up"}};
    // The number stays at 1, the window's default, so the question is about "First".
    QTest::newRow("no entry in the file, number held, Cancel: nothing written")
        << GroupSaveRow{{"1 First", "2 Second"}, "", -1, 1, false, {A::Cancel}, {"First"}, {}};
    // The known index 2 is past the end of the file. The entry is found by its text at index 1 and
    // is replaced there without a question.
    QTest::newRow("its entry moved up: found by its text") << GroupSaveRow{
        {"2 Second", "3 Third"}, "3 Third", 2, 3, false, {}, {}, {"2 Second", "3 Fade Up"}};
    // The known text "1 First" is nowhere in the file, so the "1 Other" that holds number 1 is
    // treated like a stranger's entry and is asked about.
    QTest::newRow("its entry replaced by another save: asked like any other") << GroupSaveRow{
        {"1 Other", "2 Second"}, "1 First", 0, 1, false, {A::Cancel}, {"Other"}, {}};
    QTest::newRow("its entry replaced by another save, Overwrite")
        << GroupSaveRow{{"1 Other", "2 Second"},  "1 First", 0, 1, false, {A::Action}, {"Other"},
                        {"1 Fade Up", "2 Second"}};
    // The no-curve entries at indexes 0 and 2 keep their places. The own entry at index 1 takes
    // the free number 5 in place.
    QTest::newRow("entries that are no curves stay in their places") << GroupSaveRow{
        {kept, "1 First", tooKept}, "1 First", 1, 5, false, {}, {}, {kept, "5 Fade Up", tooKept}};
    // The close prompt's Save is answered first. Here the replace question is then cancelled, so
    // close returns false and nothing is written.
    QTest::newRow("close prompt, Cancel: the window stays open")
        << GroupSaveRow{three, "1 First", 0, 2, true, {A::Cancel}, {"Second"}, {}};
    QTest::newRow("close prompt, Overwrite: the window closes") << GroupSaveRow{
        three, "1 First", 0, 2, true, {A::Action}, {"Second"}, {"2 Fade Up", "3 Third"}};
}

void TestDocumentSave::groupSave()
{
    QFETCH(GroupSaveRow, row);

    winCurveEditor *w = typedWindow();
    // The QPointer turns null once the window is deleted, which is how a closing from the prompt
    // is seen.
    QPointer<winCurveEditor> alive(w);
    const QString file = path(QStringLiteral("show.curv"));
    const QByteArray before = collectionFor(row.before);
    writeFile(file, before);
    w->File = file;
    w->FileFormat = QStringLiteral("group");
    if (!row.known.isEmpty()) {
        // The known entry's text is built through entryFor, exactly as collectionFor lays it out.
        // So it matches the file only when that entry still stands there.
        const QJsonDocument known = QJsonDocument::fromJson(entryFor(row.known).toUtf8());
        w->GroupEntry = {row.knownAt, CollectionContent::entryText(QJsonValue(known.object()))};
    }
    QLineEdit *number = w->tfCurveNumber();
    QTest::mouseClick(number, Qt::LeftButton);
    number->selectAll();
    // The number goes in through the field, and the Tab moves the focus out of it. The next check
    // shows the id was taken over.
    QTest::keyClicks(number, QString::number(row.number));
    QTest::keyClick(number, Qt::Key_Tab);
    QCOMPARE(w->editor()->curve->id, row.number);
    // ContentsChanged is expected to be true afterwards. The typed label alone already differs
    // from LastSaveData.
    w->UpdateContentIndicator();
    QVERIFY(w->ContentsChanged());
    // A snapshot taken so that a refused save can be shown to leave LastSaveData and the undo
    // history untouched.
    const QString lastSaved = w->LastSaveData;
    const size_t undoSteps = w->editor()->undo.size();

    // The close prompt comes before any replace question, so its Save answer has to be queued
    // first.
    if (row.fromClose)
        dialogs->answers << Dialogs::Answer::Action; // the close prompt's Save
    dialogs->answers.append(row.answers);
    // In groupSave_data an empty `after` means the save must not write, so it also tells whether
    // close is expected to succeed.
    const bool written = !row.after.isEmpty();
    if (row.fromClose) {
        QCOMPARE(w->close(), written);
    } else {
        w->editor()->setFocus();
        app.bar->refresh();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    }

    QStringList asked;
    for (const ScriptedDialogs::Call &c : dialogs->calls) {
        // Only alerts captioned "Overwrite" are replace questions. The close prompt's alert,
        // captioned "Save", is skipped.
        if (c.kind != ScriptedDialogs::Kind::Alert || c.alert.actionCaption != "Overwrite")
            continue;
        asked << c.text;
        QCOMPARE(c.parent.data(), w);
        QCOMPARE(c.alert.explanation,
                 QStringLiteral("If you cancel, you can choose a different "
                                "curve number and try again."));
        QVERIFY(c.alert.cancelVisible);
    }
    QStringList expectedQuestions;
    for (const QString &label : row.asked)
        expectedQuestions << QStringLiteral("There is already a curve with the number %1 named "
                                            "\"%2\" do you wish to replace it with this curve?")
                                 .arg(row.number)
                                 .arg(label);
    QCOMPARE(asked, expectedQuestions);
    // Neither a refused nor a successful group save shows an error message.
    QVERIFY(dialogs->messages().isEmpty());

    if (!written) {
        QCOMPARE(readFile(file), before);
        // A refused save leaves the window open, shown and not closing, and its File and format as
        // they were.
        QVERIFY(alive && w->isVisible() && !w->Closing);
        QVERIFY(w->ContentsChanged());
        QCOMPARE(w->LastSaveData, lastSaved);
        QCOMPARE(w->editor()->undo.size(), undoSteps);
        QCOMPARE(w->File, file);
        QCOMPARE(w->FileFormat, QStringLiteral("group"));
        return;
    }
    QCOMPARE(describedEntries(readFile(file)), row.after);
    if (row.fromClose) {
        // Deletion of the closed window is deferred, so QTRY_VERIFY waits for the pointer to turn
        // null.
        QTRY_VERIFY(!alive);
        return;
    }
    QVERIFY(!w->ContentsChanged());
    QVERIFY(w->editor()->undo.empty());

    // The window now knows the entry it wrote: the next Save goes there, asking nothing.
    retypeLabel(w, QStringLiteral("Fade Down"));
    const qsizetype callsBefore = dialogs->calls.size();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs->calls.size(), callsBefore);
    QStringList again = row.after;
    // For number 2, for example, "2 Fade Up" becomes "2 Fade Down". The other entries must stand
    // exactly as they did after the first save.
    again.replaceInStrings(QStringLiteral("%1 Fade Up").arg(row.number),
                           QStringLiteral("%1 Fade Down").arg(row.number));
    QCOMPARE(describedEntries(readFile(file)), again);
    QVERIFY(!w->ContentsChanged());
}

// ---------------------------------------------------------------------------------------------
// The entries a save does not replace

void TestDocumentSave::otherEntriesStayAsTheyStood_data()
{
    QTest::addColumn<QByteArray>("other"); // the entry besides the window's, as the file has it
    QTest::addColumn<bool>("saveInto");    // Save Curve Into, else a group Save with Ctrl+S
    QTest::addColumn<bool>("indented");    // the file as the window's Save lays it out

    // Each holds what the curve model would lose or write otherwise.
    const QList<QPair<const char *, QByteArray>> others = {
        {"a member of its own",
         R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"Three","note":"keep me",)"
         R"("data":{"mode":"bezier","controlPoints":[{"x":0.5,"y":0.5}]}})"},
        {"a point's weight and the data's tension",
         R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"Three","data":{"mode":)"
         R"("bezier","tension":0.25,"controlPoints":[{"x":0.5,"y":0.5,"w":2.0}]}})"},
        {"a fifth control point",
         R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"Five","data":{"mode":)"
         R"("bezier","controlPoints":[{"x":0.1,"y":0.1},{"x":0.2,"y":0.2},{"x":0.3,"y":0.3},)"
         R"({"x":0.4,"y":0.4},{"x":0.5,"y":0.5}]}})"},
        {"a number with a fraction",
         R"({"object":"FlexigraphCurve","version":1.0,"id":4.75,"label":"Four","data":)"
         R"({"mode":"bezier","controlPoints":[{"x":0.5,"y":0.5}]}})"},
        {"a point written as an array",
         R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"Array","data":)"
         R"({"mode":"bezier","controlPoints":[[0.9,0.1]]}})"},
        {"a whole number with a point",
         R"({"object":"FlexigraphCurve","version":1.0,"id":5.0,"label":"Five","data":)"
         R"({"mode":"bezier","controlPoints":[{"x":1.0,"y":0}]}})"},
        {"a number beyond a double's precision",
         R"({"object":"FlexigraphCurve","version":1.0,"id":12345678901234567890,"label":"Big",)"
         R"("data":{"mode":"bezier","controlPoints":[{"x":0.5,"y":0.5}]}})"},
        {"a later release's layout, blanks and escapes",
         "{ \"object\" : \"FlexigraphCurve\", \"version\" : 1.0,\n\t\"id\" : 3, "
         "\"label\" : \"Th\\u0072ee \\/ \\\"q\\\" \\u00e9\",\n\t\"future\" : "
         "{\"a\" : [1, 2, {}]},\n\t\"data\" : {\"mode\" : \"bezier\", "
         "\"controlPoints\" : [{\"x\" : 5e-1, \"y\" : 0.5}]} }"},
        {"no curve at all", R"({"x":1,"note":"not a curve","list":[]})"},
    };
    // Nine other entries, each in four rows, make 36 rows. Each row covers one layout of the file
    // for each of the two ways to save.
    for (const auto &[name, other] : others) {
        QTest::addRow("Save, compact file: %s", name) << other << false << false;
        QTest::addRow("Save, indented file: %s", name) << other << false << true;
        QTest::addRow("Save Into, compact file: %s", name) << other << true << false;
        QTest::addRow("Save Into, indented file: %s", name) << other << true << true;
    }
}

void TestDocumentSave::otherEntriesStayAsTheyStood()
{
    QFETCH(QByteArray, other);
    QFETCH(bool, saveInto);
    QFETCH(bool, indented);

    // The file: the other entry, then curve 1 "First" (the window's entry for a group Save).
    const QByteArray first = indented ? curveText(1, "First", "0.3", "0.3", 4).toUtf8()
                                      : compactCurveText(1, "First", "0.3", "0.3");
    const QByteArray before = indented
        ? collectionText({"    " + QString::fromUtf8(other), QString::fromUtf8(first)}).toUtf8()
        : R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + other + ',' + first
            + "]}";
    const QString file = path(QStringLiteral("show.curv"));
    writeFile(file, before);

    winCurveEditor *w = typedWindow(); // curve 1 "Fade Up"
    w->editor()->setFocus();
    app.bar->refresh();
    QByteArray expected;
    if (saveInto) {
        // Curve 1 is there already: Save Into puts the window's curve in its place.
        dialogs->files << file;
        dialogs->answers << Dialogs::Answer::Action;
        // Sends whatever shortcut the FileSaveInto item carries, so the test follows the item's
        // key sequence instead of naming one.
        QTest::keySequence(w, app.bar->item(QStringLiteral("FileSaveInto"))->shortcut());
        // Save Into writes compact text even when the file was indented. The other entry still
        // goes back byte for byte.
        expected = R"({"object":"FlexigraphCollection","version":1.0,"collection":[)" + other + ','
            + compactCurveText(1, "Fade Up", "0.2", "0.5") + "]}";
    } else {
        w->File = file;
        w->FileFormat = QStringLiteral("group");
        // Index 1 and its text make curve 1 "First" the window's entry, so the group Save replaces
        // it without a question.
        w->GroupEntry = {1, entryText(before, 1)};
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // The group Save writes indented text even into a compact file. The other entry is put
        // back as its own text behind four blanks.
        expected = collectionText({"    " + QString::fromUtf8(other),
                                   curveText(1, "Fade Up", "0.2", "0.5", 4)})
                       .toUtf8();
    }
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
    QVERIFY(!w->ContentsChanged());
    const QByteArray after = readFile(file);
    QCOMPARE(after, expected);
    // The byte comparison alone would not show that the result parses, so it is parsed as well.
    QJsonParseError error{};
    QJsonDocument::fromJson(after, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);

    // Saved again, the entry still stands as it stood.
    retypeLabel(w, QStringLiteral("Fade Down"));
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w->ContentsChanged());
    QVERIFY(readFile(file).contains(other));
    QVERIFY(readFile(file).contains("Fade Down"));
}

// ---------------------------------------------------------------------------------------------
// The collection object's own members besides its entries

void TestDocumentSave::membersOfTheCollectionStay_data()
{
    QTest::addColumn<QByteArray>("before");   // members ahead of "collection", as the file has them
    QTest::addColumn<QByteArray>("after");    // members behind it
    QTest::addColumn<QByteArrayList>("kept"); // the members as the save writes them, in order
    QTest::addColumn<bool>("saveInto");       // Save Curve Into, else a group Save with Ctrl+S

    // The reader takes "collection" from the plain member; one whose name starts with a raw
    // byte-order mark is another member, and its curves are no entries of the collection.
    const QByteArray marked = "\"\xEF\xBB\xBF" "collection\":["
        + compactCurveText(3, "Three", "0.3", "0.3") + ','
        + compactCurveText(4, "Four", "0.4", "0.4") + ']';
    // Each row gives the members ahead of and behind "collection" in the file, and `kept` lists
    // them as the save writes them.
    const struct
    {
        const char *name;
        QByteArray before;
        QByteArray after;
        QByteArrayList kept;
    } rows[] = {
        {"a later release's meta behind the entries",
         QByteArray(),
         R"("meta":{"made by":"Flexigraph 2","tags":["a","b"]})",
         {R"("meta":{"made by":"Flexigraph 2","tags":["a","b"]})"}},
        {"ahead of the entries, laid out its own way",
         "\"meta\" : {\n    \"a\" : [1, 2.50, {}]\n  }",
         QByteArray(),
         {"\"meta\":{\n    \"a\" : [1, 2.50, {}]\n  }"}},
        {"several of every kind, on both sides",
         R"("note":"x \u00e9 \/ \"q\"")",
         R"("count":12345678901234567890,"flag":true,"none":null,"list":[])",
         {R"("note":"x \u00e9 \/ \"q\"")", R"("count":12345678901234567890)", R"("flag":true)",
          R"("none":null)", R"("list":[])"}},
        {"a name given twice: the value a reader takes",
         R"("meta":1)",
         R"("meta":2)",
         {R"("meta":2)"}},
        {"a name that starts with a raw byte-order mark, behind the entries", QByteArray(), marked,
         {marked}},
        {"a name that starts with a raw byte-order mark, ahead of the entries", marked,
         QByteArray(), {marked}},
    };
    // Six rows, each with both ways to save, make twelve cases.
    for (const auto &row : rows) {
        QTest::addRow("Save Into: %s", row.name) << row.before << row.after << row.kept << true;
        QTest::addRow("Save: %s", row.name) << row.before << row.after << row.kept << false;
    }
}

void TestDocumentSave::membersOfTheCollectionStay()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArrayList, kept);
    QFETCH(bool, saveInto);

    // Curve 2 "Second", then curve 1 "First", which the window's curve replaces. Save Into writes
    // compact text, a group Save indented text; the file is laid out the same way.
    QByteArray file;
    QByteArray expected;
    if (saveInto) {
        const QByteArray entries = compactCurveText(2, "Second", "0.3", "0.3") + ','
            + compactCurveText(1, "First", "0.3", "0.3");
        // The members given as `before` go between "version" and "collection", and the `after`
        // members go before the closing brace.
        file = R"({"object":"FlexigraphCollection","version":1.0,)"
            + (before.isEmpty() ? QByteArray() : before + ',') + R"("collection":[)" + entries + ']'
            + (after.isEmpty() ? QByteArray() : ',' + after) + '}';
        // All kept members follow the entries array, whichever side of it they stood on in the
        // file.
        expected = R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
            + compactCurveText(2, "Second", "0.3", "0.3") + ','
            + compactCurveText(1, "Fade Up", "0.2", "0.5") + ']';
        for (const QByteArray &member : kept)
            expected += ',' + member;
        expected += '}';
    } else {
        // Curve 2 "Second" always comes first. Only the second entry changes between the file and
        // the expected text.
        const auto entries = [](const QString &first) {
            return (curveText(2, "Second", "0.3", "0.3", 4) + ",\n" + first).toUtf8();
        };
        file = "{\n  \"object\":\"FlexigraphCollection\",\n  \"version\":1.0,\n"
            + (before.isEmpty() ? QByteArray() : "  " + before + ",\n") + "  \"collection\":[\n"
            + entries(curveText(1, "First", "0.3", "0.3", 4)) + "\n  ]"
            + (after.isEmpty() ? QByteArray() : ",\n  " + after) + "\n}";
        expected = "{\n  \"object\":\"FlexigraphCollection\",\n  \"version\":1.0,\n  "
                   "\"collection\":[\n"
            + entries(curveText(1, "Fade Up", "0.2", "0.5", 4)) + "\n  ]";
        for (const QByteArray &member : kept)
            expected += ",\n  " + member;
        expected += "\n}";
    }
    QJsonParseError error{};
    // The file must parse here, so that the final member-by-member comparison has something to
    // compare against.
    const QJsonObject read = QJsonDocument::fromJson(file, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // This local `path` hides the member function of the same name, so the member is called
    // through this->path.
    const QString path = this->path(QStringLiteral("show.curv"));
    writeFile(path, file);

    winCurveEditor *w = typedWindow(); // curve 1 "Fade Up"
    w->editor()->setFocus();
    app.bar->refresh();
    if (saveInto) {
        dialogs->files << path;
        dialogs->answers << Dialogs::Answer::Action;
        QTest::keySequence(w, app.bar->item(QStringLiteral("FileSaveInto"))->shortcut());
    } else {
        w->File = path;
        w->FileFormat = QStringLiteral("group");
        w->GroupEntry = {1, entryText(file, 1)};
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    }
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(u'\n')));
    // Save Into used up its single Overwrite answer. The group Save was given none and asked
    // nothing.
    QVERIFY(dialogs->answers.isEmpty());
    QVERIFY(!w->ContentsChanged());
    const QByteArray written = readFile(path);
    QCOMPARE(written, expected);

    // A reader finds every member as it found it in the file before.
    const QJsonObject again = QJsonDocument::fromJson(written, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Every member apart from "collection" reads back with the value it had before, the marked
    // name included.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        if (it.key() != QLatin1String("collection"))
            QCOMPARE(again.value(it.key()), it.value());
    }
    // Equal key lists mean no member was added or lost.
    QCOMPARE(again.keys(), read.keys());
}

void TestDocumentSave::failedSave_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason"); // a part of the message

    // Only this row uses the flxgph format. Every other row fails while reading the group file
    // that the save would add to.
    QTest::newRow("read-only directory") << Setup::ReadOnlyDirectory << "flxgph"
                                         << "Permission denied";
    QTest::newRow("group file missing") << Setup::MissingGroupFile << "group"
                                        << "could not be read";
    QTest::newRow("group file unreadable") << Setup::UnreadableGroupFile << "group"
                                           << "could not be read";
    QTest::newRow("group file holding [1,2]") << Setup::GroupArray << "group"
                                              << "not a Flexigraph collection file";
    QTest::newRow("group file not JSON") << Setup::GroupNotJson << "group"
                                         << "does not hold JSON text";
    QTest::newRow("group file of a newer version")
        << Setup::GroupNewerVersion << "group"
        << "This file was made with a newer version of flexigraph.";
    QTest::newRow("group file with a damaged array")
        << Setup::GroupDamaged << "group"
        << "This file's array structure appears to be damaged.";
    QTest::newRow("group file holding one curve") << Setup::GroupSingleCurve << "group"
                                                  << "not a Flexigraph collection file";
    QTest::newRow("group file empty") << Setup::GroupEmpty << "group"
                                      << "not a Flexigraph collection file";
    // Qt cannot find one of these members by its own name: what it read there cannot be told.
    QTest::newRow("group file with members the reader cannot find by name")
        << Setup::GroupNamesUnfound << "group"
        << "not a Flexigraph collection file";
}

void TestDocumentSave::failedSave()
{
    QFETCH(Setup, setup);
    QFETCH(QString, format);
    QFETCH(QString, reason);

    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("target.curv"));
    const QByteArray other = curveText(7, "Other", "0.5", "0.5", 4).toUtf8();
    QByteArray content;
    switch (setup) {
    // Both rows get a valid collection, so these saves fail because of permissions, not because of
    // the file's content.
    case Setup::ReadOnlyDirectory:
    case Setup::UnreadableGroupFile:
        content = collectionText({QString::fromUtf8(other)}).toUtf8();
        break;
    // The file is never created for this row. The later checks expect it to be still absent.
    case Setup::MissingGroupFile:
        break;
    case Setup::GroupArray:
        content = "[1,2]";
        break;
    case Setup::GroupNotJson:
        content = "these are not the curves you are looking for";
        break;
    case Setup::GroupNewerVersion:
        // The layout is right, but the version is 2.0.
        content = R"({"object":"FlexigraphCollection","version":2.0,"collection":[]})";
        break;
    case Setup::GroupDamaged:
        // "collection" holds an object instead of an array.
        content = R"({"object":"FlexigraphCollection","version":1.0,"collection":{"a":1}})";
        break;
    case Setup::GroupSingleCurve:
        // A valid single-curve file, with no indent, as the json format writes it, is no
        // collection.
        content = curveText(7, "Other", "0.5", "0.5", 0).toUtf8();
        break;
    case Setup::GroupEmpty:
        content = " \n ";
        break;
    case Setup::GroupNamesUnfound:
        // The collection itself is valid. The two members behind it carry the names that the
        // comment in failedSave_data describes.
        content = R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
            + compactCurveText(7, "Other", "0.5", "0.5") + R"(],"\ud83d\ude00":1,)"
            + "\"\xEF\xBF\xBE\":2}";
        break;
    }
    if (setup != Setup::MissingGroupFile)
        writeFile(file, content);
    // The work folder loses its write bits, for the owner and for others. The other rows give it
    // full access back.
    if (setup == Setup::ReadOnlyDirectory)
        QFile::setPermissions(work.path(),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::ExeOther);
    else
        QFile::setPermissions(work.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // An empty set of flags leaves the file with no permission bits at all.
    if (setup == Setup::UnreadableGroupFile)
        QFile::setPermissions(file, {});

    w->File = file;
    w->FileFormat = format;
    // A LastSaveData that cannot match the curve's text keeps the window modified.
    // UpdateContentIndicator then refreshes the title, which is kept for comparison below.
    w->LastSaveData = QStringLiteral("before");
    w->UpdateContentIndicator();
    const QString title = w->Title();

    bool saved = true;
    {
        // The save runs inside the scope of an UnprivilegedFiles object. The scope ends before any
        // file is read back.
        UnprivilegedFiles asNobody;
        saved = w->_FileSave_Action();
    }
    QVERIFY(!saved);

    QCOMPARE(dialogs->messages().size(), 1);
    const QString message = dialogs->messages().first();
    // The message names the file in the platform's native separators and contains the row's
    // reason.
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Everything after the first line must not be blank, so the message has more than one line.
    QVERIFY2(!message.section(QLatin1Char('\n'), 1).trimmed().isEmpty(), qPrintable(message));
    QCOMPARE(dialogs->calls.first().parent.data(), w);

    // The owner's read and write bits are restored first, so that the unreadable file can be read
    // back for the comparison.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (setup == Setup::MissingGroupFile)
        QVERIFY(!QFile::exists(file));
    else
        QCOMPARE(readFile(file), content);
    // Hidden files are counted too, so a hidden temporary file left by the failed save would show
    // up here.
    QCOMPARE(work.entryList(QDir::Files | QDir::Hidden).size(),
             setup == Setup::MissingGroupFile ? 0 : 1);
    // A failed save changes nothing in the window: not the saved text, title, modified state,
    // history, file or format.
    QCOMPARE(w->LastSaveData, QStringLiteral("before"));
    QCOMPARE(w->Title(), title);
    QVERIFY(w->ContentsChanged());
    QCOMPARE(w->editor()->undo.size(), size_t(1));
    QCOMPARE(w->File, file);
    QCOMPARE(w->FileFormat, format);
}

void TestDocumentSave::failedSaveAsKeepsThePreviousFile()
{
    winCurveEditor *w = typedWindow();
    const QString first = path(QStringLiteral("first.curv"));
    w->File = first;
    w->FileFormat = QStringLiteral("json");
    QVERIFY(w->_FileSave_Action());
    // Set straight on the curve. UpdateContentIndicator then marks the window modified against the
    // json text just saved.
    w->editor()->curve->label = QStringLiteral("Changed");
    w->UpdateContentIndicator();

    QVERIFY(work.mkdir(QStringLiteral("locked")));
    const QString lockedDir = path(QStringLiteral("locked"));
    // The new folder gets read and execute bits only, so no file can be created in it.
    QFile::setPermissions(lockedDir,
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    QFile::setPermissions(work.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Save As picks a path inside the locked folder.
    dialogs->files << lockedDir + QStringLiteral("/new.curv");
    bool saved = true;
    {
        UnprivilegedFiles asNobody;
        saved = w->_FileSaveAs_Action();
    }
    QVERIFY(!saved);
    QCOMPARE(dialogs->messages().size(), 1);
    // The failed Save As leaves the window on the first file, in its json format, with the same
    // title.
    QCOMPARE(w->File, first);
    QCOMPARE(w->FileFormat, QStringLiteral("json"));
    QCOMPARE(w->Title(), QStringLiteral("first.curv"));
    QVERIFY(w->ContentsChanged());
    QVERIFY(!QFile::exists(lockedDir + QStringLiteral("/new.curv")));
    // The next Save goes where the document was, without asking.
    QVERIFY(w->_FileSave_Action());
    QCOMPARE(QString::fromUtf8(readFile(first)), curveText(1, "Changed", "0.2", "0.5", 0));
}

// ---------------------------------------------------------------------------------------------
// Closing

void TestDocumentSave::closeUnmodifiedAsksNothing()
{
    winCurveEditor *w = typedWindow();
    w->File = path(QStringLiteral("c.curv"));
    w->FileFormat = QStringLiteral("json");
    // After the save the window is unmodified, so close shows no prompt.
    QVERIFY(w->_FileSave_Action());
    QPointer<winCurveEditor> alive(w);
    QVERIFY(w->close());
    QVERIFY(dialogs->calls.isEmpty());
    // Closing is set at once, and the window leaves app.windows before its deferred deletion.
    QVERIFY(w->Closing);
    QVERIFY(app.windows.isEmpty());
    QTRY_VERIFY(!alive);
}

void TestDocumentSave::closePrompt_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<QString>("chosen"); // the save dialog's answer, "-" for no dialog
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("fileAfter"); // expected content, "-" for none

    const QString asCollection = collectionText({curveText(1, "Fade Up", "0.2", "0.5", 4)});
    const QString asJson = curveText(1, "Fade Up", "0.2", "0.5", 0);
    // Answer::Alternate is the "Don't Save" button. The file keeps its "old" content.
    QTest::newRow("Don't Save closes, nothing written")
        << true << Dialogs::Answer::Alternate << "-" << true << "old";
    QTest::newRow("Cancel keeps the window")
        << true << Dialogs::Answer::Cancel << "-" << false << "old";
    QTest::newRow("Save writes the file in its format and closes")
        << true << Dialogs::Answer::Action << "-" << true << asJson;
    // Without a file, the prompt's Save opens the save dialog. The new file gets a collection, as
    // any Save As does.
    QTest::newRow("Save without a file asks, writes a collection, closes")
        << false << Dialogs::Answer::Action << "new.curv" << true << asCollection;
    // The empty path cancels the save dialog, so close returns false and the folder stays empty.
    QTest::newRow("Save without a file, dialog cancelled, keeps the window")
        << false << Dialogs::Answer::Action << "" << false << "-";
}

void TestDocumentSave::closePrompt()
{
    QFETCH(bool, hasFile);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QString, chosen);
    QFETCH(bool, closes);
    QFETCH(QString, fileAfter);

    winCurveEditor *w = typedWindow();
    QPointer<winCurveEditor> alive(w);
    QString file;
    if (hasFile) {
        file = path(QStringLiteral("old.curv"));
        // "old" is no curve. It only shows whether the file was written over.
        writeFile(file, "old");
        w->File = file;
        w->FileFormat = QStringLiteral("json");
        // With File set, the window is still modified: LastSaveData does not match the typed
        // curve.
        w->UpdateContentIndicator();
    }
    QVERIFY(w->ContentsChanged());
    dialogs->answers << answer;
    // A file answer is queued only in rows where a save dialog is expected. An empty `chosen` is
    // queued as an empty path, which cancels.
    if (chosen != QStringLiteral("-"))
        dialogs->files << (chosen.isEmpty() ? QString() : path(chosen));

    const bool closed = w->close();
    QCOMPARE(closed, closes);

    // Exactly one alert, the save-changes prompt, whatever the answer.
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert), 1);
    const Dialogs::Alert &a = dialogs->calls.first().alert;
    QCOMPARE(a.message,
             QStringLiteral("Do you want to save changes to this document before closing?"));
    QCOMPARE(a.explanation, QStringLiteral("If you don't save, your changes will be lost. "));
    QCOMPARE(a.actionCaption, QStringLiteral("Save"));
    QCOMPARE(a.alternateCaption, QStringLiteral("Don't Save"));
    QVERIFY(a.cancelVisible);
    QCOMPARE(a.icon, Dialogs::Icon::Caution);
    QCOMPARE(dialogs->calls.first().parent.data(), w);

    if (chosen != QStringLiteral("-")) {
        QCOMPARE(dialogs->count(ScriptedDialogs::Kind::SaveFile), 1);
        // The save dialog is the second call, after the prompt. It opens in the documents folder
        // and suggests the curve's label.
        const Dialogs::FileRequest &r = dialogs->calls.at(1).file;
        QCOMPARE(r.directory, Dialogs::documentsFolder());
        QCOMPARE(r.suggestedName, QStringLiteral("Fade Up"));
        QCOMPARE(r.title, QStringLiteral("Save Curve As..."));
        // The file is known only when a path was chosen. After a cancel it stays empty, which the
        // check on File below relies on.
        if (!chosen.isEmpty())
            file = path(chosen);
    }
    // "-" means no file may exist at all. This holds only for the row with no file and a cancelled
    // dialog.
    if (fileAfter == QStringLiteral("-"))
        QVERIFY(work.entryList(QDir::Files).isEmpty());
    else
        QCOMPARE(QString::fromUtf8(readFile(file)), fileAfter);

    if (closes) {
        QVERIFY(app.windows.isEmpty());
        QTRY_VERIFY(!alive);
    } else {
        QVERIFY(alive && w->isVisible() && !w->Closing);
        QCOMPARE(app.windows.size(), 1);
        QVERIFY(w->ContentsChanged());
        // A window that stays open keeps its File, or none at all when it never had one.
        QCOMPARE(w->File, file);
    }
}

void TestDocumentSave::closePromptSaveFailingKeepsTheWindow()
{
    winCurveEditor *w = typedWindow();
    const QString file = path(QStringLiteral("group.curv"));
    // "[1,2]" is no collection, so the group save that the prompt's Save starts fails with one
    // message.
    writeFile(file, "[1,2]");
    w->File = file;
    w->FileFormat = QStringLiteral("group");
    w->UpdateContentIndicator();
    dialogs->answers << Dialogs::Answer::Action;
    // A failed save in the prompt keeps the window open, modified and listed, and leaves the file
    // byte for byte.
    QVERIFY(!w->close());
    QCOMPARE(dialogs->messages().size(), 1);
    QVERIFY(w->isVisible() && !w->Closing);
    QVERIFY(w->ContentsChanged());
    QCOMPARE(readFile(file), QByteArray("[1,2]"));
    QCOMPARE(app.windows.size(), 1);
}

void TestDocumentSave::closeCommitsTheLabelBeingTyped()
{
    winCurveEditor *w = typedWindow();
    w->File = path(QStringLiteral("t.curv"));
    w->FileFormat = QStringLiteral("json");
    QVERIFY(w->_FileSave_Action());
    QVERIFY(!w->ContentsChanged());
    // Still typing: the field has the focus when the window is asked to close.
    QLineEdit *name = w->tfCurveName();
    QTest::mouseClick(name, Qt::LeftButton);
    // End and then typing adds " Slow" to the saved label. The field still has the focus, and the
    // curve has not been given the text yet.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral(" Slow"));
    QCOMPARE(QApplication::focusWidget(), name);
    dialogs->answers << Dialogs::Answer::Action;
    // The window was saved, yet the text still being typed makes close prompt. The prompt's Save
    // writes the label with " Slow" added.
    QVERIFY(w->close());
    QCOMPARE(dialogs->count(ScriptedDialogs::Kind::Alert), 1);
    QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("t.curv")))),
             curveText(1, "Fade Up Slow", "0.2", "0.5", 0));
}

void TestDocumentSave::windowsListAfterCloses()
{
    winCurveEditor *a = app.openWindow();
    winCurveEditor *b = app.openWindow();
    winCurveEditor *c = app.openWindow();
    winCurveEditor *d = app.openWindow();
    QCOMPARE(app.windows.size(), 4);
    // One answer per prompt, in order: b gets Don't Save, c gets Cancel and a gets Don't Save. So
    // even untouched new windows prompt here.
    dialogs->answers << Dialogs::Answer::Alternate << Dialogs::Answer::Cancel
                     << Dialogs::Answer::Alternate;
    QVERIFY(b->close());
    // Removing b keeps the other windows in their order.
    QCOMPARE(app.windows, (QList<QPointer<winCurveEditor>>{a, c, d}));
    QVERIFY(!c->close()); // cancelled: stays where it was
    QCOMPARE(app.windows, (QList<QPointer<winCurveEditor>>{a, c, d}));
    QVERIFY(a->close());
    QCOMPARE(app.windows, (QList<QPointer<winCurveEditor>>{c, d}));
}

// QTEST_MAIN provides main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestDocumentSave)
#include "tst_documentsave.moc"
