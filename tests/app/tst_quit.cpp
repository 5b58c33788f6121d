// Quitting the whole program with real windows and the real save prompt: every window is closed
// through its own question, one at a time, a question already open is answered first, Cancel
// anywhere ends the quit, and an export sheet goes with its window. Nothing else ends the program
// with the windows' work: a save stopped by a file-size limit says so and the program goes on. The prompts are Qt's own boxes,
// answered from the keyboard as a user answers them (Return, the "Don't Save" key, Escape).

#include "AppFixture.h"

#include "app/FlexApp.h"
#include "console/winCurveExportEOS.h"
#include "document/winCurveEditor.h"
#include "editor/ctlCurveEditor.h"
#include "menus/MainMenuBar.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace {

const char curveText[] =
    R"({"object":"FlexigraphCurve","version":1.0,"id":%1,"label":"Curve %1","data":{"mode":"bezier","controlPoints":[{"x":0.3,"y":0.6}]}})";

const QString promptText =
    QStringLiteral("Do you want to save changes to this document before closing?");

// The save prompt that is showing, if any.
QMessageBox *openPrompt()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible() && box->text() == promptText)
            return box;
    }
    return nullptr;
}

QString plainCaption(const QAbstractButton *b)
{
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    return t;
}

} // namespace

class tst_Quit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void cleanup();
    void quitting_data();
    void quitting();
    void fileSizeLimitEndsNothing();

private:
    QTemporaryDir dir;
};

void tst_Quit::cleanup()
{
    deleteAllWindows();
    flexApp()->setQuitOnLastWindowClosed(false);
}

void tst_Quit::quitting_data()
{
    // Three windows w0, w1, w2, each showing a file of its own. `answers`, in the order the
    // prompts come: "save" (Return), "dont" (Alt+D), "D" (the letter alone), "cancel" (Escape).
    QTest::addColumn<QList<int>>("changed"); // windows the user edits first
    QTest::addColumn<int>("promptOpenIn");   // the user is closing this window: its prompt is
                                             // open when Quit is chosen (-1: none)
    QTest::addColumn<int>("quitFrom");       // the window in which Quit is chosen
    QTest::addColumn<int>("sheetOn");        // window with an open export sheet (-1: none)
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("asked"); // the windows whose prompt showed, in order
    QTest::addColumn<bool>("quits");
    QTest::addColumn<QList<int>>("written"); // windows whose file was saved
    QTest::addColumn<QStringList>("left");   // windows still open afterwards

    using L = QList<int>;
    using S = QStringList;
    QTest::newRow("unchanged windows close without a question")
        << L{} << -1 << 1 << -1 << S{} << S{} << true << L{} << S{};
    QTest::newRow("each changed window asks, the front one first")
        << L{0, 1, 2} << -1 << 1 << -1 << S{"dont", "D", "dont"} << S{"w1", "w0", "w2"} << true
        << L{} << S{};
    QTest::newRow("Save writes each file")
        << L{0, 2} << -1 << 2 << -1 << S{"save", "save"} << S{"w2", "w0"} << true << L{0, 2} << S{};
    QTest::newRow("Cancel ends the quit, the rest stay open")
        << L{0, 1, 2} << -1 << 0 << -1 << S{"dont", "cancel"} << S{"w0", "w1"} << false << L{}
        << S{"w1", "w2"};
    QTest::newRow("open prompt answered Save first, then the others")
        << L{0, 1} << 0 << 1 << -1 << S{"save", "dont"} << S{"w0", "w1"} << true << L{0} << S{};
    QTest::newRow("open prompt answered Don't Save first, then the others")
        << L{0, 2} << 0 << 2 << -1 << S{"D", "save"} << S{"w0", "w2"} << true << L{2} << S{};
    QTest::newRow("open prompt answered Cancel: no quit, nothing closed")
        << L{0, 1} << 0 << 1 << -1 << S{"cancel"} << S{"w0"} << false << L{} << S{"w0", "w1", "w2"};
    QTest::newRow("export sheet closes with its window")
        << L{} << -1 << 1 << 0 << S{} << S{} << true << L{} << S{};
    QTest::newRow("export sheet gone before the next window asks")
        << L{1} << -1 << 2 << 0 << S{"dont"} << S{"w1"} << true << L{} << S{};
    QTest::newRow("export sheet of a changed window, Don't Save")
        << L{0} << -1 << 1 << 0 << S{"dont"} << S{"w0"} << true << L{} << S{};
    QTest::newRow("export sheet stays with a window kept open")
        << L{0} << -1 << 1 << 0 << S{"cancel"} << S{"w0"} << false << L{} << S{"w0", "w2"};
}

void tst_Quit::quitting()
{
    QFETCH(QList<int>, changed);
    QFETCH(int, promptOpenIn);
    QFETCH(int, quitFrom);
    QFETCH(int, sheetOn);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, quits);
    QFETCH(QList<int>, written);
    QFETCH(QStringList, left);

    FlexApp *app = flexApp();
    constexpr int count = 3;
    QStringList files;
    QList<QByteArray> before;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("w%1.curv").arg(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        before << QString::fromLatin1(curveText).arg(i + 1).toUtf8();
        f.write(before.last());
        files << path;
    }

    enum class Stage { StartingUp, Busy, PromptOpening, Answering, Done };
    Stage stage = Stage::StartingUp;
    QList<QPointer<winCurveEditor>> w;
    QPointer<winCurveExportEOS> sheet;
    int exported = 0;
    QStringList askedNow;
    QStringList captions;
    QPointer<QMessageBox> answered;
    bool quitWaited = false;
    QStringList leftNow{"?"};
    QElapsedTimer quiet;
    bool setUp = false;
    bool shown = true;      // every window the user turned to came to the front
    bool changedNow = true; // every edit marked its window changed
    bool sheetWithItsWindow = true;

    const auto byName = [&](int i) { return QStringLiteral("w%1").arg(i); };
    const auto chooseQuit = [&] {
        winCurveEditor *from = w.value(quitFrom);
        from->activateWindow();
        shown = QTest::qWaitForWindowActive(from) && shown;
        QTest::keyClick(from->editor(), Qt::Key_Q, Qt::ControlModifier);
    };

    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        switch (stage) {
        case Stage::StartingUp: {
            if (app->startingUp())
                return;
            for (const QPointer<winCurveEditor> &x : std::as_const(app->windows))
                w << x;
            stage = Stage::Busy;
            QTimer::singleShot(0, this, [&] {
                for (int i : changed) {
                    winCurveEditor *x = w.value(i);
                    x->activateWindow();
                    shown = QTest::qWaitForWindowActive(x) && shown;
                    QTest::mouseClick(x->tfCurveNumber(), Qt::LeftButton);
                    QTest::keyClick(x->tfCurveNumber(), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(x->tfCurveNumber(), QString::number(40 + i));
                    QTest::keyClick(x->tfCurveNumber(), Qt::Key_Tab);
                    changedNow = changedNow && x->ContentsChanged();
                }
                if (sheetOn >= 0) {
                    app->OpenExportSheet(w.value(sheetOn));
                    for (const QPointer<winCurveExportEOS> &s : std::as_const(app->exportWindows))
                        sheet = s;
                    if (sheet) {
                        connect(sheet, &winCurveExportEOS::Exported, this, [&] { ++exported; });
                        shown = QTest::qWaitForWindowExposed(sheet) && shown;
                    }
                }
                setUp = true;
                if (promptOpenIn >= 0) {
                    stage = Stage::PromptOpening;
                    w.value(promptOpenIn)->close(); // the user closes it; its prompt waits here
                } else {
                    stage = Stage::Answering;
                    chooseQuit();
                }
            });
            return;
        }
        case Stage::Busy:
            return;
        case Stage::PromptOpening: {
            QMessageBox *box = openPrompt();
            if (!box)
                return;
            stage = Stage::Busy;
            QTimer::singleShot(0, this, [&] {
                chooseQuit();
                // Quit chosen while the prompt waits: nothing has closed, the prompt is still up.
                bool allOpen = true;
                for (const QPointer<winCurveEditor> &x : std::as_const(w))
                    allOpen = allOpen && x && x->isVisible();
                quitWaited = openPrompt() && allOpen && app->quitting();
                stage = Stage::Answering;
            });
            return;
        }
        case Stage::Answering: {
            QMessageBox *box = openPrompt();
            if (!box || box == answered) {
                // Long enough without a question (a key's button clicks after its 100 ms
                // flash): whatever the answers did has happened.
                if (!quiet.isValid())
                    quiet.start();
                if (quiet.elapsed() < 1500)
                    return;
                stage = Stage::Done;
                leftNow.clear();
                for (int i = 0; i < count; ++i) {
                    if (w.value(i) && w.value(i)->isVisible())
                        leftNow << byName(i);
                }
                QCoreApplication::exit(7);
                return;
            }
            quiet.invalidate();
            answered = box;
            if (sheetOn >= 0) {
                // Whenever a window asks, the sheet is up exactly while its own window is.
                const QPointer<winCurveEditor> owner = w.value(sheetOn);
                const bool ownerOpen = owner && owner->isVisible() && !owner->Closing;
                sheetWithItsWindow =
                    sheetWithItsWindow && (sheet && sheet->isVisible()) == ownerOpen;
            }
            askedNow << byName(w.indexOf(qobject_cast<winCurveEditor *>(box->parentWidget())));
            if (captions.isEmpty()) {
                for (QAbstractButton *b : box->buttons())
                    captions << plainCaption(b);
            }
            const QString answer = answers.value(askedNow.size() - 1, QStringLiteral("cancel"));
            QTimer::singleShot(0, this, [box = QPointer<QMessageBox>(box), answer] {
                if (!box)
                    return;
                if (answer == QLatin1String("save"))
                    QTest::keyClick(box, Qt::Key_Return);
                else if (answer == QLatin1String("dont"))
                    QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
                else if (answer == QLatin1String("D"))
                    QTest::keyClick(box, Qt::Key_D);
                else
                    QTest::keyClick(box, Qt::Key_Escape);
            });
            return;
        }
        case Stage::Done:
            return;
        }
    });
    tick.start(15);
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, app, [] { QCoreApplication::exit(3); });
    safety.start(30000);

    const int result = app->Run(files);
    tick.stop();
    safety.stop();

    QVERIFY(setUp);
    QVERIFY(shown);
    QVERIFY(changedNow);
    QCOMPARE(result, quits ? 0 : 7);
    QCOMPARE(askedNow, asked);
    if (promptOpenIn >= 0)
        QVERIFY(quitWaited);
    if (!asked.isEmpty()) {
        // The prompt's buttons read as written; "Don't Save" answers its key.
        QCOMPARE(captions.size(), 3);
        QVERIFY(captions.contains(QStringLiteral("Don't Save")));
        QVERIFY(captions.contains(QStringLiteral("Save")));
    }
    if (!quits)
        QCOMPARE(leftNow, left);
    QVERIFY(!app->quitting());

    for (int i = 0; i < count; ++i) {
        QFile f(files.at(i));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (written.contains(i)) {
            QVERIFY2(now != before.at(i), qPrintable(byName(i)));
            QVERIFY2(now.contains(QByteArray("\"id\":") + QByteArray::number(40 + i)),
                     now.constData());
        } else {
            QCOMPARE(now, before.at(i));
        }
    }

    QVERIFY(sheetWithItsWindow);
    if (sheetOn >= 0) {
        const bool keptWindow = left.contains(byName(sheetOn));
        if (keptWindow)
            QVERIFY(sheet && sheet->isVisible() && !sheet->closing);
        else
            QVERIFY(!sheet || (sheet->closing && !sheet->isVisible()));
        QCOMPARE(exported, 0);
    }
}

void tst_Quit::fileSizeLimitEndsNothing()
{
    const QString path = dir.filePath(QStringLiteral("limited.curv"));
    const QByteArray before = QString::fromLatin1(curveText).arg(1).toUtf8();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
    }
    ScriptedDialogs dialogs;
    QVERIFY(flexApp()->OpenFile(path));
    QPointer<winCurveEditor> w = flexApp()->windows.value(0);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(w->tfCurveName(), Qt::LeftButton);
    QTest::keyClicks(w->tfCurveName(), QStringLiteral(" edited"));
    QTest::keyClick(w->tfCurveName(), Qt::Key_Tab);
    QVERIFY(w->ContentsChanged());

    // The limit as a shell's `ulimit -f` sets it, with nothing in this test ignoring the signal
    // that comes with it: the program's own start-up must.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limit = old;
    limit.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    w->editor()->setFocus();
    flexApp()->MenuBar()->refresh();
    QTest::keyClick(w->editor(), Qt::Key_S, Qt::ControlModifier);
    setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("The curve could not be saved to \"%1\".\n%2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG)))});
    QVERIFY(w && w->ContentsChanged());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

FLEX_APP_TEST_MAIN(tst_Quit)
#include "tst_quit.moc"
