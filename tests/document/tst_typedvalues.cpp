// What the user is typing into a field of a document window, as the window's commands see it: a
// number or label not yet committed becomes part of the curve, as its own undo step, before any
// command reads or replaces the curve; a point or automation field that holds a number only begun
// ("-") shows the curve's value again. Typed with the focus in the field, run from the menu item
// while the focus stays there.

#include "FileCaseTest.h"

#include "automation/ccAutomationTrack.h"
#include "editor/ccControlPoint.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <functional>

namespace {

using Field = std::function<QLineEdit *(winCurveEditor *)>;
// Runs before the typing: the clipboard, files to choose, a guide, a file of the window.
using Prepare = std::function<void(winCurveEditor *, ScriptedDialogs *, const QDir &)>;
// Runs after the command, with the undo steps the window had before it.
using Check = std::function<void(winCurveEditor *, const QDir &, size_t undoBefore)>;

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

const char kGuide[] = R"({"object":"FlexigraphCurve","version":1.0,"id":8,"label":"Guide",)"
                      R"("data":{"mode":"bezier","controlPoints":[{"x":0.9,"y":0.1}]}})";
const char kPasted[] = R"({"object":"FlexigraphCurve","version":1.0,"id":9,"label":"Pasted",)"
                       R"("data":{"mode":"bezier","controlPoints":[{"x":0.1,"y":0.9}]}})";

Field numberField()
{
    return [](winCurveEditor *w) { return w->tfCurveNumber(); };
}

Field labelField()
{
    return [](winCurveEditor *w) { return w->tfCurveName(); };
}

// The number ("77") or the label ("Typed") typed reached the curve as an undo step of its own, the
// first one after those the window had before; the field shows it, the other is as it was.
void committed(winCurveEditor *w, size_t undoBefore, const char *description)
{
    const cCurve &c = *w->editor()->curve;
    const bool number = qstrcmp(description, "Change Curve ID Number") == 0;
    QCOMPARE(c.id, qint64(number ? 77 : 5));
    QCOMPARE(c.label, number ? QStringLiteral("Start") : QStringLiteral("Typed"));
    QVERIFY(w->editor()->undo.size() > undoBefore);
    QCOMPARE(w->editor()->undo.at(undoBefore).description, QLatin1String(description));
    QCOMPARE(w->tfCurveNumber()->text(), QString::number(c.id));
    QCOMPARE(w->tfCurveName()->text(), c.label);
}

} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Check)

class TestTypedValues : public FileCaseTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpFolders(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void commandsTakeWhatIsBeingTyped_data();
    void commandsTakeWhatIsBeingTyped();
};

void TestTypedValues::commandsTakeWhatIsBeingTyped_data()
{
    QTest::addColumn<Field>("field");
    // Typed after selecting the field's text; after "<end>" typed at the end instead ("\b" is
    // Backspace).
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("command"); // the menu item chosen
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<Check>("check");

    const Prepare nothing = [](winCurveEditor *, ScriptedDialogs *, const QDir &) {};
    const auto exportTo = [](const char *name) {
        return Prepare([name](winCurveEditor *, ScriptedDialogs *d, const QDir &dir) {
            d->files << dir.filePath(QLatin1String(name));
        });
    };
    const Prepare guideOnClipboard = [](winCurveEditor *, ScriptedDialogs *, const QDir &) {
        QGuiApplication::clipboard()->setText(QLatin1String(kGuide));
    };
    const Prepare aGuide = [](winCurveEditor *w, ScriptedDialogs *, const QDir &) {
        QGuiApplication::clipboard()->setText(QLatin1String(kGuide));
        QVERIFY(w->_EditPasteCurveasGuide_Action());
    };

    QTest::newRow("number, Paste Curve as Guide")
        << numberField() << "77"
        << "EditPasteCurveasGuide" << guideOnClipboard
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Curve ID Number");
               QVERIFY(w->editor()->guideCurve);
               QCOMPARE(w->editor()->guideCurve->id, qint64(8));
           });
    QTest::newRow("label, Paste Curve as Guide")
        << labelField() << "Typed"
        << "EditPasteCurveasGuide" << guideOnClipboard
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Label");
               QCOMPARE(w->editor()->guideCurve->label, QStringLiteral("Guide"));
           });
    QTest::newRow("label, Import Guide Curve")
        << labelField() << "Typed"
        << "FileImport" << Prepare([](winCurveEditor *, ScriptedDialogs *d, const QDir &dir) {
               const QString file = dir.filePath(QStringLiteral("guide.curv"));
               QFile f(file);
               QVERIFY(f.open(QIODevice::WriteOnly));
               f.write(kGuide);
               d->files << file;
           })
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Label");
               QVERIFY(w->editor()->guideCurve);
               QCOMPARE(w->editor()->guideCurve->id, qint64(8));
           });
    QTest::newRow("number, Clear Guide Curve")
        << numberField() << "77"
        << "EditClearGuideCurve" << aGuide
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Curve ID Number");
               QVERIFY(!w->editor()->guideCurve);
           });
    QTest::newRow("label, Export Curve as JSON")
        << labelField() << "Typed"
        << "FileExportCurveJSON" << exportTo("out.json")
        << Check([](winCurveEditor *w, const QDir &dir, size_t before) {
               committed(w, before, "Change Label");
               const QJsonObject file = readJson(dir.filePath(QStringLiteral("out.json")));
               QCOMPARE(file.value(QLatin1String("label")).toString(), QStringLiteral("Typed"));
               QCOMPARE(file.value(QLatin1String("id")).toInteger(), 5);
           });
    QTest::newRow("number, Export Curve as ASCII")
        << numberField() << "77"
        << "FileExportCurveViaASCII" << exportTo("out.asc")
        << Check([](winCurveEditor *w, const QDir &dir, size_t before) {
               committed(w, before, "Change Curve ID Number");
               const QByteArray file = readFile(dir.filePath(QStringLiteral("out.asc")));
               QVERIFY2(file.contains("\r\n$Curve 77\r\nText Start\r\n"), file.left(120));
           });
    QTest::newRow("label, Duplicate Curve")
        << labelField() << "Typed"
        << "FileDuplicateCurve" << nothing
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Label");
               AppCore *app = App();
               QCOMPARE(app->windows.size(), 2);
               const winCurveEditor *copy = app->windows.last();
               QVERIFY(copy != w);
               QCOMPARE(copy->editor()->curve->label, QStringLiteral("Typed"));
               QCOMPARE(copy->editor()->curve->id, qint64(5));
               QCOMPARE(copy->tfCurveName()->text(), QStringLiteral("Typed"));
           });
    // The pasted curve replaces the typed label; Undo brings the typed label back, not the one
    // from before the typing.
    QTest::newRow("label, Paste Curve")
        << labelField() << "Typed"
        << "EditPaste" << Prepare([](winCurveEditor *, ScriptedDialogs *, const QDir &) {
               QGuiApplication::clipboard()->setText(QLatin1String(kPasted));
           })
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               QCOMPARE(w->editor()->curve->label, QStringLiteral("Pasted"));
               QCOMPARE(w->editor()->undo.size(), before + 2);
               QCOMPARE(w->editor()->undo.at(before).description, QStringLiteral("Change Label"));
               QCOMPARE(w->editor()->undo.back().description, QStringLiteral("Paste Curve"));
               QVERIFY(w->editor()->_EditUndo_Action());
               committed(w, before, "Change Label");
           });
    QTest::newRow("label, a distance unit")
        << labelField() << "Typed"
        << "DistanceUnitsCM" << nothing
        << Check([](winCurveEditor *w, const QDir &, size_t before) {
               committed(w, before, "Change Label");
               QCOMPARE(w->editor()->curve->unitsDistance, QStringLiteral("cm"));
           });
    QTest::newRow("number, Save")
        << numberField() << "77"
        << "FileSave" << Prepare([](winCurveEditor *w, ScriptedDialogs *, const QDir &dir) {
               w->File = dir.filePath(QStringLiteral("mine.json"));
               w->FileFormat = QStringLiteral("json");
           })
        << Check([](winCurveEditor *w, const QDir &dir, size_t) {
               // A save ends the history; the file holds what was typed.
               QCOMPARE(readJson(dir.filePath(QStringLiteral("mine.json")))
                            .value(QLatin1String("id"))
                            .toInteger(),
                        77);
               QCOMPARE(w->editor()->curve->id, qint64(77));
               QVERIFY(!w->ContentsChanged());
           });

    // A field whose "-3" lost its digit holds no number: the command works with the curve's
    // value, and the field shows that value again; nothing is recorded.
    QTest::newRow("point A.x only begun, Export Curve as JSON")
        << Field([](winCurveEditor *w) { return w->ControlPointA()->tfX(); }) << "<end>\b"
        << "FileExportCurveJSON" << exportTo("point.json")
        << Check([](winCurveEditor *w, const QDir &dir, size_t before) {
               QCOMPARE(w->editor()->undo.size(), before);
               QCOMPARE(w->ControlPointA()->tfX()->text(), QStringLiteral("-3"));
               QCOMPARE(w->editor()->curve->controlPoint[0]->X, -3.0);
               const QJsonObject file = readJson(dir.filePath(QStringLiteral("point.json")));
               const QJsonValue x = file.value(QLatin1String("data"))
                                        .toObject()
                                        .value(QLatin1String("controlPoints"))
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value(QLatin1String("x"));
               QCOMPARE(x.toDouble(), -3.0);
           });
    QTest::newRow("automation distance only begun, Export Curve as JSON")
        << Field([](winCurveEditor *w) { return w->AutomationTrack()->tfDistance(); }) << "<end>\b"
        << "FileExportCurveJSON"
        << Prepare([](winCurveEditor *w, ScriptedDialogs *d, const QDir &dir) {
               cCurve &c = *w->editor()->curve;
               c.ControlPoints = 0;
               c.autoDistance = -3;
               w->UpdateUIFromCurve();
               d->files << dir.filePath(QStringLiteral("auto.json"));
           })
        << Check([](winCurveEditor *w, const QDir &dir, size_t before) {
               QCOMPARE(w->editor()->undo.size(), before);
               QCOMPARE(w->AutomationTrack()->tfDistance()->text(), QStringLiteral("-3"));
               QCOMPARE(w->editor()->curve->autoDistance, -3.0);
               const QJsonObject file = readJson(dir.filePath(QStringLiteral("auto.json")));
               QCOMPARE(file.value(QLatin1String("data"))
                            .toObject()
                            .value(QLatin1String("distance"))
                            .toDouble(),
                        -3.0);
           });
}

void TestTypedValues::commandsTakeWhatIsBeingTyped()
{
    QFETCH(Field, field);
    QFETCH(QString, keys);
    QFETCH(QString, command);
    QFETCH(Prepare, prepare);
    QFETCH(Check, check);

    winCurveEditor *w = app.openWindow();
    cCurve &c = *w->editor()->curve;
    c.id = 5;
    c.label = QStringLiteral("Start");
    *c.controlPoint[0] = Point(-3, 0.5, 0);
    w->UpdateUIFromCurve();
    prepare(w, dialogs, work);
    const size_t undoBefore = w->editor()->undo.size();

    QLineEdit *f = field(w);
    QTest::mouseClick(f, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f);
    if (keys.startsWith(QLatin1String("<end>"))) {
        QTest::keyClick(f, Qt::Key_End);
        keys.remove(0, 5);
    } else {
        f->selectAll();
    }
    QTest::keyClicks(f, keys);
    QCOMPARE(w->editor()->undo.size(), undoBefore); // nothing committed while typing

    // The menu item, with the menus as they stand for the focus in the field.
    QCoreApplication::processEvents();
    app.bar->refresh();
    QAction *item = app.bar->item(command);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();

    check(w, work, undoBefore);
    QVERIFY(dialogs->messages().isEmpty());
}

QTEST_MAIN(TestTypedValues)
#include "tst_typedvalues.moc"
