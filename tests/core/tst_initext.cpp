// The preference file's INI text against Qt's QSettings (IniFormat), which wrote the files of
// earlier versions and would read ours: the same bytes written for the same values, and the same
// keys and values read from the same text.

#include "core/IniText.h"

#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What QSettings reads from the text, from a file of its own (QSettings keeps what it read of a
// file for as long as the process runs).
QVariantMap qtReads(const QTemporaryDir &dir, const QByteArray &text)
{
    // Counts the calls, so each read goes to a new file: read1.ini, read2.ini and so on.
    static int n = 0;
    const QString file = dir.filePath(QStringLiteral("read%1.ini").arg(++n));
    QFile out(file);
    // If the text cannot be written, the single "<unwritten>" key makes the comparison fail,
    // rather than match an empty map read from nothing.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return {{QStringLiteral("<unwritten>"), true}};
    out.close();
    QVariantMap values;
    QSettings settings(file, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

QByteArray qtWrites(const QTemporaryDir &dir, const QVariantMap &values)
{
    static int n = 0;
    const QString file = dir.filePath(QStringLiteral("write%1.ini").arg(++n));
    {
        // The QSettings object is destroyed when this scope ends, which writes the file out; only
        // after that are the bytes read below.
        QSettings settings(file, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile in(file);
    // "<unread>" makes a missing file fail the comparison with a visible value.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unread>");
}

} // namespace

class TestIniText : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void writesAsQSettings_data();
    void writesAsQSettings();
    void readsAsQSettings_data();
    void readsAsQSettings();
};

void TestIniText::writesAsQSettings_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QByteArray>("text");

    // Keys come out sorted: ColorBG-A before ColorBG-R before UnitsDistance.
    QTest::newRow("the store's own keys")
        << QVariantMap{{"UnitsDistance", "in"},
                       {"UnitsTime", "s"},
                       {"ColorBG-R", qint64(236)},
                       {"ColorBG-A", qint64(0)}}
        << QByteArray("[General]\nColorBG-A=0\nColorBG-R=236\nUnitsDistance=in\nUnitsTime=s\n");
    // 1 << 40 is 1099511627776; the empty string is written with nothing after the equals sign.
    QTest::newRow("an empty text, a big number")
        << QVariantMap{{"Empty", QString()}, {"Big", qint64(1) << 40}}
        << QByteArray("[General]\nBig=1099511627776\nEmpty=\n");
    QTest::newRow("blanks at the ends, commas, semicolons and equals signs are quoted")
        << QVariantMap{{"a", " lead"}, {"b", "trail "}, {"c", "x,y"}, {"d", "x;y"}, {"e", "x=y"}}
        << QByteArray("[General]\na=\" lead\"\nb=\"trail \"\nc=\"x,y\"\nd=\"x;y\"\ne=\"x=y\"\n");
    // The literal is split so that the C++ escape \x01 does not take in the 9; in the file, \x01
    // becomes \x1, and the 9 after it becomes \x39 so that it is not read as part of that hex
    // escape.
    QTest::newRow("quotes, backslashes, control characters")
        << QVariantMap{{"q",
                        "say \"hi\" \\ \t\n\r\x01"
                        "9"}}
        << QByteArray("[General]\nq=say \\\"hi\\\" \\\\ \\t\\n\\r\\x1\\x39\n");
    QTest::newRow("letters beyond ASCII in UTF-8, a leading @ doubled")
        << QVariantMap{{"u", QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")}, {"at", "@home"}}
        << QByteArray("[General]\nat=@@home\nu=Caf\xC3\xA9 \xE2\x82\xAC\n");
    // An empty list is written as @Invalid(), and raw bytes as @ByteArray with escapes.
    QTest::newRow("lists, an empty list, a byte array")
        << QVariantMap{{"l", QStringList{"a", "b c", "d,e"}},
                       {"none", QStringList{}},
                       {"bytes", QByteArray("\x01\xFFz", 3)}}
        << QByteArray(
               "[General]\nbytes=@ByteArray(\\x1\\xffz)\nl=a, b c, \"d,e\"\nnone=@Invalid()\n");
    // "A b%/c/d" becomes group [A%20b%25] with key c\d; a group named general is written as
    // [%General], which keeps it apart from [General].
    QTest::newRow("keys in groups, a group named general, escaped key characters")
        << QVariantMap{{"Zed/key", 1}, {"general/k", 2}, {"A b%/c/d", 3}, {"top", 4}}
        << QByteArray(
               "[General]\ntop=4\n\n[A%20b%25]\nc\\d=3\n\n[Zed]\nkey=1\n\n[%General]\nk=2\n");
    // No fixed text is expected for these values; only agreement with QSettings is checked.
    QTest::newRow("other values, streamed")
        << QVariantMap{{"rect", QRect(1, -2, 3, 4)},
                       {"when", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
                       {"list of one", QVariantList{QVariant(7)}}}
        << QByteArray();
}

void TestIniText::writesAsQSettings()
{
    QFETCH(QVariantMap, values);
    QFETCH(QByteArray, text);

    const QByteArray written = IniText::write(values);
    QCOMPARE(written, qtWrites(dir, values));
    // An empty expected text means the exact bytes are not pinned.
    if (!text.isEmpty())
        QCOMPARE(written, text);
    // And QSettings reads them back as it reads its own.
    QCOMPARE(IniText::read(written), qtReads(dir, qtWrites(dir, values)));
}

void TestIniText::readsAsQSettings_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("a file of an earlier version")
        << QByteArray("[General]\nColorBG-A=0\nColorBG-B=236\nUnitsDistance=in\nUnitsTime=s\n");
    // The byte order mark is skipped, and the blanks around the key and value are trimmed.
    QTest::newRow("no section header, CR LF, a byte order mark, blanks around the equals sign")
        << QByteArray("\xEF\xBB\xBFUnitsTime = s\r\nColorBG-R\t=  12  \r\n");
    QTest::newRow("comments, blank lines, a line that is no key")
        << QByteArray("; a comment\n\n[General]\nkey=1 ; after\nno key here\n;x=2\n");
    QTest::newRow("quoted values over lines, escapes, continued lines")
        << QByteArray("a=\"one\ntwo\"\nb=\\x41\\102\\t\\q\nc=first \\\n  second\nd=\"  kept  \"\n");
    QTest::newRow("lists and values behind @")
        << QByteArray("l=a, \"b,c\" , d\nm=@@x, y\nn=@Invalid(), 1\nbytes=@ByteArray(ab)\n"
                      "none=@Invalid()\nr=@Rect(1 2 3 4)\nat=@@home\nodd=@Unknown(1)\n");
    QTest::newRow("sections: general in any case, %General, repeated, escaped names")
        << QByteArray("[GENERAL]\na=1\n[%General]\nb=2\n[G%20x]\nc\\d=3\n[Zed]\ne=4\n[Zed]\nf=5\n"
                      "[Zed]\ne=6\n");
    QTest::newRow("keys escaped and in UTF-8, a header that never closes")
        << QByteArray("k%20ey=1\n%U20AC=2\n\xC3\xA9=3\n[open\ng=4\n");
    // Both the empty input and input that is not INI must read as QSettings reads them.
    QTest::newRow("an empty text") << QByteArray();
    // QByteArrayLiteral keeps the embedded zero byte, which a constructor from a C string would
    // stop at.
    QTest::newRow("text that is no INI at all")
        << QByteArrayLiteral("{\"object\": [1, 2]}\n\x00\x01\x02");
}

void TestIniText::readsAsQSettings()
{
    QFETCH(QByteArray, text);
    // Whatever QSettings makes of the text, keys and values alike, IniText must make the same.
    QCOMPARE(IniText::read(text), qtReads(dir, text));
}

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
