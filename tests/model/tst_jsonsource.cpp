// Finding a value's own text in JSON text, and writing such text back unchanged: the elements of
// a member's array come out as the file has them, whatever they hold, and the writer puts them in
// its layout without touching a byte of them.

#include "model/JsonSource.h"
#include "model/JsonWriter.h"

#include <QJsonDocument>
#include <QTest>

#include <optional>

using Sources = std::optional<QList<QByteArray>>;
// Lets an optional list serve as a data-table column; an empty optional means no such array was
// found.
Q_DECLARE_METATYPE(Sources)
// Each member as "name=value text".
using Members = std::optional<QStringList>;
// An empty optional stands for text whose top level is not an object.
Q_DECLARE_METATYPE(Members)

class TestJsonSource : public QObject
{
    Q_OBJECT

private slots:
    void elements_data();
    void elements();
    void members_data();
    void members();
    void topLevelValue_data();
    void topLevelValue();
    void verbatimWrittenAsItStands_data();
    void verbatimWrittenAsItStands();
};

void TestJsonSource::elements_data()
{
    // Every row's text must parse. The expected list is the exact source of each element of the
    // top-level member c, keeping the blanks inside an element and dropping those around it.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Sources>("expected"); // the elements of "c"

    using L = QList<QByteArray>;
    QTest::newRow("compact") << QByteArray(R"({"a":1,"c":[{"x":1},[2],3,"s",true,null]})")
                             << Sources(L{R"({"x":1})", "[2]", "3", R"("s")", "true", "null"});
    // A byte-order mark, CR, LF and tabs around tokens are skipped, and a number too large for a
    // double comes back exactly as written.
    QTest::newRow("laid out, blanks of every kind")
        << QByteArray("\xEF\xBB\xBF \r\n{ \"c\" :\t[\n  { \"x\" : 1 } ,\r\n\t12345678901234567890"
                      "  ,-1.50e+3\n]\n}\n")
        << Sources(L{R"({ "x" : 1 })", "12345678901234567890", "-1.50e+3"});
    // Brackets and quotes inside strings, escaped or not, must not end an element early.
    QTest::newRow("brackets, quotes and escapes inside strings")
        << QByteArray(R"({"c":[{"s":"]}\",[{"},"\\"],"t":"a\"b"})")
        << Sources(L{R"({"s":"]}\",[{"})", R"("\\")"});
    QTest::newRow("nested deeply") << QByteArray(R"({"c":[[[[[{"a":[[]]}]]]],{}]})")
                                   << Sources(L{R"([[[[{"a":[[]]}]]]])", "{}"});
    // Only top-level members are matched, so the c inside o is passed over.
    QTest::newRow("a member of the same name inside another")
        << QByteArray(R"({"o":{"c":[9]},"c":[1]})") << Sources(L{"1"});
    // With c named twice the later one counts, matching the value QJsonDocument keeps.
    QTest::newRow("named twice: the last counts, as Qt reads it")
        << QByteArray(R"({"c":[1],"d":0,"c":[2,3]})") << Sources(L{"2", "3"});
    QTest::newRow("the name written with an escape")
        << QByteArray(R"({"\u0063":[true]})") << Sources(L{"true"});
    // A raw mark at the start of a name belongs to that name, so it never matches c, whichever of
    // the two comes first.
    QTest::newRow("a name that starts with a raw byte-order mark is another name, behind")
        << QByteArray("{\"c\":[1,2],\"\xEF\xBB\xBF" "c\":[3,4]}") << Sources(L{"1", "2"});
    QTest::newRow("a name that starts with a raw byte-order mark is another name, ahead")
        << QByteArray("{\"\xEF\xBB\xBF" "c\":[3,4],\"c\":[1,2]}") << Sources(L{"1", "2"});
    // An empty array gives an empty list. A missing member, a value that is not an array and a top
    // level that is not an object give none.
    QTest::newRow("empty array") << QByteArray(R"({"c":[ ]})") << Sources(L{});
    QTest::newRow("missing") << QByteArray(R"({"cc":[1]})") << Sources();
    QTest::newRow("not an array") << QByteArray(R"({"c":{"0":1}})") << Sources();
    QTest::newRow("the top level an array") << QByteArray(R"([{"c":[1]}])") << Sources();
}

void TestJsonSource::elements()
{
    QFETCH(QByteArray, text);
    QFETCH(Sources, expected);

    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    // Confirms that each fixture is valid JSON, so a failure after this lies in
    // arrayElementSources.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(Json::arrayElementSources(text, QStringLiteral("c")), expected);
}

void TestJsonSource::members_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Members>("expected");

    // Rows list every top-level member in the order its name first appears, each with the raw text
    // of its value.
    QTest::newRow("compact, in the order they stand")
        << QByteArray(R"({"z":1,"a":{"x":[1,"]"]},"m":"s"})")
        << Members(QStringList{R"(z=1)", R"(a={"x":[1,"]"]})", R"(m="s")"});
    QTest::newRow("laid out: each value with its own blanks, none from around it")
        << QByteArray("\xEF\xBB\xBF {\n  \"a\" :\t[ 1 ,\n 2 ]\r\n, \"b\":  5e-1 \n}\n")
        << Members(QStringList{"a=[ 1 ,\n 2 ]", "b=5e-1"});
    // A repeated name keeps its first place but takes its last value.
    QTest::newRow("named twice: where it first stands, with the last value")
        << QByteArray(R"({"m":1,"n":true,"m":{"v":2}})")
        << Members(QStringList{R"(m={"v":2})", "n=true"});
    // Names are decoded, so escapes come back as the characters they stand for.
    QTest::newRow("a name with escapes, as a reader reads it")
        << QByteArray(R"({"m\u00e9ta\/\"x\"":null})") << Members(QStringList{"méta/\"x\"=null"});
    // Qt finds such a member under its name with the mark (U+FEFF), though a QString made of
    // the name's UTF-8 would drop it.
    const QString mark(QChar(0xFEFF));
    QTest::newRow("a name that starts with a raw byte-order mark, behind the plain one")
        << QByteArray("{\"collection\":[1],\"\xEF\xBB\xBF" "collection\":[2]}")
        << Members(QStringList{"collection=[1]", mark + "collection=[2]"});
    QTest::newRow("a name that starts with a raw byte-order mark, ahead of the plain one")
        << QByteArray("{\"\xEF\xBB\xBF" "collection\":[2],\"collection\":[1]}")
        << Members(QStringList{mark + "collection=[2]", "collection=[1]"});
    QTest::newRow("two raw marks: both belong to the name")
        << QByteArray("{\"\xEF\xBB\xBF\xEF\xBB\xBF" "c\":0}")
        << Members(QStringList{mark + mark + "c=0"});
    QTest::newRow("the mark raw and as an escape: one name, named twice")
        << QByteArray("{\"\xEF\xBB\xBF" "c\":1,\"c\":2,\"\\ufeffc\":3}")
        << Members(QStringList{mark + "c=3", "c=2"});
    QTest::newRow("no members") << QByteArray(" { } ") << Members(QStringList{});
    QTest::newRow("the top level an array") << QByteArray(R"([{"a":1}])") << Members();
}

void TestJsonSource::members()
{
    QFETCH(QByteArray, text);
    QFETCH(Members, expected);

    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const std::optional<QList<Json::MemberSource>> found = Json::memberSources(text);
    // Each member is joined as name=value so the whole result compares as one list; a missing
    // result stays an empty optional.
    Members got;
    if (found) {
        got = QStringList();
        for (const Json::MemberSource &m : *found)
            got->append(m.name + QLatin1Char('=') + QString::fromUtf8(m.value));
    }
    QCOMPARE(got, expected);
}

void TestJsonSource::topLevelValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // valueSource drops blanks and a leading byte-order mark around the top-level value and keeps
    // everything inside it.
    QTest::newRow("as it is") << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1})");
    QTest::newRow("blanks and a byte-order mark around it")
        << QByteArray("\xEF\xBB\xBF\n  {\n  \"a\" : [1, 2]\n}\r\n\t")
        << QByteArray("{\n  \"a\" : [1, 2]\n}");
}

void TestJsonSource::topLevelValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Json::valueSource(text), expected);
}

void TestJsonSource::verbatimWrittenAsItStands_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("expected");

    // The verbatim element keeps its own spaces, newline, tab and twenty-digit number in both
    // layouts, while the writer lays out the elements around it.
    QTest::newRow("indented")
        << int(Json::Format::Indented)
        << QByteArray(
               "{\n  \"list\":[\n    1,\n    { \"x\" : 1.0,\n\t\"n\":12345678901234567890 },\n"
               "    {\n      \"y\":2\n    }\n  ]\n}");
    QTest::newRow("compact") << int(Json::Format::Compact)
                             << QByteArray(
                                    "{\"list\":[1,{ \"x\" : 1.0,\n\t\"n\":12345678901234567890"
                                    " },{\"y\":2}]}");
}

void TestJsonSource::verbatimWrittenAsItStands()
{
    QFETCH(int, format);
    QFETCH(QByteArray, expected);

    const QByteArray kept = "{ \"x\" : 1.0,\n\t\"n\":12345678901234567890 }";
    Json::Object y;
    y.insert(QStringLiteral("y"), 2);
    Json::Object o;
    o.insert(QStringLiteral("list"), Json::Array{1, Json::Verbatim{kept}, y});
    // The table stores the format as an int, which is cast back to the enum Json::write takes.
    QCOMPARE(Json::write(o, Json::Format(format)), std::optional<QByteArray>(expected));
    // Read as the text it stands for.
    const QJsonObject read = o.toQt();
    QCOMPARE(read.value("list").toArray().at(1).toObject().value("x").toDouble(), 1.0);
}

QTEST_GUILESS_MAIN(TestJsonSource)
#include "tst_jsonsource.moc"
