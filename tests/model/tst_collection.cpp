// The collection file: the text our writer makes of a collection, byte for byte, and what the
// reader makes of every kind of object it may be handed.

#include "model/Collection.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// A quadratic curve 3 "Alpha" and an automation curve 7 "Beta", as a collection file holds them.
const char twoCurvesIndented[] = R"({
  "object":"FlexigraphCollection",
  "version":1.0,
  "collection":[
    {
      "object":"FlexigraphCurve",
      "version":1.0,
      "id":3,
      "label":"Alpha",
      "data":{
        "mode":"bezier",
        "controlPoints":[
          {
            "x":0.25,
            "y":0.75
          }
        ]
      }
    },
    {
      "object":"FlexigraphCurve",
      "version":1.0,
      "id":7,
      "label":"Beta",
      "data":{
        "mode":"aceldecel",
        "acel":6.0,
        "velocity":24.0,
        "decel":6.0,
        "distance":480.0,
        "unitsDistance":"cm",
        "unitsTime":"m"
      }
    }
  ]
})";

// Holds the same content as the indented fixture with all whitespace removed. Whole numbers are
// still written with ".0".
const char twoCurvesCompact[] =
    R"({"object":"FlexigraphCollection","version":1.0,"collection":[)"
    R"({"object":"FlexigraphCurve","version":1.0,"id":3,"label":"Alpha","data":{"mode":"bezier",)"
    R"("controlPoints":[{"x":0.25,"y":0.75}]}},)"
    R"({"object":"FlexigraphCurve","version":1.0,"id":7,"label":"Beta","data":{"mode":"aceldecel",)"
    R"("acel":6.0,"velocity":24.0,"decel":6.0,"distance":480.0,"unitsDistance":"cm","unitsTime":"m"}}]})";

// Changing only the first control point of a default curve is enough to give the bezier entry in
// the fixture, which has a single control point.
std::shared_ptr<cCurve> alpha()
{
    auto c = std::make_shared<cCurve>();
    c->id = 3;
    c->label = QStringLiteral("Alpha");
    c->controlPoint[0]->X = 0.25;
    c->controlPoint[0]->Y = 0.75;
    return c;
}

// Setting ControlPoints to 0 is what makes this curve write as "aceldecel" in the fixture. The
// point array is calculated so it can be compared with the array rebuilt after reading.
std::shared_ptr<cCurve> beta()
{
    auto c = std::make_shared<cCurve>();
    c->id = 7;
    c->label = QStringLiteral("Beta");
    c->ControlPoints = 0;
    c->autoAcel = 6;
    c->autoVelocity = 24;
    c->autoDecel = 6;
    c->autoDistance = 480;
    c->unitsDistance = QStringLiteral("cm");
    c->unitsTime = QStringLiteral("m");
    c->CalculatePointArray();
    return c;
}

// A failed parse only warns. The document's object() is then empty, so the test fails on the read
// status instead of stopping.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("fixture does not parse: %s", qPrintable(error.errorString()));
    return doc.object();
}

QByteArray curveText(const cCurve &c)
{
    // Curves are compared through their written JSON text.
    return Json::write(c.AsJSON()).value_or(QByteArray("<not written>"));
}

// A collection around the given entries, written as JSON text by hand.
QByteArray collectionOf(const QByteArray &version, const QByteArray &collection)
{
    // The version and collection are spliced in as raw text, so rows can give an integer, a quoted
    // string, a bare object or a number where the reader expects others.
    return R"({"object":"FlexigraphCollection","version":)" + version + R"(,"collection":)"
        + collection + "}";
}

// Entry ids 4 and 5 differ in their number of control points. The "spline" mode is one the reader
// counts as unreadable, as the rows below expect.
const QByteArray goodEntry =
    R"({"object":"FlexigraphCurve","version":1.0,"id":4,"label":"Four","data":{"mode":"bezier","controlPoints":[{"x":0.1,"y":0.9}]}})";
const QByteArray otherEntry =
    R"({"object":"FlexigraphCurve","version":1.0,"id":5,"label":"Five","data":{"mode":"bezier","controlPoints":[{"x":0.4,"y":0.6},{"x":0.5,"y":0.5}]}})";
const QByteArray splineEntry =
    R"({"object":"FlexigraphCurve","version":1.0,"id":9,"label":"Spline","data":{"mode":"spline"}})";

using Status = CollectionRead::Status;

} // namespace

class tst_Collection : public QObject
{
    Q_OBJECT

private slots:
    void writtenText()
    {
        // Json::write's default format is the two-space indented one.
        const Json::Object o = CreateFileStructure(QList<std::shared_ptr<cCurve>>{alpha(), beta()});
        QCOMPARE(Json::write(o).value_or("<none>"), QByteArray(twoCurvesIndented));
        QCOMPARE(Json::write(o, Json::Format::Compact).value_or("<none>"),
                 QByteArray(twoCurvesCompact));
    }

    void absentCurvesAreSkipped()
    {
        const auto a = alpha();
        const auto b = beta();
        // Null entries are dropped by both overloads, the shared_ptr list and the raw-pointer
        // list, giving text identical to the fixture without them.
        const Json::Object o = CreateFileStructure(QList<std::shared_ptr<cCurve>>{a, nullptr, b});
        QCOMPARE(Json::write(o).value_or("<none>"), QByteArray(twoCurvesIndented));
        const Json::Object fromPointers =
            CreateFileStructure(QList<const cCurve *>{a.get(), nullptr, b.get()});
        QCOMPARE(Json::write(fromPointers).value_or("<none>"), QByteArray(twoCurvesIndented));
    }

    void emptyCollection()
    {
        // An empty list and a list of nulls both write an empty array. Reading that back gives Ok
        // with no entries.
        for (const auto &list :
             {QList<std::shared_ptr<cCurve>>{}, QList<std::shared_ptr<cCurve>>{nullptr, nullptr}}) {
            const Json::Object o = CreateFileStructure(list);
            QCOMPARE(Json::write(o).value_or("<none>"),
                     QByteArray("{\n  \"object\":\"FlexigraphCollection\",\n  \"version\":1.0,\n"
                                "  \"collection\":[]\n}"));
            const CollectionRead r = ReadCollection(o.toQt());
            QCOMPARE(r.status, Status::Ok);
            QCOMPARE(r.curves.size(), 0);
            QCOMPARE(r.entries, 0);
        }
    }

    void writtenAndReadBack()
    {
        // Beta is repeated to show that order and duplicates survive the round trip.
        const QList<std::shared_ptr<cCurve>> originals{beta(), alpha(), beta()};
        const CollectionRead r =
            ReadCollection(parse(*Json::write(CreateFileStructure(originals))));
        QCOMPARE(r.status, Status::Ok);
        QCOMPARE(r.entries, 3);
        QCOMPARE(r.unreadable, 0);
        QCOMPARE(r.curves.size(), originals.size());
        for (qsizetype i = 0; i < originals.size(); ++i) {
            // The reader must build new curves, not hand back the originals.
            QVERIFY(r.curves[i] != originals[i]);
            QCOMPARE(curveText(*r.curves[i]), curveText(*originals[i]));
            // An equal point array size shows the reader recalculates the automation curve's
            // points.
            QCOMPARE(r.curves[i]->pointArray.size(), originals[i]->pointArray.size());
        }
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qsizetype>("entries");
        QTest::addColumn<qsizetype>("unreadable");
        // Indices into the collection array, so skipped entries leave gaps: a bad middle entry
        // gives {0, 2}.
        QTest::addColumn<QList<qsizetype>>("positions"); // of the curves in the array

        const QByteArray two = "[" + goodEntry + "," + otherEntry + "]";
        QTest::newRow("version 1.0")
            << collectionOf("1.0", two) << Status::Ok << QList<qint64>{4, 5} << qsizetype(2)
            << qsizetype(0) << QList<qsizetype>{0, 1};
        // Versions up to 1.0 are accepted, including the integer 1. Anything above, even 1.01,
        // gives NewerVersion and reads nothing.
        QTest::newRow("version 0.5")
            << collectionOf("0.5", two) << Status::Ok << QList<qint64>{4, 5} << qsizetype(2)
            << qsizetype(0) << QList<qsizetype>{0, 1};
        QTest::newRow("version 1 as integer")
            << collectionOf("1", two) << Status::Ok << QList<qint64>{4, 5} << qsizetype(2)
            << qsizetype(0) << QList<qsizetype>{0, 1};
        QTest::newRow("version 1.01")
            << collectionOf("1.01", two) << Status::NewerVersion << QList<qint64>{} << qsizetype(0)
            << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("version 2.0")
            << collectionOf("2.0", two) << Status::NewerVersion << QList<qint64>{} << qsizetype(0)
            << qsizetype(0) << QList<qsizetype>{};
        // An object where the array belongs is Damaged, while a number there is only Malformed.
        QTest::newRow("collection is an object")
            << collectionOf("1.0", goodEntry) << Status::Damaged << QList<qint64>{} << qsizetype(0)
            << qsizetype(0) << QList<qsizetype>{};
        // A lone curve or another program's object is NotCollection. An "object" member that is
        // absent or not a string is Malformed.
        QTest::newRow("a single curve") << goodEntry << Status::NotCollection << QList<qint64>{}
                                        << qsizetype(0) << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("another program's object")
            << QByteArray(R"({"object":"Spreadsheet","version":1.0,"collection":[]})")
            << Status::NotCollection << QList<qint64>{} << qsizetype(0) << qsizetype(0)
            << QList<qsizetype>{};
        QTest::newRow("no object member")
            << QByteArray(R"({"version":1.0,"collection":[]})") << Status::Malformed
            << QList<qint64>{} << qsizetype(0) << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("object member a number")
            << QByteArray(R"({"object":7,"version":1.0,"collection":[]})") << Status::Malformed
            << QList<qint64>{} << qsizetype(0) << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("no version")
            << QByteArray(R"({"object":"FlexigraphCollection","collection":[]})")
            << Status::Malformed << QList<qint64>{} << qsizetype(0) << qsizetype(0)
            << QList<qsizetype>{};
        QTest::newRow("version a text")
            << collectionOf("\"1.0\"", two) << Status::Malformed << QList<qint64>{} << qsizetype(0)
            << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("no collection")
            << QByteArray(R"({"object":"FlexigraphCollection","version":1.0})") << Status::Malformed
            << QList<qint64>{} << qsizetype(0) << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("collection a number")
            << collectionOf("1.0", "12") << Status::Malformed << QList<qint64>{} << qsizetype(0)
            << qsizetype(0) << QList<qsizetype>{};
        // A number element makes the whole file Malformed with nothing read. An array element, in
        // the row after the next, is only counted as unreadable.
        QTest::newRow("an element that is a number")
            << collectionOf("1.0", "[" + goodEntry + ",3]") << Status::Malformed << QList<qint64>{}
            << qsizetype(0) << qsizetype(0) << QList<qsizetype>{};
        QTest::newRow("middle entry of another mode")
            << collectionOf("1.0", "[" + goodEntry + "," + splineEntry + "," + otherEntry + "]")
            << Status::Ok << QList<qint64>{4, 5} << qsizetype(3) << qsizetype(1)
            << QList<qsizetype>{0, 2};
        QTest::newRow("an element that is an array")
            << collectionOf("1.0", "[[1,2]," + goodEntry + "]") << Status::Ok << QList<qint64>{4}
            << qsizetype(2) << qsizetype(1) << QList<qsizetype>{1};
        // Even when no entry can be read, the status stays Ok and the counts record the loss.
        QTest::newRow("no entry reads")
            << collectionOf("1.0", "[" + splineEntry + "," + splineEntry + "]") << Status::Ok
            << QList<qint64>{} << qsizetype(2) << qsizetype(2) << QList<qsizetype>{};
        QByteArray newerEntry = goodEntry;
        newerEntry.replace("\"version\":1.0", "\"version\":2.0");
        // The version of each entry is not compared against the newest supported one, unlike the
        // collection's own version.
        QTest::newRow("entry of version 2.0 reads like any other")
            << collectionOf("1.0", "[" + newerEntry + "]") << Status::Ok << QList<qint64>{4}
            << qsizetype(1) << qsizetype(0) << QList<qsizetype>{0};
        // Duplicate ids are both kept, each at its own position.
        QTest::newRow("curves with one number each keep their rows")
            << collectionOf("1.0", "[" + goodEntry + "," + goodEntry + "]") << Status::Ok
            << QList<qint64>{4, 4} << qsizetype(2) << qsizetype(0) << QList<qsizetype>{0, 1};
    }

    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(Status, status);
        QFETCH(QList<qint64>, ids);
        QFETCH(qsizetype, entries);
        QFETCH(qsizetype, unreadable);
        QFETCH(QList<qsizetype>, positions);

        const CollectionRead r = ReadCollection(parse(text));
        QCOMPARE(r.status, status);
        QList<qint64> read;
        for (const auto &c : r.curves)
            read << c->id;
        QCOMPARE(read, ids);
        QCOMPARE(r.entries, entries);
        QCOMPARE(r.unreadable, unreadable);
        QCOMPARE(r.positions, positions);
    }

    void messages()
    {
        // Only NewerVersion and Damaged carry a message. Every other status gives an empty string.
        QCOMPARE(CollectionMessage(Status::NewerVersion),
                 QStringLiteral("This file was made with a newer version of flexigraph."));
        QCOMPARE(CollectionMessage(Status::Damaged),
                 QStringLiteral("This file's array structure appears to be damaged."));
        QCOMPARE(CollectionMessage(Status::Ok), QString());
        QCOMPARE(CollectionMessage(Status::NotCollection), QString());
        QCOMPARE(CollectionMessage(Status::Malformed), QString());
    }
};

// Runs without any application object, unlike the bezier test, which uses a GUI-less core
// application.
QTEST_APPLESS_MAIN(tst_Collection)
#include "tst_collection.moc"
