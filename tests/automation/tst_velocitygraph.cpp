// The velocity graph's geometry as data: every drawing call with the colour, transparency and pen
// width in force, through the recording drawing layer.

#include "automation/VelocityGraph.h"
#include "ui/Graphics.h"

#include <QTest>

namespace {

// Six lowercase hex digits, zero-padded, so 0x6600 prints as "006600" and matches the colours
// written in the expected rows.
QString Hex(quint32 c)
{
    return QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0'));
}

// The state in force at a drawing call, e.g. "bbbbbb t0 w1" for colour, transparency and pen
// width, so each drawing line carries its own style.
QString Style(const GraphicsCall &c)
{
    return QStringLiteral("%1 t%2 w%3").arg(Hex(c.color)).arg(c.transparency).arg(c.penWidth);
}

// The drawing calls only, one line each: "rect x,y,w,h", "line x1,y1,x2,y2", "poly x,y x,y ...",
// "text 'message' x,y size font", each followed by the style in force.
QStringList Trace(const RecordingGraphics &g)
{
    QStringList out;
    // The setter calls add no lines because their effect already shows in the style of the drawing
    // calls after them. Any other op becomes an "unexpected call" line, which makes the comparison
    // fail.
    for (const GraphicsCall &c : g.Calls()) {
        switch (c.op) {
        case GraphicsCall::Op::FillRect:
            // For rectangles the third and fourth numbers are width and height: "rect 32,2,83,58"
            // spans x 32 to 115 and y 2 to 60.
            out << QStringLiteral("rect %1,%2,%3,%4 ").arg(c.x1).arg(c.y1).arg(c.x2).arg(c.y2)
                    + Style(c);
            break;
        case GraphicsCall::Op::Line:
            out << QStringLiteral("line %1,%2,%3,%4 ").arg(c.x1).arg(c.y1).arg(c.x2).arg(c.y2)
                    + Style(c);
            break;
        case GraphicsCall::Op::FillPolygon: {
            QStringList pts;
            for (const QPoint &p : c.points)
                pts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
            out << QStringLiteral("poly ") + pts.join(QLatin1Char(' ')) + QLatin1Char(' ')
                    + Style(c);
            break;
        }
        case GraphicsCall::Op::Text:
            out << QStringLiteral("text '%1' %2,%3 %4 %5 bold%6 ")
                        .arg(c.text)
                        .arg(c.x1)
                        .arg(c.y1)
                        .arg(c.textSize)
                        .arg(c.font)
                        .arg(c.bold)
                    + Style(c);
            break;
        case GraphicsCall::Op::SetTransparency:
        case GraphicsCall::Op::SetForeColor:
        case GraphicsCall::Op::SetPenWidth:
        case GraphicsCall::Op::SetTextFont:
        case GraphicsCall::Op::SetTextSize:
        case GraphicsCall::Op::SetBold:
        case GraphicsCall::Op::SetAntiAlias:
            break;
        default:
            // Prints the op's numeric value so that a failing comparison shows which call was not
            // expected.
            out << QStringLiteral("unexpected call %1").arg(int(c.op));
        }
    }
    return out;
}

// Every picture starts with these three calls: a grey background over the whole size, then two
// 3-pixel axes. The time axis lies at y = H - 10 and runs from x = 2 to W - 2. The velocity axis
// lies at x = 10 and runs from y = 2 to H - 2. Frame does not take the scale, so the axes keep
// their pixel offsets at scale 2.
QStringList Frame(int W, int H)
{
    return {QStringLiteral("rect 0,0,%1,%2 bbbbbb t0 w1").arg(W).arg(H),
            QStringLiteral("line 2,%1,%2,%1 555555 t0 w3").arg(H - 10).arg(W - 2),
            QStringLiteral("line 10,2,10,%1 555555 t0 w3").arg(H - 2)};
}

// A profile that reads as calculated, because its output holds one interval; the arguments are the
// end time and velocity of the acceleration, travel and deceleration phases.
MotionProfile Ended(double acelT, double acelV, double travelT, double travelV, double decelT,
                    double decelV)
{
    MotionProfile p;
    p.output.append(AutomationInterval(0, 0, 0));
    p.endAcelT = acelT;
    p.endAcelV = acelV;
    p.endTravelT = travelT;
    p.endTravelV = travelV;
    p.endDecelT = decelT;
    p.endDecelV = decelV;
    return p;
}

} // namespace

// Lets MotionProfile be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(MotionProfile)

class tst_VelocityGraph : public QObject
{
    Q_OBJECT

private slots:
    void plot_data();
    void plot();
    void errorDisplay_data();
    void errorDisplay();
    void unscalableProfileDrawsNothing_data();
    void unscalableProfileDrawsNothing();
    void paintKeepsNoState();
};

void tst_VelocityGraph::plot_data()
{
    QTest::addColumn<MotionProfile>("profile");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<double>("s");
    QTest::addColumn<QStringList>("expected");

    // Traced at 140 x 70, time runs along x from 10 to 138, so 128 px span the total of 23. The
    // acceleration ends at 10 + 4 * 128 / 23 = 32.3 and the travel at 10 + 19 * 128 / 23 = 115.7.
    // Both are truncated, to 32 and 115. Velocity 24 maps to 58 px, from y 60 up to y 2.
    const MotionProfile defaults = Ended(4, 24, 19, 24, 23, 0);
    QTest::newRow("defaults, 140 x 70") << defaults << 140 << 70 << 1.0
                                        << Frame(140, 70)
            + QStringList{
                "poly 10,60 32,2 32,60 006600 t70 w1",    "line 10,60,32,2 006600 t0 w2",
                "rect 32,2,83,58 888800 t70 w1",          "line 32,2,115,2 888800 t0 w2",
                "poly 115,2 138,60 115,60 880000 t70 w1", "line 115,2,138,60 880000 t0 w2"};
    // At 280 x 140 the time axis is 268 px long, so the acceleration ends at 10 + 4 * 268 / 23 =
    // 56.6, drawn at 56.
    QTest::newRow("defaults, 280 x 140 at scale 2") << defaults << 280 << 140 << 2.0
                                                    << Frame(280, 140)
            + QStringList{
                "poly 10,130 56,2 56,130 006600 t70 w1",    "line 10,130,56,2 006600 t0 w2",
                "rect 56,2,174,128 888800 t70 w1",          "line 56,2,231,2 888800 t0 w2",
                "poly 231,2 278,130 231,130 880000 t70 w1", "line 231,2,278,130 880000 t0 w2"};
    // The scale follows the ramp's velocity; a faster cruise rises above the picture's top.
    QTest::newRow("cruise faster than the ramp") << Ended(2, 10, 20, 12, 22, 0) << 140 << 70 << 1.0
                                                 << Frame(140, 70)
            + QStringList{
                "poly 10,60 21,2 21,60 006600 t70 w1",     "line 10,60,21,2 006600 t0 w2",
                "rect 21,2,104,58 888800 t70 w1",          "line 21,2,126,-9 888800 t0 w2",
                "poly 126,-9 138,60 126,60 880000 t70 w1", "line 126,-9,138,60 880000 t0 w2"};
    // No deceleration step: the deceleration part shrinks to a point at the axis's end.
    QTest::newRow("no deceleration step") << Ended(4, 24, 21.5, 24, 21.5, 24) << 140 << 70 << 1.0
                                          << Frame(140, 70)
            + QStringList{"poly 10,60 33,2 33,60 006600 t70 w1",  "line 10,60,33,2 006600 t0 w2",
                          "rect 33,2,104,58 888800 t70 w1",       "line 33,2,138,2 888800 t0 w2",
                          "poly 138,2 138,2 138,2 880000 t70 w1", "line 138,2,138,2 880000 t0 w2"};
    // The acceleration reaches the axis's end, so the cruise rectangle has zero width and the
    // deceleration triangle collapses to the point 138,2.
    QTest::newRow("acceleration ramp alone covers the distance")
        << Ended(4, 24, 4, 24, 4, 24) << 140 << 70 << 1.0
        << Frame(140, 70)
            + QStringList{"poly 10,60 138,2 138,60 006600 t70 w1", "line 10,60,138,2 006600 t0 w2",
                          "rect 138,2,0,58 888800 t70 w1",         "line 138,2,138,2 888800 t0 w2",
                          "poly 138,2 138,2 138,2 880000 t70 w1",  "line 138,2,138,2 880000 t0 w2"};
}

void tst_VelocityGraph::plot()
{
    QFETCH(MotionProfile, profile);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(double, s);
    QFETCH(QStringList, expected);

    RecordingGraphics g(W, H);
    // DrawVelocityGraph returns true when it drew the profile; the trace then holds the frame
    // followed by the three filled shapes and their outlines.
    QVERIFY(DrawVelocityGraph(g, profile, s));
    QCOMPARE(Trace(g), expected);
}

void tst_VelocityGraph::errorDisplay_data()
{
    QTest::addColumn<qint64>("error");
    QTest::addColumn<bool>("outputEmpty");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<double>("s");
    QTest::addColumn<QStringList>("sketch");
    QTest::addColumn<QString>("text"); // message, then x,y of its baseline start

    // Error sketches share one style: dark red, half transparent, 2 px wide.
    const QString red = QStringLiteral(" 990000 t50 w2");
    // The message's x is centred on the picture and its y is 15 times the scale.
    QTest::newRow("acel") << qint64(1) << true << 140 << 70 << 1.0
                          << QStringList{"line 2,56,138,56" + red} << "'Acel must be > 0' 22,15";
    QTest::newRow("velocity") << qint64(2) << true << 140 << 70 << 1.0
                              << QStringList{"line 2,35,138,35" + red}
                              << "'Velocity must be > 0' 10,15";
    QTest::newRow("decel") << qint64(3) << true << 140 << 70 << 1.0
                           << QStringList{"line 2,4,138,4" + red} << "'Decel must be > 0' 19,15";
    QTest::newRow("too much acel")
        << qint64(4) << false << 140 << 70 << 1.0 << QStringList{"line 2,56,138,23" + red}
        << "'Too much Acel' 31,15";
    QTest::newRow("too much decel")
        << qint64(5) << false << 140 << 70 << 1.0 << QStringList{"line 2,23,138,56" + red}
        << "'Too much Decel' 28,15";
    QTest::newRow("overlap: two crossing lines")
        << qint64(6) << false << 140 << 70 << 1.0
        << QStringList{"line 2,56,138,23" + red, "line 2,23,138,56" + red}
        << "'Acel and Decel Overlap' 4,15";
    QTest::newRow("overlap at scale 2")
        << qint64(6) << false << 280 << 140 << 2.0
        << QStringList{"line 2,126,278,46" + red, "line 2,46,278,126" + red}
        << "'Acel and Decel Overlap' 8,30";
    // Centring explains the negative x: at width 140 the message starts at 4, which puts its width
    // at 132. At width 60 it starts at (60 - 132) / 2 = -36.
    QTest::newRow("message wider than the picture")
        << qint64(6) << false << 60 << 70 << 1.0
        << QStringList{"line 2,56,58,23" + red, "line 2,23,58,56" + red}
        << "'Acel and Decel Overlap' -36,15";
    // Some codes draw only the message, with no sketch line.
    QTest::newRow("too many steps")
        << qint64(7) << true << 140 << 70 << 1.0 << QStringList{} << "'Too many steps' 28,15";
    QTest::newRow("no time") << qint64(8) << false << 140 << 70 << 1.0 << QStringList{}
                             << "'Total time is 0' 25,15";
    // A zero code with an empty output and codes 9 and -1 give two different "Unknown Error"
    // messages. The negative code shows that an empty output does not turn it into the first kind.
    QTest::newRow("no error but no profile")
        << qint64(0) << true << 140 << 70 << 1.0 << QStringList{} << "'Unknown Error (1)' 19,15";
    QTest::newRow("unknown code") << qint64(9) << false << 140 << 70 << 1.0 << QStringList{}
                                  << "'Unknown Error (2)' 19,15";
    QTest::newRow("negative code")
        << qint64(-1) << true << 140 << 70 << 1.0 << QStringList{} << "'Unknown Error (2)' 19,15";
}

void tst_VelocityGraph::errorDisplay()
{
    QFETCH(qint64, error);
    QFETCH(bool, outputEmpty);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(double, s);
    QFETCH(QStringList, sketch);
    QFETCH(QString, text);

    // The end values of a good profile must not matter to the error display.
    MotionProfile p = Ended(4, 24, 19, 24, 23, 0);
    // An empty output stands for a profile whose calculation produced no intervals.
    if (outputEmpty)
        p.output.clear();
    // The cast lets the rows feed codes outside the named ones, such as 9 and -1.
    p.error = static_cast<CalculationError>(error);

    RecordingGraphics g(W, H);
    QVERIFY(DrawVelocityGraph(g, p, s));
    // After the frame and sketch, a 90-transparent red wash covers the picture, then the message
    // follows in Arial, not bold. Its size is 12 * s, which QString prints as "12" at scale 1 and
    // "24" at scale 2.
    const QStringList expected = Frame(W, H) + sketch
        + QStringList{QStringLiteral("rect 0,0,%1,%2 990000 t90 w2").arg(W).arg(H),
                      QStringLiteral("text %1 %2 Arial bold0 990000 t0 w2").arg(text).arg(12 * s)};
    QCOMPARE(Trace(g), expected);
}

void tst_VelocityGraph::unscalableProfileDrawsNothing_data()
{
    QTest::addColumn<MotionProfile>("profile");
    // A ramp velocity of zero leaves no vertical scale, and a total time of zero leaves no
    // horizontal one.
    QTest::newRow("no ramp velocity") << Ended(0, 0, 17.5, 24, 21.5, 0);
    QTest::newRow("no time") << Ended(4, 24, 19, 24, 0, 0);
}

void tst_VelocityGraph::unscalableProfileDrawsNothing()
{
    QFETCH(MotionProfile, profile);
    RecordingGraphics g(140, 70);
    // Neither profile carries an error code, so the false return comes from the scaling alone.
    QVERIFY(!DrawVelocityGraph(g, profile, 1.0));
    // Nothing past the frame was drawn; the caller drops the picture with it.
    QCOMPARE(Trace(g), Frame(140, 70));
}

void tst_VelocityGraph::paintKeepsNoState()
{
    // Two fresh recorders drawing the same profile must record identical calls, so nothing carried
    // over from the first call may change the second.
    const MotionProfile p = Ended(4, 24, 19, 24, 23, 0);
    RecordingGraphics first(140, 70);
    RecordingGraphics second(140, 70);
    QVERIFY(DrawVelocityGraph(first, p, 1.0));
    QVERIFY(DrawVelocityGraph(second, p, 1.0));
    QCOMPARE(Trace(first), Trace(second));
    // Without this check, two empty traces would also compare equal.
    QVERIFY(!Trace(first).isEmpty());
}

// The tests need no GUI application because RecordingGraphics records calls instead of painting.
QTEST_GUILESS_MAIN(tst_VelocityGraph)
#include "tst_velocitygraph.moc"
