/*
 * Data-driven Qt tests for the number helpers. Each _data slot builds a table of rows, and its
 * partner slot fetches each row and checks one function. NumberToText is checked against fixed
 * texts and parsed back bit for bit, TextToNumber alongside IsIncompleteNumber, and
 * saturatingInt64 and PastedFieldText against expected outputs.
 */
#include "model/Numbers.h"

#include <QtTest>

#include <cstring>
#include <limits>

// The number <-> text pair of every field, the texts that are no number yet, the saturating
// conversion of outside numbers, and the text a paste puts into a field of numbers.
class tst_Numbers : public QObject
{
    Q_OBJECT

private slots:
    void numberToText_data();
    void numberToText();
    void textToNumber_data();
    void textToNumber();
    void saturating_data();
    void saturating();
    void pastedFieldText_data();
    void pastedFieldText();
};

namespace {
// Compares the raw bytes instead of using ==, so 0.0 and -0.0 count as different, which the "minus
// zero" row depends on.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

void tst_Numbers::numberToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 23.0 << "23";
    QTest::newRow("480") << 480.0 << "480";
    QTest::newRow("fraction") << 21.5 << "21.5";
    QTest::newRow("shortest round trip") << 22.583333333333332 << "22.583333333333332";
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("no exponent, small") << 1e-8 << "0.00000001";
    QTest::newRow("no exponent, large") << 1e21 << "1000000000000000000000";
    QTest::newRow("negative") << -1.0 << "-1";
    QTest::newRow("point dragged off the plot") << -0.0123 << "-0.0123";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("field maximum") << 99999.99999999 << "99999.99999999";
}

void tst_Numbers::numberToText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberToText(value), text);
    // The round trip must give exactly the same double, so the printed digits lose nothing, e.g.
    // 22.583333333333332 reads back as itself.
    QVERIFY(SameBits(TextToNumber(text), value));
}

void tst_Numbers::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("incomplete"); // begun but no number yet

    // Empty text reads as 0 but is not incomplete, unlike "-", "." or "," alone, which begin a
    // number without being one.
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("point only") << "." << 0.0 << true;
    QTest::newRow("minus only") << "-" << 0.0 << true;
    QTest::newRow("minus and point") << "-." << 0.0 << true;
    QTest::newRow("trailing point") << "5." << 5.0 << false;
    QTest::newRow("leading point") << ".5" << 0.5 << false;
    QTest::newRow("minus, leading point") << "-.5" << -0.5 << false;
    QTest::newRow("minus zero") << "-0" << -0.0 << false;
    QTest::newRow("leading zeros") << "00012.5" << 12.5 << false;
    // Only the leading number is read and trailing letters are ignored.
    QTest::newRow("leading number") << "12.5abc" << 12.5 << false;
    QTest::newRow("not a number") << "abc" << 0.0 << false;
    // Texts that would parse as NaN, infinity or beyond the double range all give 0, not a
    // non-finite value.
    QTest::newRow("nan") << "nan" << 0.0 << false;
    QTest::newRow("infinity") << "inf" << 0.0 << false;
    QTest::newRow("out of range") << "1e400" << 0.0 << false;
    QTest::newRow("negative") << "-1" << -1.0 << false;
    QTest::newRow("every digit") << "12345.12345678" << 12345.12345678 << false;
    // A comma is accepted as the decimal mark, as well as a point.
    QTest::newRow("comma as the decimal mark") << "0,5" << 0.5 << false;
    QTest::newRow("negative with a comma") << "-3,25" << -3.25 << false;
    QTest::newRow("comma only") << "," << 0.0 << true;
}

void tst_Numbers::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, incomplete);
    // On failure, prints the actual value with 17 significant digits, enough to tell any two
    // doubles apart.
    QVERIFY2(SameBits(TextToNumber(text), value),
             qPrintable(QString::number(TextToNumber(text), 'g', 17)));
    QCOMPARE(IsIncompleteNumber(text), incomplete);
}

void tst_Numbers::saturating_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<qint64>("out");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Conversion truncates toward zero, NaN gives 0, and values beyond the qint64 range saturate
    // at its nearest end.
    QTest::newRow("truncates up") << 2.9 << qint64(2);
    QTest::newRow("truncates down") << -2.9 << qint64(-2);
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("1e300") << 1e300 << max;
    QTest::newRow("-1e300") << -1e300 << min;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << max;
    // 2^63 is one past the qint64 maximum, so it saturates. 9223372036854774784 is 2^63 - 1024,
    // the next double below it, which converts exactly.
    QTest::newRow("2^63") << 9223372036854775808.0 << max;
    QTest::newRow("largest below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784LL);
}

void tst_Numbers::saturating()
{
    QFETCH(double, in);
    QFETCH(qint64, out);
    QCOMPARE(saturatingInt64(in), out);
}

void tst_Numbers::pastedFieldText_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("pasted");

    // Only blanks around the text and one trailing line break, LF or CR LF, are removed. Inner
    // blanks, a leading break and a second trailing break stay.
    QTest::newRow("a spreadsheet cell") << "0.5\n"
                                        << "0.5";
    QTest::newRow("blanks around") << " \t0.25 "
                                   << "0.25";
    QTest::newRow("a copied line, CR LF") << "10.0.0.1\r\n"
                                          << "10.0.0.1";
    QTest::newRow("a blank after the line break") << "7\n "
                                                  << "7";
    QTest::newRow("blanks inside stay") << "1 2"
                                        << "1 2";
    QTest::newRow("a line break at the start stays") << "\n5"
                                                     << "\n5";
    QTest::newRow("only one line break goes") << "0.5\n\n"
                                              << "0.5\n";
    QTest::newRow("control: as it stands") << "-12.5"
                                           << "-12.5";
}

void tst_Numbers::pastedFieldText()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, pasted);
    QCOMPARE(PastedFieldText(clipboard), pasted);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"
