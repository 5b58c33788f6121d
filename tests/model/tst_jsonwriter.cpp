/*
 * Tests the JSON writer's text output by comparing it with exact expected bytes and then parsing
 * it back with QJsonDocument to check that Qt reads the same value. Decimals are rounded to 15
 * places and written in plain digits with no exponent, and a whole value keeps a trailing ".0". A
 * NaN or infinity anywhere in a value makes every writing call return an empty optional. Strings
 * get JSON escapes, including lone surrogates and a leading byte-order mark. Objects keep
 * insertion order and can be written indented or compact. Each `_data` slot supplies rows to the
 * slot of the same name, and the slots share no state.
 */
#include "model/JsonWriter.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void decimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("whole") << 1.0 << QByteArray("1.0");
        QTest::newRow("480") << 480.0 << QByteArray("480.0");
        QTest::newRow("0.2") << 0.2 << QByteArray("0.2");
        QTest::newRow("negative") << -0.5 << QByteArray("-0.5");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        // Negative zero loses its sign, like the tiny negatives below that round to zero.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0.0");
        // This is the double just above 0.35. Rounded to 15 places it is 0.35000…0, and the
        // trailing zeros are dropped.
        QTest::newRow("just above 0.35") << 0.35000000000000003 << QByteArray("0.35");
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("a third") << 1.0 / 3 << QByteArray("0.333333333333333");
        // The 16th digit is 6, so the 15th rounds up from 6 to 7. For a third the 16th digit is 3
        // and the result rounds down.
        QTest::newRow("two thirds rounds up") << 2.0 / 3 << QByteArray("0.666666666666667");
        QTest::newRow("1/23") << 1.0 / 23 << QByteArray("0.043478260869565");
        QTest::newRow("15 digits kept") << 0.123456789012345 << QByteArray("0.123456789012345");
        QTest::newRow("16 digits rounded") << 0.1234567890123456 << QByteArray("0.123456789012346");
        QTest::newRow("1e-15") << 1e-15 << QByteArray("0.000000000000001");
        // 4e-16 is below half of 1e-15, so 15 places round it to zero.
        QTest::newRow("below 15 places") << 4e-16 << QByteArray("0.0");
        QTest::newRow("tiny negative") << -1e-20 << QByteArray("0.0");
        QTest::newRow("smallest subnormal") << 5e-324 << QByteArray("0.0");
        QTest::newRow("shortest, not the binary expansion") << 1000.1 << QByteArray("1000.1");
        QTest::newRow("no exponent") << 1e21 << QByteArray("1000000000000000000000.0");
        // 2^53 + 2 is exactly representable, so all its integer digits are written even past 15
        // significant digits.
        QTest::newRow("2^53 + 2") << 9007199254740994.0 << QByteArray("9007199254740994.0");
    }

    void decimals()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        // An empty optional means the value could not be written; notFiniteIsNotWritten relies on
        // this.
        const std::optional<QByteArray> written = Json::formatDecimal(value);
        QVERIFY(written);
        QCOMPARE(*written, text);
        // Every text reads back as a JSON number.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + *written + "]");
        QVERIFY(doc.isArray());
        // The value is compared only when the text can hold it: 1e-15 ≤ |value| < 1e15 and fewer
        // than 17 characters. For example "0.333333333333333" is 17 characters and is skipped.
        // QCOMPARE on doubles is fuzzy, so 0.1 + 0.2 still matches the parsed 0.3.
        if (std::fabs(value) >= 1e-15 && std::fabs(value) < 1e15 && text.size() < 17)
            QCOMPARE(doc.array().at(0).toDouble(), value);
    }

    void largestHasNoExponent()
    {
        const double largest = std::numeric_limits<double>::max();
        const QByteArray text = *Json::formatDecimal(largest);
        QVERIFY(text.endsWith(".0"));
        // The largest double has 309 integer digits, so the point falls at index 309.
        QCOMPARE(text.indexOf('.'), 309);
        QVERIFY(!text.contains('e'));
        QCOMPARE(QJsonDocument::fromJson("[" + text + "]").array().at(0).toDouble(), largest);
        // A negative value is the positive text with a leading minus.
        QCOMPARE(*Json::formatDecimal(-largest), "-" + text);
    }

    void notFiniteIsNotWritten_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void notFiniteIsNotWritten()
    {
        QFETCH(double, value);
        QVERIFY(!Json::formatDecimal(value));
        Json::Object o;
        o.insert(QStringLiteral("ok"), 1);
        // The non-finite value sits two arrays deep beside finite members. The whole write is
        // refused in both formats and as text, not written in part.
        Json::Array deep{1, Json::Array{2.5, value}};
        o.insert(QStringLiteral("deep"), deep);
        QVERIFY(!Json::write(o));
        QVERIFY(!Json::write(o, Json::Format::Compact));
        QVERIFY(!Json::text(Json::Value(o)));
    }

    void strings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QStringLiteral("Untitled Curve")
                               << QByteArray(R"("Untitled Curve")");
        QTest::newRow("quote and backslash")
            << QStringLiteral("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        // The forward slash is escaped as \/.
        QTest::newRow("slash") << QStringLiteral("in/s") << QByteArray("\"in\\/s\"");
        QTest::newRow("named controls")
            << QStringLiteral("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls")
            << QString(QChar(1)) + QChar(0x1f) << QByteArray("\"\\u0001\\u001f\"");
        QTest::newRow("unicode as UTF-8")
            << QStringLiteral("é€😀") << QStringLiteral("\"é€😀\"").toUtf8();
        // A surrogate without its partner has no UTF-8 form; its escape reads back unchanged.
        const QChar high(char16_t(0xD800)), low(char16_t(0xDC00));
        QTest::newRow("lone high surrogate")
            << QStringLiteral("x") + high + QStringLiteral("y") << QByteArray(R"("x\ud800y")");
        QTest::newRow("lone low surrogate")
            << QStringLiteral("x") + low + QStringLiteral("y") << QByteArray(R"("x\udc00y")");
        QTest::newRow("high surrogate last")
            << QStringLiteral("x") + QChar(char16_t(0xDBFF)) << QByteArray(R"("x\udbff")");
        QTest::newRow("pair in the wrong order")
            << QString(low) + high << QByteArray(R"("\udc00\ud800")");
        // The first high surrogate has no partner, so it is escaped. The second pairs with the low
        // one and is written as the UTF-8 bytes of U+10000.
        QTest::newRow("two highs, then a pair")
            << QString(high) + high + low << QStringLiteral("\"\\ud800\U00010000\"").toUtf8();
        // Qt's reader drops a leading byte-order mark of a string written as UTF-8.
        const QChar mark(char16_t(0xFEFF));
        QTest::newRow("a leading byte-order mark") << QString(mark) + QStringLiteral("Slow")
                                                   << QByteArray(R"("\ufeffSlow")");
        // Only the first mark is escaped; any later mark is written as its UTF-8 bytes EF BB BF.
        QTest::newRow("two leading marks: the first escaped")
            << QString(mark) + mark << QByteArray("\"\\ufeff\xEF\xBB\xBF\"");
        QTest::newRow("a mark inside, as UTF-8")
            << QStringLiteral("a") + mark << QByteArray("\"a\xEF\xBB\xBF\"");
    }

    void strings()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, text);
        QCOMPARE(*Json::write(Json::Value(value)), text);
        // And Qt reads back what we wrote.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
        QCOMPARE(doc.array().at(0).toString(), value);
    }

    void layout()
    {
        Json::Object inner;
        inner.insert(QStringLiteral("z"), true);
        inner.insert(QStringLiteral("a"), nullptr);
        Json::Object o;
        o.insert(QStringLiteral("version"), 1.0);
        // 1.0 is written "1.0" and 1 is written "1", so the type given at insertion decides the
        // text.
        o.insert(QStringLiteral("id"), 1);
        o.insert(QStringLiteral("list"), Json::Array{1, 2.5, "s", Json::Array{}, Json::Object{}});
        o.insert(QStringLiteral("inner"), inner);
        o.insert(QStringLiteral("empty"), Json::Object{});

        // Indented form: two spaces per level, no space after the colon, and empty containers stay
        // on one line.
        QCOMPARE(*Json::write(o), QByteArray(R"({
  "version":1.0,
  "id":1,
  "list":[
    1,
    2.5,
    "s",
    [],
    {}
  ],
  "inner":{
    "z":true,
    "a":null
  },
  "empty":{}
})"));
        QCOMPARE(*Json::write(o, Json::Format::Compact),
                 QByteArray(R"({"version":1.0,"id":1,"list":[1,2.5,"s",[],{}],)"
                            R"("inner":{"z":true,"a":null},"empty":{}})"));
        QCOMPARE(*Json::write(Json::Object{}), QByteArray("{}"));
        QCOMPARE(*Json::write(Json::Value(Json::Array{})), QByteArray("[]"));
        // text is the UTF-8 decoding of write's bytes.
        QCOMPARE(*Json::text(o), QString::fromUtf8(*Json::write(o)));
    }

    void memberOrderAndReplacement()
    {
        Json::Object o;
        o.insert(QStringLiteral("object"), "X");
        o.insert(QStringLiteral("b"), 1);
        o.insert(QStringLiteral("a"), 2);
        o.insert(QStringLiteral("b"), 3); // replaced where it stands
        // The repeated key replaced its value, so there are three members, not four.
        QCOMPARE(o.size(), 2 + 1);
        QCOMPARE(*Json::write(o, Json::Format::Compact),
                 QByteArray(R"({"object":"X","b":3,"a":2})"));
        QVERIFY(o.contains(QStringLiteral("a")));
        QVERIFY(!o.find(QStringLiteral("c")));
    }

    void convertsFromAndToQt()
    {
        const QByteArray text = R"({"b":[1,2.5,true,null,"s"],"a":{"x":-3}})";
        const QJsonObject q = QJsonDocument::fromJson(text).object();
        const Json::Object o = Json::Object::fromQt(q);
        // fromQt turns the whole number -3 into an Integer and 2.5 into a Decimal. Both types
        // survive the trip back through toQt.
        QCOMPARE(o.find(QStringLiteral("a"))->toObject().find(QStringLiteral("x"))->type(),
                 Json::Value::Type::Integer);
        QCOMPARE(o.find(QStringLiteral("b"))->toArray().at(1).type(), Json::Value::Type::Decimal);
        QCOMPARE(o.toQt(), q);
        // Qt's own order (alphabetical) comes through fromQt.
        QCOMPARE(*Json::write(QJsonValue(q), Json::Format::Compact),
                 QByteArray(R"({"a":{"x":-3},"b":[1,2.5,true,null,"s"]})"));
    }
};

// Builds main without a GUI application; it runs every private slot in declaration order.
QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
