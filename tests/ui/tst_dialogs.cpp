// The save dialog the program shows (Qt's own, driven here with keys as a user would): a name
// typed without an extension gets the request's default one, and the question whether to replace
// a file is asked about the file that will really be written.

#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

enum class Reply { None, Replace, Keep };

// Answers the dialogs that come up while a save dialog runs: types `name` into the file dialog
// and presses Return, answers a replace question with `reply` (Keep is followed by Escape on the
// file dialog), and records whether a question came.
class DialogDriver : public QObject
{
public:
    DialogDriver(const QString &name, Reply reply) : name(name), reply(reply)
    {
        connect(&timer, &QTimer::timeout, this, [this] { step(); });
        timer.start(20);
    }

    bool asked = false;
    QString question;

private:
    void step()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            asked = true;
            question = box->text();
            QAbstractButton *b =
                box->button(reply == Reply::Replace ? QMessageBox::Yes : QMessageBox::No);
            if (!b) {
                box->reject();
                return;
            }
            b->click();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        if (typed) {
            // Still open after the question was answered No: the user gives up.
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        typed = true;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        // Later, from the event loop: the question it may bring runs its own loop, which must
        // see this timer again.
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }

    QTimer timer;
    QString name;
    Reply reply;
    bool typed = false;
};

} // namespace

Q_DECLARE_METATYPE(Reply)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void saveFileSuffix_data();
    void saveFileSuffix();
};

void TestDialogs::saveFileSuffix_data()
{
    QTest::addColumn<QString>("suffix");   // of the request
    QTest::addColumn<QString>("existing"); // a file already in the folder
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("chosen"); // the name handed back; empty when cancelled
    QTest::addColumn<bool>("asked");

    QTest::newRow("a new name gets the extension") << "curv"
                                                   << ""
                                                   << "fade" << Reply::None << "fade.curv" << false;
    QTest::newRow("a name with the extension stays")
        << "asc"
        << ""
        << "fade.asc" << Reply::None << "fade.asc" << false;
    QTest::newRow("the file with the extension exists: asked, replaced")
        << "curv"
        << "fade.curv"
        << "fade" << Reply::Replace << "fade.curv" << true;
    QTest::newRow("the file with the extension exists: asked, kept")
        << "curv"
        << "fade.curv"
        << "fade" << Reply::Keep << "" << true;
    QTest::newRow("only a file without the extension exists: nothing to ask")
        << "json"
        << "fade"
        << "fade" << Reply::None << "fade.json" << false;
    QTest::newRow("no default extension: the name as typed")
        << ""
        << ""
        << "fade" << Reply::None << "fade" << false;
}

void TestDialogs::saveFileSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(Reply, reply);
    QFETCH(QString, chosen);
    QFETCH(bool, asked);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!existing.isEmpty()) {
        QFile f(dir.filePath(existing));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Save");
    request.directory = dir.path();
    request.defaultSuffix = suffix;
    if (!suffix.isEmpty())
        request.filter = QStringLiteral("Files (*.%1)").arg(suffix);

    DialogDriver driver(typed, reply);
    const QString result = Dialogs::saveFile(nullptr, request);

    QCOMPARE(result, chosen.isEmpty() ? QString() : dir.filePath(chosen));
    QCOMPARE(driver.asked, asked);
    if (asked)
        QVERIFY2(driver.question.contains(QStringLiteral("fade.") + suffix),
                 qPrintable(driver.question));
    // The dialog writes nothing itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             existing.isEmpty() ? QStringList() : QStringList{existing});
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
