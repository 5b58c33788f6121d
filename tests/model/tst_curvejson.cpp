/*
 * Tests how a cCurve is written to and read from single-curve JSON text. Writing goes through
 * AsJSON and Json::write; the output is compared byte for byte with fixed texts, and Json::write
 * is expected to return nothing when a number is not finite. Reading goes through CreateFromJSON,
 * and table rows check its boolean result, the id, label, kind and point A for well-formed,
 * partial and mistyped input. Further tests cover huge elements, random number patterns and
 * randomly damaged text. Round trips check that writing what was read gives the same text again,
 * both through parsed text and through the ordered object itself.
 */
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// The exact output of Json::write in its default layout for a default curve: kind 1, so only point
// A at (0.2, 0.5) is listed, with two-space indentation and no space after colons.
const char defaultCurveText[] = R"({
  "object":"FlexigraphCurve",
  "version":1.0,
  "id":1,
  "label":"Untitled Curve",
  "data":{
    "mode":"bezier",
    "controlPoints":[
      {
        "x":0.2,
        "y":0.5
      }
    ]
  }
})";

// The expected text after the same curve is switched to kind 0. The data holds the four automation
// numbers, written with a decimal point, and the unit codes in and s in place of control points.
const char automationCurveText[] = R"({
  "object":"FlexigraphCurve",
  "version":1.0,
  "id":1,
  "label":"Untitled Curve",
  "data":{
    "mode":"aceldecel",
    "acel":6.0,
    "velocity":24.0,
    "decel":6.0,
    "distance":480.0,
    "unitsDistance":"in",
    "unitsTime":"s"
  }
})";

// On a parse error this only warns and returns the object of a null document, which is empty. A
// broken fixture therefore shows up as a failed comparison rather than an abort.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("test fixture does not parse: %s", qPrintable(error.errorString()));
    return doc.object();
}

// When Json::write declines, this returns a marker that can never equal a fixture, so a failed
// write still shows as a readable mismatch in QCOMPARE.
QByteArray textOf(const cCurve &c)
{
    const std::optional<QByteArray> t = Json::write(c.AsJSON());
    return t ? *t : QByteArray("<not written>");
}

} // namespace

class TestCurveJson : public QObject
{
    Q_OBJECT

private slots:
    void writesTheSingleCurveText()
    {
        cCurve c;
        QCOMPARE(textOf(c), QByteArray(defaultCurveText));

        // Setting ControlPoints to 0 is what switches the written mode from bezier to aceldecel.
        c.ControlPoints = 0;
        c.autoAcel = 6;
        c.autoVelocity = 24;
        c.autoDecel = 6;
        c.autoDistance = 480;
        QCOMPARE(textOf(c), QByteArray(automationCurveText));
    }

    // Each row gives a kind and the number of points it should write; a kind above 4 writes only
    // the four points the curve holds.
    void writesOnlyThePointsInUse_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<int>("written");
        QTest::newRow("1") << qint64(1) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("4") << qint64(4) << 4;
        QTest::newRow("above 4 writes four") << qint64(9) << 4;
    }

    void writesOnlyThePointsInUse()
    {
        QFETCH(qint64, kind);
        QFETCH(int, written);
        cCurve c;
        c.ControlPoints = kind;
        // Inspects the object AsJSON builds rather than text, so only the mode, the length of
        // controlPoints and the missing units matter here.
        const Json::Object data = c.AsJSON().find(QStringLiteral("data"))->toObject();
        QCOMPARE(data.find(QStringLiteral("mode"))->toString(), QStringLiteral("bezier"));
        QCOMPARE(data.find(QStringLiteral("controlPoints"))->toArray().size(), written);
        // Bezier data carries no unitsDistance member, which the aceldecel mode writes.
        QVERIFY(!data.contains(QStringLiteral("unitsDistance")));
    }

    void pointObject()
    {
        // Only x and y are written; the third argument is what the other tests pair with the
        // point's index.
        const Point p(0.2, 0.5, 0);
        QCOMPARE(*Json::write(p.asJSON(), Json::Format::Compact),
                 QByteArray(R"({"x":0.2,"y":0.5})"));
    }

    // Json::write returns nothing rather than invalid text when a number is NaN or infinite, in
    // either mode.
    void notWrittenWhenNotFinite()
    {
        cCurve c;
        c.controlPoint[0]->X = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!Json::write(c.AsJSON()));
        // Point A is made finite again first, so only autoDistance can cause the second failure.
        c.controlPoint[0]->X = 0.2;
        c.ControlPoints = 0;
        c.autoDistance = std::numeric_limits<double>::infinity();
        QVERIFY(!Json::write(c.AsJSON()));
    }

    // Reading: each row is a single-curve text read into a new curve.
    void reading_data()
    {
        // The columns after text give CreateFromJSON's result, then the id, label, kind and point
        // A the curve must hold afterwards, whether or not the read succeeded.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("result");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QPointF>("pointA");

        // Point A of a fresh curve; every row that leaves A alone expects this.
        const QPointF defaultA(0.2, 0.5);
        // Wraps the given controlPoints value in a text with id 5, label L and mode bezier.
        auto bezier = [](const char *points) {
            return QByteArray(R"({"id":5,"label":"L","data":{"mode":"bezier","controlPoints":)")
                + points + "}}";
        };
        QTest::newRow("two points") << bezier(R"([{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}])") << true
                                    << qint64(5) << "L" << qint64(2) << QPointF(0.1, 0.2);
        // Only the first four elements are read, and the empty objects among them still count, so
        // the kind is 4.
        QTest::newRow("six points: four read")
            << bezier(R"([{"x":0.1,"y":0.2},{},{},{},{"x":9,"y":9},{"x":9,"y":9}])") << true
            << qint64(5) << "L" << qint64(4) << QPointF(0.1, 0.2);
        // A point changes only when its x is a number. y alone is ignored, while x alone sets x
        // and keeps y at 0.5.
        QTest::newRow("only y: point unchanged")
            << bezier(R"([{"y":0.7}])") << true << qint64(5) << "L" << qint64(1) << defaultA;
        QTest::newRow("only x: x set") << bezier(R"([{"x":0.3}])") << true << qint64(5) << "L"
                                       << qint64(1) << QPointF(0.3, 0.5);
        QTest::newRow("x not a number") << bezier(R"([{"x":"0.3","y":0.9}])") << true << qint64(5)
                                        << "L" << qint64(1) << defaultA;
        // x is stored before y is examined, so a y that is not a number leaves the new x and the
        // old y.
        QTest::newRow("y not a number: x kept")
            << bezier(R"([{"x":0.3,"y":null}])") << true << qint64(5) << "L" << qint64(1)
            << QPointF(0.3, 0.5);
        // An element that is an array counts toward the kind but leaves the point as it was.
        QTest::newRow("array element has no x")
            << bezier(R"([[0.1,0.2]])") << true << qint64(5) << "L" << qint64(1) << defaultA;
        // Only the point object's own x and y are read; the x nested inside another member is not.
        QTest::newRow("other members are not looked at")
            << bezier(R"([{"y":0.7,"more":[1,{"x":9}],"x":0.3}])") << true << qint64(5) << "L"
            << qint64(1) << QPointF(0.3, 0.7);
        // A number element, an empty list, a list that is an object and a missing list all fail,
        // with the kind left at 1.
        QTest::newRow("number element")
            << bezier("[7]") << false << qint64(5) << "L" << qint64(1) << defaultA;
        QTest::newRow("empty point list")
            << bezier("[]") << false << qint64(5) << "L" << qint64(1) << defaultA;
        QTest::newRow("point list is an object")
            << bezier(R"({"a":1,"b":2})") << false << qint64(5) << "L" << qint64(1) << defaultA;
        QTest::newRow("point list missing")
            << QByteArray(R"({"id":5,"label":"L","data":{"mode":"bezier"}})") << false << qint64(5)
            << "L" << qint64(1) << defaultA;
        // Coordinates are rounded to 15 digits after the point: 0.1234567890123456789 reads as
        // 0.123456789012346, while -2.5e-3 needs fewer digits and stays -0.0025.
        QTest::newRow("15 digits after the point")
            << bezier(R"([{"x":0.1234567890123456789,"y":-2.5e-3}])") << true << qint64(5) << "L"
            << qint64(1) << QPointF(0.123456789012346, -0.0025);
        // Only the exact lowercase modes are accepted. An unknown mode, or Bezier with a capital,
        // fails, yet the id and label were already taken.
        QTest::newRow("other mode: id and label read")
            << QByteArray(R"({"id":5,"label":"L","data":{"mode":"spline"}})") << false << qint64(5)
            << "L" << qint64(1) << defaultA;
        QTest::newRow("mode case differs")
            << QByteArray(R"({"id":5,"label":"L","data":{"mode":"Bezier","controlPoints":[{}]}})")
            << false << qint64(5) << "L" << qint64(1) << defaultA;
        // A missing data member, or one that is not an object, fails the read after the id and
        // label were set.
        QTest::newRow("no data: id and label read")
            << QByteArray(R"({"id":5,"label":"L"})") << false << qint64(5) << "L" << qint64(1)
            << defaultA;
        QTest::newRow("data not an object") << QByteArray(R"({"id":5,"label":"L","data":[1]})")
                                            << false << qint64(5) << "L" << qint64(1) << defaultA;
        // Without a numeric id nothing is read, not even the label, so every default remains.
        QTest::newRow("no id: nothing changes")
            << QByteArray(R"({"object":"FlexigraphCollection","version":1.0,"collection":[]})")
            << false << qint64(1) << "Untitled Curve" << qint64(1) << defaultA;
        QTest::newRow("id as text") << QByteArray(R"({"id":"5","label":"L"})") << false << qint64(1)
                                    << "Untitled Curve" << qint64(1) << defaultA;
        // A label that is not a string fails the read after the id was taken, leaving the default
        // label.
        QTest::newRow("label as number") << QByteArray(R"({"id":5,"label":5})") << false
                                         << qint64(5) << "Untitled Curve" << qint64(1) << defaultA;
        // A fractional id is cut toward zero: 7.9 gives 7 and -1.5 gives -1. The replace hits only
        // the id, because no other 5 appears in the text.
        QTest::newRow("id 7.9 reads 7") << bezier("[{}]").replace("5", "7.9") << true << qint64(7)
                                        << "L" << qint64(1) << defaultA;
        QTest::newRow("id -1.5 reads -1") << bezier("[{}]").replace("5", "-1.5") << true
                                          << qint64(-1) << "L" << qint64(1) << defaultA;
        // Ids beyond the qint64 range clamp to its maximum or minimum.
        QTest::newRow("id 1e300 saturates")
            << bezier("[{}]").replace("5", "1e300") << true << std::numeric_limits<qint64>::max()
            << "L" << qint64(1) << defaultA;
        QTest::newRow("id -1e300 saturates")
            << bezier("[{}]").replace("5", "-1e300") << true << std::numeric_limits<qint64>::min()
            << "L" << qint64(1) << defaultA;
        // An aceldecel text sets the kind to 0 and leaves point A untouched.
        QTest::newRow("automation")
            << QByteArray(R"({"id":3,"label":"A","data":{"mode":"aceldecel","acel":6,
                "velocity":24,"decel":6,"distance":480,"unitsDistance":"cm","unitsTime":"m"}})")
            << true << qint64(3) << "A" << qint64(0) << defaultA;
        // Extreme automation values still read successfully and, as the reading test checks, still
        // leave a non-empty point array.
        QTest::newRow("automation with absurd step count")
            << QByteArray(R"({"id":3,"label":"A","data":{"mode":"aceldecel","acel":1e-300,
                "velocity":1e300,"decel":6,"distance":1e300,"unitsDistance":"cm","unitsTime":"m"}})")
            << true << qint64(3) << "A" << qint64(0) << defaultA;
    }

    // Each row reads into a fresh curve and checks its state whether or not the read succeeded, so
    // partial reads are pinned down as well.
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, result);
        QFETCH(qint64, id);
        QFETCH(QString, label);
        QFETCH(qint64, kind);
        QFETCH(QPointF, pointA);

        cCurve c;
        // Held so the test can prove that reading writes into the existing point A rather than
        // replacing the shared object.
        const std::shared_ptr<Point> a = c.controlPoint[0];
        QCOMPARE(c.CreateFromJSON(parse(text)), result);
        QCOMPARE(c.id, id);
        QCOMPARE(c.label, label);
        QCOMPARE(c.ControlPoints, kind);
        QCOMPARE(c.controlPoint[0].get(), a.get());
        QCOMPARE(a->X, pointA.x());
        QCOMPARE(a->Y, pointA.y());
        // Point A keeps id 0 whatever the text holds.
        QCOMPARE(a->id, qint64(0));
        // A fresh curve starts without a point array, so a non-empty one here shows that the
        // aceldecel read computed it.
        if (kind == 0)
            QVERIFY(!c.pointArray.isEmpty()); // worked out again on reading
    }

    // All four points are read in order, each keeping the id of its index, and the elements after
    // the fourth are ignored.
    void sixPointsReadFour()
    {
        cCurve c;
        QVERIFY(c.CreateFromJSON(parse(R"({"id":5,"label":"L","data":{"mode":"bezier",
            "controlPoints":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4},{"x":0.5,"y":0.6},
            {"x":0.7,"y":0.8},{"x":9,"y":9},{"x":9,"y":9}]}})")));
        QCOMPARE(c.ControlPoints, qint64(4));
        const Point expected[] = {{0.1, 0.2, 0}, {0.3, 0.4, 1}, {0.5, 0.6, 2}, {0.7, 0.8, 3}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(*c.controlPoint[i], expected[i]);
    }

    void hugeElementsAreSkipped()
    {
        // A control point that is a huge array, and one whose object carries a huge member:
        // neither is copied or parsed again; the array leaves A as it was, B reads its x and y.
        QByteArray big = "[";
        // Each piece is 10 bytes, so the array alone is about 500000 bytes of text.
        for (int i = 0; i < 50000; ++i)
            big += "[1.5,2.5],";
        big += "0]";
        const QByteArray text = R"({"id":5,"label":"L","data":{"mode":"bezier","controlPoints":[)"
            + big + R"(,{"junk":)" + big + R"(,"x":0.3,"y":0.4}]}})";
        cCurve c;
        QVERIFY(c.CreateFromJSON(parse(text)));
        // Both elements count, giving kind 2. A stays at its default because an array element is
        // not read.
        QCOMPARE(c.ControlPoints, qint64(2));
        QCOMPARE(*c.controlPoint[0], Point(0.2, 0.5, 0));
        QCOMPARE(*c.controlPoint[1], Point(0.3, 0.4, 1));
    }

    void pointNumbersReadAsAfterOneWrite()
    {
        // A control point's numbers read as they would after one more write and read (at most 15
        // digits after the point), whatever their size: checked against doing exactly that.
        QRandomGenerator rng(11);
        // Most rounds use arbitrary bit patterns, reaching subnormals and extreme exponents. Every
        // third round, and any pattern that is not finite, instead uses a value below 0.5 in size
        // scaled by a power of ten from 10^-20 to 10^19.
        for (int round = 0; round < 20000; ++round) {
            double v[2];
            for (double &d : v) {
                const quint64 bits = rng.generate64();
                d = std::bit_cast<double>(bits);
                if (!std::isfinite(d) || round % 3 == 0)
                    d = (rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(40)) - 20);
            }
            const QJsonObject point{{QStringLiteral("x"), v[0]}, {QStringLiteral("y"), v[1]}};
            // The reference numbers: the same point after one compact write and one parse.
            const QJsonDocument copy =
                QJsonDocument::fromJson(*Json::write(QJsonValue(point), Json::Format::Compact));
            QVERIFY(copy.isObject());

            cCurve c;
            QVERIFY(c.CreateFromJSON(
                QJsonObject{{QStringLiteral("id"), 1},
                            {QStringLiteral("label"), QStringLiteral("L")},
                            {QStringLiteral("data"),
                             QJsonObject{{QStringLiteral("mode"), QStringLiteral("bezier")},
                                         {QStringLiteral("controlPoints"), QJsonArray{point}}}}}));
            const double x = copy.object().value(QLatin1String("x")).toDouble();
            const double y = copy.object().value(QLatin1String("y")).toDouble();
            // Compared bit for bit, so that last-bit differences and signed zeros are caught,
            // which the fuzzy QCOMPARE on doubles would let pass.
            if (std::bit_cast<quint64>(c.controlPoint[0]->X) != std::bit_cast<quint64>(x)
                || std::bit_cast<quint64>(c.controlPoint[0]->Y) != std::bit_cast<quint64>(y))
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) read as (%3, %4), written and read (%5, %6)")
                        .arg(v[0], 0, 'g', 17)
                        .arg(v[1], 0, 'g', 17)
                        .arg(c.controlPoint[0]->X, 0, 'g', 17)
                        .arg(c.controlPoint[0]->Y, 0, 'g', 17)
                        .arg(x, 0, 'g', 17)
                        .arg(y, 0, 'g', 17)));
        }
    }

    // Undefined, an array and a number are not objects: each read fails and leaves the written
    // text unchanged.
    void absentIsNotRead()
    {
        cCurve c;
        const QByteArray before = textOf(c);
        QVERIFY(!c.CreateFromJSON(QJsonValue()));
        QVERIFY(!c.CreateFromJSON(QJsonValue(QJsonArray{1, 2})));
        QVERIFY(!c.CreateFromJSON(QJsonValue(42)));
        QCOMPARE(textOf(c), before);
    }

    void partialAutomationRead()
    {
        cCurve c;
        c.unitsTime = QStringLiteral("h");
        // Aceldecel members are read in turn and reading stops at the first missing one. Here
        // unitsTime is missing, so the earlier values stick, unitsTime keeps h, and the kind
        // change and point array that come later never happen.
        QVERIFY(!c.CreateFromJSON(parse(R"({"id":3,"label":"A","data":{"mode":"aceldecel",
            "acel":6,"velocity":24,"decel":6,"distance":480,"unitsDistance":"cm"}})")));
        QCOMPARE(c.autoAcel, 6.0);
        QCOMPARE(c.autoDistance, 480.0);
        QCOMPARE(c.unitsDistance, QStringLiteral("cm"));
        QCOMPARE(c.unitsTime, QStringLiteral("h"));
        QCOMPARE(c.ControlPoints, qint64(1)); // not reached
        QVERIFY(c.pointArray.isEmpty());

        // A value of the wrong kind stops the reading where it stands.
        cCurve d;
        QVERIFY(!d.CreateFromJSON(parse(R"({"id":3,"label":"A","data":{"mode":"aceldecel",
            "acel":6,"velocity":"fast","decel":6,"distance":480,"unitsDistance":"cm",
            "unitsTime":"m"}})")));
        QCOMPARE(d.autoAcel, 6.0);
        // Velocity is text, so acel is set but neither velocity nor the decel after it.
        QCOMPARE(d.autoVelocity, 0.0);
        QCOMPARE(d.autoDecel, 0.0);
    }

    // setAsJSON discards CreateFromJSON's result: the unknown mode fails the read, yet the id and
    // label are set.
    void setterHidesTheResult()
    {
        cCurve c;
        c.setAsJSON(parse(R"({"id":8,"label":"X","data":{"mode":"other"}})"));
        QCOMPARE(c.id, qint64(8));
        QCOMPARE(c.label, QStringLiteral("X"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<qint64>("kind");
        // Kind 0 covers aceldecel, and kinds 1 to 4 cover bezier.
        QTest::newRow("automation") << qint64(0);
        for (qint64 k = 1; k <= 4; ++k)
            QTest::newRow(qPrintable(QStringLiteral("bezier %1").arg(k))) << k;
    }

    void roundTrips()
    {
        QFETCH(qint64, kind);
        cCurve c;
        c.id = -42;
        // A lone surrogate as well: text typed or pasted into a label may hold one.
        c.label = QStringLiteral("Quote \" slash / back \\ tab \t ünïcødé 😀 x")
            + QChar(char16_t(0xD800)) + QStringLiteral("y");
        c.ControlPoints = kind;
        // x and y pairs for the four points. 1/3 is point B's x, the only value that 15-digit
        // rounding changes.
        const double coords[] = {0.125, 0.875, 1.0 / 3, -0.25, 1.3, 0.6, 0.05, 0.95};
        for (int i = 0; i < 4; ++i) {
            c.controlPoint[i]->X = coords[2 * i];
            c.controlPoint[i]->Y = coords[2 * i + 1];
        }
        c.autoAcel = 5;
        c.autoVelocity = 24;
        c.autoDecel = 7;
        c.autoDistance = 300;
        c.unitsDistance = QStringLiteral("ft");
        c.unitsTime = QStringLiteral("m");
        // Computed on the original so it can be compared with the array the aceldecel read
        // computes again.
        c.CalculatePointArray();

        const QByteArray text = textOf(c);
        cCurve r;
        QVERIFY(r.CreateFromJSON(parse(text)));
        QCOMPARE(r.id, c.id);
        QCOMPARE(r.label, c.label);
        QCOMPARE(r.ControlPoints, c.ControlPoints);
        for (qint64 i = 0; i < kind; ++i) {
            // 1/3 passes through the 15-digit format.
            QCOMPARE(r.controlPoint[i]->X, i == 1 ? 0.333333333333333 : c.controlPoint[i]->X);
            QCOMPARE(r.controlPoint[i]->Y, c.controlPoint[i]->Y);
        }
        if (kind == 0) {
            QCOMPARE(r.autoAcel, 5.0);
            QCOMPARE(r.unitsDistance, QStringLiteral("ft"));
            QCOMPARE(r.unitsTime, QStringLiteral("m"));
            QCOMPARE(r.pointArray, c.pointArray);
        }
        // Writing the read curve must give identical bytes, so nothing in the text is lost or
        // reordered through a read.
        QCOMPARE(textOf(r), text);

        // The same through the ordered object itself (undo snapshots).
        cCurve u;
        QVERIFY(u.CreateFromJSON(c.AsJSON()));
        QCOMPARE(textOf(u), text);
    }

    void damagedTextNeverCrashes()
    {
        // Random edits of valid texts: whatever parses is read, and nothing may crash or hang.
        const QByteArray seeds[] = {defaultCurveText, automationCurveText};
        // Structural characters, digits and letters of the member names, so that edited texts
        // still parse often enough.
        const QByteArray alphabet = "{}[]:,\"0123456789.-+eE xyidlabelmodedataNnull";
        QRandomGenerator rng(7);
        int parsed = 0;
        for (int round = 0; round < 4000; ++round) {
            QByteArray t = seeds[round % 2];
            // Each text gets one to four edits: a deletion of up to eight bytes, a one-character
            // insertion, or a one-character replacement.
            const int edits = 1 + int(rng.bounded(4));
            for (int e = 0; e < edits; ++e) {
                const int at = int(rng.bounded(t.size()));
                switch (rng.bounded(3)) {
                case 0:
                    t.remove(at, 1 + int(rng.bounded(8)));
                    break;
                case 1:
                    t.insert(at, alphabet.at(int(rng.bounded(alphabet.size()))));
                    break;
                default:
                    t[at] = alphabet.at(int(rng.bounded(alphabet.size())));
                    break;
                }
            }
            const QJsonDocument doc = QJsonDocument::fromJson(t);
            if (doc.isNull())
                continue;
            ++parsed;
            cCurve c;
            // A top-level array is passed in too, which exercises the rejection of values that are
            // not objects.
            c.CreateFromJSON(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
            // Sampling must also finish after a damaged read, whatever kind and values were left
            // behind.
            c.GetRawCurveData(255, 10);
            Json::write(c.AsJSON()); // may be nullopt, never a crash
        }
        // Makes sure the edits leave enough parseable texts for the reading path to be exercised
        // at all.
        QVERIFY(parsed > 100);
    }
};

QTEST_GUILESS_MAIN(TestCurveJson)
#include "tst_curvejson.moc"
