// The file dialogs the program shows (Qt's own, driven here with keys as a user would): each shows
// its prompt as a line of text at its top; a name typed without an extension gets the request's
// default one, and the question whether to replace a file is asked about the file that will
// really be written.

#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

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

// What a file dialog shows above its name field, read while it is open; then it is cancelled.
struct PromptSeen
{
    bool dialog = false; // a file dialog came up
    QStringList lines;   // the texts of its visible labels above the folder list
    QString toolTip;     // the dialog's own tooltip
    QString title;
};

class PromptReader : public QObject
{
public:
    PromptReader()
    {
        connect(&timer, &QTimer::timeout, this, [this] { step(); });
        timer.start(20);
    }
    PromptSeen seen;

private:
    void step()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        seen.dialog = true;
        seen.title = dialog->windowTitle();
        seen.toolTip = dialog->toolTip();
        // The list of files; what stands above it is what the user reads first.
        const QWidget *list = dialog->findChild<QWidget *>(QStringLiteral("listView"));
        const int listTop = list ? list->mapTo(dialog, QPoint()).y() : dialog->height();
        for (const QLabel *l : dialog->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty()
                && l->mapTo(dialog, QPoint()).y() + l->height() <= listTop)
                seen.lines << l->text();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    }

    QTimer timer;
};

// Looks at Qt's message box once it shows, with `look`, then answers it with Return.
class BoxReader
{
public:
    explicit BoxReader(std::function<void(QMessageBox *)> look) : m_look(std::move(look))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            m_look(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start(20);
    }

private:
    std::function<void(QMessageBox *)> m_look;
    QTimer m_timer;
};

} // namespace

Q_DECLARE_METATYPE(Reply)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void promptIsALineOfText_data();
    void promptIsALineOfText();
    void saveFileSuffix_data();
    void saveFileSuffix();
    void messageShowsItsDetail_data();
    void messageShowsItsDetail();
    void quoted_data();
    void quoted();
    void quotedInputFitsItsBox_data();
    void quotedInputFitsItsBox();
};

void TestDialogs::promptIsALineOfText_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("open") << false << ""
                          << "Select a curve to open.";
    QTest::newRow("save") << true << ""
                          << "Please choose a location and name for your curve file.";
    QTest::newRow("save with an extension") << true << "asc"
                                            << "Save your curve homie.";
}

void TestDialogs::promptIsALineOfText()
{
    QFETCH(bool, save);
    QFETCH(QString, suffix);
    QFETCH(QString, prompt);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Asking");
    request.prompt = prompt;
    request.directory = dir.path();
    request.defaultSuffix = suffix;
    request.filter = QStringLiteral("Files (*.curv)");

    PromptReader reader;
    const QString result =
        save ? Dialogs::saveFile(nullptr, request) : Dialogs::openFile(nullptr, request);
    QVERIFY(result.isEmpty());
    QVERIFY(reader.seen.dialog);
    QCOMPARE(reader.seen.title, QStringLiteral("Asking"));
    // The prompt stands above the files, as text to read, not only as a tooltip.
    QVERIFY2(reader.seen.lines.contains(prompt), qPrintable(reader.seen.lines.join(" | ")));
    QVERIFY(reader.seen.toolTip.isEmpty());

    // The prompt is the one line more than a request without one shows.
    request.prompt.clear();
    PromptReader none;
    save ? Dialogs::saveFile(nullptr, request) : Dialogs::openFile(nullptr, request);
    QVERIFY(none.seen.dialog);
    QStringList withPrompt = reader.seen.lines;
    QStringList expected = none.seen.lines << prompt;
    withPrompt.sort();
    expected.sort();
    QCOMPARE(withPrompt, expected);
}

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

void TestDialogs::messageShowsItsDetail_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("shown"); // the box's visible texts

    QTest::newRow("no detail") << QString() << QStringList{"File read error."};
    QTest::newRow("a file's path under the message")
        << "/home/me/show/front.curv"
        << QStringList{"File read error.", "/home/me/show/front.curv"};
    QTest::newRow("a name that looks like markup shows as written")
        << "/tmp/<b>bold</b> & <i>more</i>.curv"
        << QStringList{"File read error.", "/tmp/<b>bold</b> & <i>more</i>.curv"};
}

void TestDialogs::messageShowsItsDetail()
{
    QFETCH(QString, detail);
    QFETCH(QStringList, shown);

    QStringList seen;
    bool plain = true;
    const BoxReader reader([&](QMessageBox *box) {
        for (const QLabel *l : box->findChildren<QLabel *>()) {
            if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull())
                continue;
            seen << l->text();
            plain = plain && l->textFormat() == Qt::PlainText;
        }
    });
    Dialogs::message(nullptr, QStringLiteral("File read error."), detail);
    seen.sort();
    shown.sort();
    QCOMPARE(seen, shown);
    QVERIFY(plain);
}

void TestDialogs::quoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("short") << "Slow Start"
                           << "\"Slow Start\"";
    QTest::newRow("40 characters: whole") << "1234567890123456789012345678901234567890"
                                          << "\"1234567890123456789012345678901234567890\"";
    QTest::newRow("41 characters: the first 39 and an ellipsis")
        << "12345678901234567890123456789012345678901"
        << QStringLiteral("\"123456789012345678901234567890123456789…\"");
    QTest::newRow("5,000 digits") << QString(5000, QLatin1Char('1'))
                                  << QStringLiteral("\"111111111111111111111111111111111111111…\"");
    QTest::newRow("line breaks, a tab and an escape are spaces; blanks stay")
        << " Fade\r\nin\tout\x1b "
        << "\" Fade in out  \"";
    // Characters as the user sees them: one beyond the BMP, or a letter and its accent, is one
    // and is never cut in two.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("characters beyond the BMP")
        << QString(38, QLatin1Char('a')) + face + face + face
        << QLatin1Char('"') + QString(38, QLatin1Char('a')) + face + QStringLiteral("…\"");
    const QString accented = QString::fromUtf8("e\xCC\x81");
    QTest::newRow("letters with a combining accent")
        << accented.repeated(41)
        << QLatin1Char('"') + accented.repeated(39) + QStringLiteral("…\"");
    QTest::newRow("40 accented letters: whole")
        << accented.repeated(40) << QLatin1Char('"') + accented.repeated(40) + QLatin1Char('"');
}

void TestDialogs::quoted()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(Dialogs::quoted(text), quoted);
}

void TestDialogs::quotedInputFitsItsBox_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("5,000 digits") << QString(5000, QLatin1Char('1'));
    QTest::newRow("a label of 300 letters without a blank") << QString(300, QLatin1Char('W'));
}

void TestDialogs::quotedInputFitsItsBox()
{
    // Qt's own box, as the user sees it: a word it cannot break must still fit its line, and the
    // box its screen.
    QFETCH(QString, input);
    QStringList overflowing;
    bool seen = false;
    const BoxReader reader([&](QMessageBox *box) {
        seen = true;
        const QRect screen = box->screen()->availableGeometry();
        if (box->frameGeometry().width() > screen.width())
            overflowing << QStringLiteral("the box");
        for (const QLabel *l : box->findChildren<QLabel *>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            for (const QString &word : l->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (l->fontMetrics().horizontalAdvance(word) > l->contentsRect().width())
                    overflowing << word;
            }
        }
    });
    Dialogs::message(nullptr,
                     Dialogs::quoted(input)
                         + QStringLiteral(" is not an IP address. Type the "
                                          "console's IP address as four "
                                          "numbers from 0 to 255."));
    QVERIFY(seen);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
