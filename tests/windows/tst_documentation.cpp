// The documentation window: where it finds the guide, its face and size, one window at a time,
// the title that follows the page, where links go, the page shown when the guide is missing, and
// the Edit menu over the read-only page.

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"
#include "model/cCurve.h"
#include "ui/ScriptedDialogs.h"
#include "windows/winDocumentation.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

namespace {

// Registers itself as the application; the program's executable file is whatever the test says.
class TestApp : public AppCore
{
public:
    TestApp() { AppCore::Register(this); }
    ~TestApp() override { AppCore::Register(nullptr); }

    QString ExecutableFile() const override { return executable; }
    MainMenuBar *MenuBar() const override { return menus; }

    QString executable;
    MainMenuBar *menus = nullptr;
};

void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The point in the viewer's viewport where the text `words` stands.
QPoint textPoint(QTextBrowser *viewer, const QString &words)
{
    const QTextCursor found = viewer->document()->find(words);
    if (found.isNull())
        return {-1, -1};
    QTextCursor middle(viewer->document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    return viewer->cursorRect(middle).center();
}

// What the not-found page reads for `path`, with its link to the start page.
QString notFoundText(const QString &path)
{
    return QStringLiteral("Documentation not found: ") + path
        + QStringLiteral("\nGo to the start page");
}

// A square picture of one colour.
void writePicture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path, "PNG"));
}

// How many pixels of the viewer's visible page have exactly that colour.
int pixelsOf(QTextBrowser *viewer, const QColor &colour)
{
    const QImage shot = viewer->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            n += shot.pixel(x, y) == colour.rgb();
    }
    return n;
}

// The colours of the fixture's pictures and style sheets: inside the guide and outside it.
const QColor insideColour(0, 0xC0, 0);
const QColor outsideColour(0xFF, 0, 0xFF);

// The guide as the build ships it, beside the program in the build tree.
QString shippedGuide()
{
    return QStringLiteral(FLEX_BINARY_DIR "/Resources/DocsHTML");
}

// What a page of the guide holds, as the viewer reads it.
struct PageParts
{
    QString title;
    QSet<QString> links;   // the href of every link
    QSet<QString> anchors; // the names a link's fragment can point at
    QList<QTextImageFormat> pictures;
};

PageParts partsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    PageParts parts;
    parts.title = doc.metaInformation(QTextDocument::DocumentTitle);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor()) {
                if (!f.anchorHref().isEmpty())
                    parts.links.insert(f.anchorHref());
                for (const QString &name : f.anchorNames())
                    parts.anchors.insert(name);
            }
            if (f.isImageFormat())
                parts.pictures << f.toImageFormat();
        }
    }
    return parts;
}

} // namespace

class tst_Documentation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startPageFromTheExecutable_data();
    void startPageFromTheExecutable();
    void theBuildTreeHoldsTheGuide();
    void theShippedGuideHoldsTogether();
    void theGuideCountsTheExportsPoints();
    void picturesLeaveNoGapBelow();
    void newWindow();
    void viewerFillsTheWindow_data();
    void viewerFillsTheWindow();
    void viewerFillsBelowTheMenus();
    void oneWindowAtATime();
    void aNewWindowAfterClosing();
    void missingGuide_data();
    void missingGuide();
    void localLinkOpensInPlace();
    void webLinksGoToTheBrowser_data();
    void webLinksGoToTheBrowser();
    void otherLinksGoNowhere_data();
    void otherLinksGoNowhere();
    void linksStayInTheGuide_data();
    void linksStayInTheGuide();
    void linksIntoAFolderOfTheGuide();
    void linksToWhatIsNoPage_data();
    void linksToWhatIsNoPage();
    void picturesAndStyleSheetsOnlyFromTheGuide_data();
    void picturesAndStyleSheetsOnlyFromTheGuide();
    void missingPageSaysSo();
    void titleFollowsEveryPage();
    void editMenuOnThePage();
    void nothingOfADocumentShowsOverThePage();
    void quitFromThePage();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();

private:
    // Shows the window and clicks the link whose text is `words`.
    void clickLink(winDocumentation *w, const QString &words);

    std::unique_ptr<TestApp> app;
    std::unique_ptr<QTemporaryDir> dir;
    QString docs; // the fixture's DocsHTML folder
};

void tst_Documentation::initTestCase()
{
    app = std::make_unique<TestApp>();
}

void tst_Documentation::init()
{
    // A program folder with the guide beside it, as in the install tree.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    app->executable = dir->filePath(QStringLiteral("lib/flexigraph/bin/flexigraph"));
    app->menus = nullptr;
    docs = dir->filePath(QStringLiteral("lib/flexigraph/Resources/DocsHTML"));
    writeFile(
        docs + QStringLiteral("/index.html"),
        QStringLiteral("<html><head><title>Guide Start</title></head><body>"
                       "<h1>Start</h1>"
                       "<p><a href=\"second.html\">Second page</a></p>"
                       "<p><a href=\"https://flexigraph.org/help?x=1\">Secure web page</a></p>"
                       "<p><a href=\"http://example.org/plain\">Plain web page</a></p>"
                       "<p><a href=\"mailto:someone@example.org\">Mail someone</a></p>"
                       "<p><a href=\"ftp://example.org/file\">Old file server</a></p>"
                       "<p><a href=\"javascript:alert(1)\">Script link</a></p>"
                       "<p><a href=\"gone.html\">Missing page</a></p>"
                       "<p><a href=\"untitled.html\">Untitled page</a></p>"
                       "<p><a href=\"written.html\">Written page</a></p>"
                       "<p><a href=\"#end\">Jump down</a></p>"
                       "<p style=\"margin-top: 2000px\"><a name=\"end\"></a>The end.</p>"
                       "</body></html>"));
    // The second page also leads out of the guide, each way a link can: up to the program, to a
    // folder whose name only begins like the guide's, to an absolute path, and through a
    // symbolic link that lies in the guide; and down into a folder of the guide.
    const QString outside = dir->filePath(QStringLiteral("outside.html"));
    writeFile(docs + QStringLiteral("/second.html"),
              QStringLiteral("<html><head><title>Second Page</title></head><body>"
                             "<p>Second text. <a href=\"index.html\">Back to the start</a></p>"
                             "<p><a href=\"../../bin/flexigraph\">The program</a></p>"
                             "<p><a href=\"../DocsHTML-old/index.html\">Old guide</a></p>"
                             "<p><a href=\"%1\">Absolute path</a></p>"
                             "<p><a href=\"linked.html\">Linked page</a></p>"
                             "<p><a href=\"more/third.html\">Third page</a></p>"
                             "<p><a href=\"pictures/inside.png\">A picture</a> "
                             "<a href=\"more\">A folder</a> "
                             "<a href=\"./\">The guide's folder</a> "
                             "<a href=\"notes.txt\">A text file</a></p>"
                             "</body></html>")
                  .arg(QUrl::fromLocalFile(outside).toString()));
    writeFile(app->executable, QStringLiteral("PROGRAM BYTES"));
    writeFile(dir->filePath(QStringLiteral("lib/flexigraph/Resources/DocsHTML-old/index.html")),
              QStringLiteral("<html><head><title>Old</title></head><body>OLD GUIDE</body></html>"));
    writeFile(outside,
              QStringLiteral("<html><head><title>Out</title></head><body>OUTSIDE</body>"
                             "</html>"));
    QVERIFY(QFile::link(outside, docs + QStringLiteral("/linked.html")));
    writeFile(docs + QStringLiteral("/more/third.html"),
              QStringLiteral("<html><head><title>Third Page</title></head><body>"
                             "<p>Third text.</p></body></html>"));
    writeFile(docs + QStringLiteral("/untitled.html"),
              QStringLiteral("<html><body><p>No title here.</p></body></html>"));
    writeFile(docs + QStringLiteral("/notes.txt"), QStringLiteral("<p>Notes</p>"));
    // Pictures and style sheets of one colour each inside the guide, of another outside it.
    writePicture(docs + QStringLiteral("/pictures/inside.png"), insideColour);
    writePicture(dir->filePath(QStringLiteral("outside.png")), outsideColour);
    QVERIFY(QFile::link(dir->filePath(QStringLiteral("outside.png")),
                        docs + QStringLiteral("/pictures/linked.png")));
    writeFile(docs + QStringLiteral("/inside.css"),
              QStringLiteral("p.styled { background-color: %1; }").arg(insideColour.name()));
    writeFile(dir->filePath(QStringLiteral("outside.css")),
              QStringLiteral("p.styled { background-color: %1; }").arg(outsideColour.name()));
}

void tst_Documentation::cleanup()
{
    // The menus' own top-level widgets belong to the menu bar object.
    // Deleting one window may take others with it: hold them weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMenu *>(w))
            windows << w;
    }
    qDeleteAll(windows);
    delete app->menus;
    app->menus = nullptr;
}

void tst_Documentation::clickLink(winDocumentation *w, const QString &words)
{
    if (!w->isVisible()) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    QTextBrowser *viewer = w->HTMLViewer1();
    viewer->ensureCursorVisible();
    const QPoint at = textPoint(viewer, words);
    QVERIFY2(viewer->viewport()->rect().contains(at), qPrintable(words));
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, at);
}

void tst_Documentation::startPageFromTheExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("page");
    QTest::newRow("build tree") << "/home/u/flexigraph/build/src/flexigraph"
                                << "/home/u/flexigraph/build/Resources/DocsHTML/index.html";
    QTest::newRow("install tree") << "/usr/local/lib/flexigraph/bin/flexigraph"
                                  << "/usr/local/lib/flexigraph/Resources/DocsHTML/index.html";
    QTest::newRow("at the root") << "/flexigraph"
                                 << "/Resources/DocsHTML/index.html";
    QTest::newRow("no executable") << ""
                                   << "";
}

void tst_Documentation::startPageFromTheExecutable()
{
    QFETCH(QString, executable);
    QFETCH(QString, page);
    QCOMPARE(winDocumentation::StartPage(executable), page);
}

void tst_Documentation::theBuildTreeHoldsTheGuide()
{
    // The program in the build tree finds the guide that the build copied beside it.
    app->executable = QStringLiteral(FLEX_BINARY_DIR "/src/flexigraph");
    winDocumentation *w = winDocumentation::instance();
    const QString start = QStringLiteral(FLEX_BINARY_DIR "/Resources/DocsHTML/index.html");
    QCOMPARE(w->HTMLViewer1()->source(), QUrl::fromLocalFile(start));
    QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Help"));
    QVERIFY(!w->HTMLViewer1()->toPlainText().contains(QLatin1String("not found")));
    QVERIFY(w->HTMLViewer1()->toPlainText().contains(QLatin1String("curve")));
    // Every picture the guide shows is there.
    const QTextDocument *doc = w->HTMLViewer1()->document();
    int pictures = 0;
    for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            ++pictures;
            const QUrl picture = QUrl::fromLocalFile(start).resolved(f.toImageFormat().name());
            QVERIFY2(QFileInfo(picture.toLocalFile()).isFile(), qPrintable(picture.toString()));
        }
    }
    QVERIFY(pictures >= 1);
}

void tst_Documentation::theShippedGuideHoldsTogether()
{
    // Every page of the guide the build ships, read as the window reads it: each link leads to a
    // page of the guide (and to a place on it that exists) or to the web, each picture is there
    // at the size the page gives it, every page has a title for the window, and every page can
    // be reached from the start page.
    const QString folder = QFileInfo(shippedGuide()).canonicalFilePath();
    QVERIFY(!folder.isEmpty());
    QMap<QString, PageParts> pages;
    QDirIterator files(folder, {QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        pages.insert(path, partsOf(path));
    }
    const QString start = folder + QStringLiteral("/index.html");
    QVERIFY(pages.contains(start));
    const auto inside = [&](const QString &path) {
        const QString real = QFileInfo(path).canonicalFilePath();
        return !real.isEmpty() && real.startsWith(folder + QLatin1Char('/'));
    };

    QMap<QString, QStringList> leadsTo; // page -> the pages its links open
    int links = 0;
    int pictures = 0;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        const QString where = QFileInfo(page.key()).fileName();
        const QUrl base = QUrl::fromLocalFile(page.key());
        QVERIFY2(!page->title.isEmpty(), qPrintable(where + QStringLiteral(" has no title")));
        for (const QString &href : page->links) {
            ++links;
            const QUrl target = base.resolved(QUrl(href));
            const QString what = where + QStringLiteral(": ") + href;
            if (target.scheme() == QLatin1String("https")
                || target.scheme() == QLatin1String("http")) {
                QVERIFY2(!target.host().isEmpty(), qPrintable(what));
                continue; // the user's browser opens it
            }
            QVERIFY2(target.isLocalFile(), qPrintable(what + QStringLiteral(" leads nowhere")));
            const QString file = QFileInfo(target.toLocalFile()).canonicalFilePath();
            QVERIFY2(inside(target.toLocalFile()) && pages.contains(file),
                     qPrintable(what + QStringLiteral(" is no page of the guide")));
            if (target.hasFragment()) {
                QVERIFY2(pages.value(file).anchors.contains(target.fragment()),
                         qPrintable(what + QStringLiteral(": no such place on the page")));
            }
            leadsTo[page.key()] << file;
        }
        for (const QTextImageFormat &picture : page->pictures) {
            ++pictures;
            const QString path = base.resolved(QUrl(picture.name())).toLocalFile();
            const QString what = where + QStringLiteral(": ") + picture.name();
            QVERIFY2(inside(path), qPrintable(what + QStringLiteral(" is not in the guide")));
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(what + QStringLiteral(" does not load")));
            QCOMPARE(QSizeF(picture.width(), picture.height()), QSizeF(image.size()));
        }
    }
    QVERIFY(links > 0);
    QVERIFY(pictures > 0);

    QSet<QString> reached{start};
    QStringList next{start};
    while (!next.isEmpty()) {
        for (const QString &page : leadsTo.value(next.takeFirst())) {
            if (!reached.contains(page)) {
                reached.insert(page);
                next << page;
            }
        }
    }
    for (auto page = pages.cbegin(); page != pages.cend(); ++page)
        QVERIFY2(reached.contains(page.key()),
                 qPrintable(page.key() + QStringLiteral(" cannot be reached")));
}

void tst_Documentation::theGuideCountsTheExportsPoints()
{
    // The guide names how many points the exports of its pictured curve hold: the counts are the
    // ones the exports sample, at 255 steps for the ASCII file and 100 levels for the console.
    QFile page(shippedGuide() + QStringLiteral("/files.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll()).simplified();
    const QRegularExpressionMatch ascii =
        QRegularExpression(QStringLiteral("holds (\\d+) of the 256 steps")).match(text);
    const QRegularExpressionMatch console =
        QRegularExpression(QStringLiteral("sets (\\d+) of the 101 levels")).match(text);
    QVERIFY(ascii.hasMatch() && console.hasMatch());

    // "Soft Start" as the start page's picture shows it.
    cCurve pictured;
    pictured.ControlPoints = 2;
    pictured.controlPoint[0] = std::make_shared<Point>(0.35, 0.05, 0);
    pictured.controlPoint[1] = std::make_shared<Point>(0.6, 0.95, 1);
    QCOMPARE(ascii.captured(1).toLongLong(), pictured.GetRawCurveData(255, 10).size());
    QCOMPARE(console.captured(1).toLongLong(), pictured.GetRawCurveData(100, 10).size());
}

void tst_Documentation::picturesLeaveNoGapBelow()
{
    // A picture stands in a paragraph of its own. Taller lines for text must not make that
    // paragraph taller than the picture: the caption follows straight under it.
    app->executable = QStringLiteral(FLEX_BINARY_DIR "/src/flexigraph");
    winDocumentation *w = winDocumentation::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTextBrowser *viewer = w->HTMLViewer1();
    int pictures = 0;
    QDirIterator files(shippedGuide(), {QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString page = files.next();
        viewer->setSource(QUrl::fromLocalFile(page));
        const QTextDocument *doc = viewer->document();
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            bool picture = false;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                picture = picture || it.fragment().charFormat().isImageFormat();
            if (!picture)
                continue;
            ++pictures;
            QVERIFY(b.next().isValid());
            const double gap =
                layout->blockBoundingRect(b.next()).top() - layout->blockBoundingRect(b).bottom();
            const double margins =
                b.blockFormat().bottomMargin() + b.next().blockFormat().topMargin();
            QVERIFY2(gap <= margins,
                     qPrintable(QStringLiteral("%1: %2 px under a picture")
                                    .arg(QFileInfo(page).fileName())
                                    .arg(gap)));
        }
    }
    QVERIFY(pictures > 0);
}

void tst_Documentation::newWindow()
{
    winDocumentation *w = winDocumentation::instance();
    QVERIFY(!w->isVisible()); // the accessor shows nothing
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));
    QCOMPARE(w->HTMLViewer1()->source(), QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QCOMPARE(w->HTMLViewer1()->objectName(), QStringLiteral("HTMLViewer1"));
    QVERIFY(w->HTMLViewer1()->isReadOnly());
    QCOMPARE(w->minimumSize(), QSize(64, 64));
    QCOMPARE(w->maximumSize(), QSize(32000, 32000));

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->size(), QSize(600, 400));
    QCOMPARE(w->HTMLViewer1()->geometry(), QRect(0, 0, 600, 400));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!w->isModal());
    QVERIFY(!w->isFullScreen());
}

void tst_Documentation::viewerFillsTheWindow_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(900, 700) << QSize(900, 700);
    QTest::newRow("wide and low") << QSize(1100, 150) << QSize(1100, 150);
    QTest::newRow("smallest") << QSize(64, 64) << QSize(64, 64);
    QTest::newRow("below the smallest") << QSize(20, 10) << QSize(64, 64);
}

void tst_Documentation::viewerFillsTheWindow()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, size);
    winDocumentation *w = winDocumentation::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(asked);
    QTRY_COMPARE(w->size(), size);
    QTRY_COMPARE(w->HTMLViewer1()->geometry(), QRect(QPoint(0, 0), size));
}

void tst_Documentation::viewerFillsBelowTheMenus()
{
    // With the application's menus the window shows them in a bar of its own; the viewer takes
    // everything under it, at every size.
    app->menus = new MainMenuBar;
    winDocumentation *w = winDocumentation::instance();
    QVERIFY(w->menuBar());
    QCOMPARE(w->menuBar()->actions().size(), app->menus->menus().size());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (const QSize size : {QSize(600, 400), QSize(820, 640), QSize(300, 200)}) {
        w->resize(size);
        QTRY_COMPARE(w->size(), size);
        const int top = w->menuBar()->geometry().bottom() + 1;
        QVERIFY(top > 0);
        QTRY_COMPARE(w->HTMLViewer1()->geometry(),
                     QRect(0, top, size.width(), size.height() - top));
    }
}

void tst_Documentation::oneWindowAtATime()
{
    winDocumentation *w = winDocumentation::instance();
    QCOMPARE(winDocumentation::instance(), w);
    clickLink(w, QStringLiteral("Second page"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));

    // Asking again while it is open gives the same window, still on the page the user reached.
    QCOMPARE(winDocumentation::instance(), w);
    w->show();
    QCOMPARE(w->HTMLViewer1()->source(),
             QUrl::fromLocalFile(docs + QStringLiteral("/second.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));
    int open = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        open += qobject_cast<winDocumentation *>(t) != nullptr;
    QCOMPARE(open, 1);
}

void tst_Documentation::aNewWindowAfterClosing()
{
    QPointer<winDocumentation> first = winDocumentation::instance();
    clickLink(first, QStringLiteral("Second page"));
    QVERIFY(first->close());
    QVERIFY(first->isClosed());

    // Still in the middle of going away, the closed window is never handed out again.
    winDocumentation *second = winDocumentation::instance();
    QVERIFY(second != first.data());
    QCOMPARE(second->windowTitle(), QStringLiteral("Guide Start"));
    QCOMPARE(second->HTMLViewer1()->source(),
             QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QTRY_VERIFY(first.isNull()); // a closed window is gone
    QCOMPARE(winDocumentation::instance(), second);
}

void tst_Documentation::missingGuide_data()
{
    QTest::addColumn<QString>("remove");     // what the test takes away
    QTest::addColumn<QString>("executable"); // empty: the fixture's program
    QTest::newRow("no Resources folder") << "lib/flexigraph/Resources"
                                         << "";
    QTest::newRow("no DocsHTML folder") << "lib/flexigraph/Resources/DocsHTML"
                                        << "";
    QTest::newRow("no start page") << "lib/flexigraph/Resources/DocsHTML/index.html"
                                   << "";
    QTest::newRow("start page is a folder") << ""
                                            << "folder";
    QTest::newRow("program elsewhere") << ""
                                       << "/nonexistent/place/bin/flexigraph";
}

void tst_Documentation::missingGuide()
{
    QFETCH(QString, remove);
    QFETCH(QString, executable);
    if (!remove.isEmpty()) {
        const QString path = dir->filePath(remove);
        if (QFileInfo(path).isDir())
            QVERIFY(QDir(path).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
    }
    QString expectedPath = docs + QStringLiteral("/index.html");
    if (executable == QLatin1String("folder")) {
        QVERIFY(QFile::remove(expectedPath));
        QVERIFY(QDir().mkpath(expectedPath));
    } else if (!executable.isEmpty()) {
        app->executable = executable;
        expectedPath = QStringLiteral("/nonexistent/place/Resources/DocsHTML/index.html");
    }

    winDocumentation *w = winDocumentation::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QString text = w->HTMLViewer1()->toPlainText();
    QCOMPARE(text, QStringLiteral("Documentation not found: ") + expectedPath);
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Help"));
    QVERIFY(w->isVisible());
}

void tst_Documentation::localLinkOpensInPlace()
{
    winDocumentation *w = winDocumentation::instance();
    ScriptedDialogs dialogs;
    clickLink(w, QStringLiteral("Second page"));
    QCOMPARE(w->HTMLViewer1()->source(),
             QUrl::fromLocalFile(docs + QStringLiteral("/second.html")));
    QVERIFY(w->HTMLViewer1()->toPlainText().startsWith(QLatin1String("Second text.")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));

    // And back, by a link of that page.
    clickLink(w, QStringLiteral("Back to the start"));
    QCOMPARE(w->HTMLViewer1()->source(), QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));

    // A link to a place on the same page scrolls there and stays on the page.
    const int before = w->HTMLViewer1()->verticalScrollBar()->value();
    clickLink(w, QStringLiteral("Jump down"));
    QCOMPARE(w->HTMLViewer1()->source().fileName(), QStringLiteral("index.html"));
    QCOMPARE(w->HTMLViewer1()->source().fragment(), QStringLiteral("end"));
    QVERIFY(w->HTMLViewer1()->verticalScrollBar()->value() > before);
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));

    QVERIFY(dialogs.calls.isEmpty());
    int windows = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        windows += t->isWindow() && t->isVisible();
    QCOMPARE(windows, 1); // nothing opened beside it
}

void tst_Documentation::webLinksGoToTheBrowser_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    QTest::newRow("https") << "Secure web page"
                           << "https://flexigraph.org/help?x=1";
    QTest::newRow("http") << "Plain web page"
                          << "http://example.org/plain";
}

void tst_Documentation::webLinksGoToTheBrowser()
{
    QFETCH(QString, link);
    QFETCH(QString, url);
    winDocumentation *w = winDocumentation::instance();
    ScriptedDialogs dialogs;
    clickLink(w, link);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::OpenUrl), QStringList{url});
    QCOMPARE(dialogs.calls.size(), 1);
    // The window stays on its page.
    QCOMPARE(w->HTMLViewer1()->source(), QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));
}

void tst_Documentation::otherLinksGoNowhere_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("mail") << "Mail someone";
    QTest::newRow("ftp") << "Old file server";
    QTest::newRow("script") << "Script link";
}

void tst_Documentation::otherLinksGoNowhere()
{
    QFETCH(QString, link);
    winDocumentation *w = winDocumentation::instance();
    ScriptedDialogs dialogs;
    clickLink(w, link);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(w->HTMLViewer1()->source(), QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QVERIFY(w->HTMLViewer1()->toPlainText().startsWith(QLatin1String("Start")));
}

void tst_Documentation::linksStayInTheGuide_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path"); // shown as not found, from the temporary folder
    QTest::newRow("up to the program") << "The program"
                                       << "lib/flexigraph/bin/flexigraph";
    QTest::newRow("a folder named like the guide's")
        << "Old guide"
        << "lib/flexigraph/Resources/DocsHTML-old/index.html";
    QTest::newRow("absolute path") << "Absolute path"
                                   << "outside.html";
    QTest::newRow("symbolic link out") << "Linked page"
                                       << "lib/flexigraph/Resources/DocsHTML/linked.html";
}

void tst_Documentation::linksStayInTheGuide()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    winDocumentation *w = winDocumentation::instance();
    ScriptedDialogs dialogs;
    clickLink(w, QStringLiteral("Second page"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));

    // The file exists and could be read; the window shows only that no page is there.
    QVERIFY(QFileInfo(dir->filePath(path)).isFile());
    clickLink(w, link);
    QCOMPARE(w->HTMLViewer1()->toPlainText(), notFoundText(dir->filePath(path)));
    QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Help"));
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(w->isVisible());

    // Back returns to the page of the link.
    QTest::keyClick(w->HTMLViewer1(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->HTMLViewer1()->source(),
             QUrl::fromLocalFile(docs + QStringLiteral("/second.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));
}

void tst_Documentation::linksIntoAFolderOfTheGuide()
{
    winDocumentation *w = winDocumentation::instance();
    clickLink(w, QStringLiteral("Second page"));
    clickLink(w, QStringLiteral("Third page"));
    QCOMPARE(w->HTMLViewer1()->source(),
             QUrl::fromLocalFile(docs + QStringLiteral("/more/third.html")));
    QCOMPARE(w->HTMLViewer1()->toPlainText(), QStringLiteral("Third text."));
    QCOMPARE(w->windowTitle(), QStringLiteral("Third Page"));
}

void tst_Documentation::linksToWhatIsNoPage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path"); // shown as not found, from the guide's folder
    QTest::newRow("a picture of the guide") << "A picture"
                                            << "/pictures/inside.png";
    QTest::newRow("a folder of the guide") << "A folder"
                                           << "/more";
    QTest::newRow("the guide's own folder") << "The guide's folder"
                                            << "/";
    QTest::newRow("a text file of the guide") << "A text file"
                                              << "/notes.txt";
}

void tst_Documentation::linksToWhatIsNoPage()
{
    // Inside the guide's folder, but no page: the window says so instead of showing its bytes,
    // and the user gets back by the keys or by the start page's link.
    QFETCH(QString, link);
    QFETCH(QString, path);
    winDocumentation *w = winDocumentation::instance();
    QTextBrowser *viewer = w->HTMLViewer1();
    clickLink(w, QStringLiteral("Second page"));
    clickLink(w, link);
    QCOMPARE(viewer->toPlainText(), notFoundText(docs + path));
    QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Help"));

    viewer->setFocus();
    QTest::keyClick(viewer, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(viewer->source(), QUrl::fromLocalFile(docs + QStringLiteral("/second.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Second Page"));
    QVERIFY(viewer->toPlainText().startsWith(QLatin1String("Second text.")));
    // Forward again, and on to the start page by the not-found page's own link.
    QTest::keyClick(viewer, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(viewer->toPlainText(), notFoundText(docs + path));
    clickLink(w, QStringLiteral("Go to the start page"));
    QCOMPARE(viewer->source(), QUrl::fromLocalFile(docs + QStringLiteral("/index.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));
}

void tst_Documentation::picturesAndStyleSheetsOnlyFromTheGuide_data()
{
    // A page of the guide names a picture or a style sheet; {dir} stands for the test's folder.
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("shown"); // the inside colour shows
    const QString styled = QStringLiteral("<p class=\"styled\">Styled text</p>");
    QTest::newRow("a picture of the guide")
        << QString() << "<p><img src=\"pictures/inside.png\"></p>" << true;
    QTest::newRow("a picture up and out")
        << QString() << "<p><img src=\"../../../../outside.png\"></p>" << false;
    QTest::newRow("a picture by its absolute path")
        << QString() << "<p><img src=\"{dir}/outside.png\"></p>" << false;
    QTest::newRow("a picture by a file URL")
        << QString() << "<p><img src=\"file://{dir}/outside.png\"></p>" << false;
    QTest::newRow("a picture through a symbolic link in the guide")
        << QString() << "<p><img src=\"pictures/linked.png\"></p>" << false;
    QTest::newRow("a style sheet of the guide")
        << "<link rel=\"stylesheet\" type=\"text/css\" href=\"inside.css\">" << styled << true;
    QTest::newRow("a style sheet up and out")
        << "<link rel=\"stylesheet\" type=\"text/css\" href=\"../../../../outside.css\">" << styled
        << false;
    QTest::newRow("a style sheet by its absolute path")
        << "<link rel=\"stylesheet\" type=\"text/css\" href=\"{dir}/outside.css\">" << styled
        << false;
}

void tst_Documentation::picturesAndStyleSheetsOnlyFromTheGuide()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(bool, shown);
    writeFile(docs + QStringLiteral("/written.html"),
              QStringLiteral("<html><head><title>Written Page</title>%1</head><body>"
                             "<p>Written text.</p>%2</body></html>")
                  .arg(head, body)
                  .replace(QStringLiteral("{dir}"), dir->path()));
    winDocumentation *w = winDocumentation::instance();
    clickLink(w, QStringLiteral("Written page"));
    QTextBrowser *viewer = w->HTMLViewer1();
    QCOMPARE(viewer->source(), QUrl::fromLocalFile(docs + QStringLiteral("/written.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Written Page"));
    viewer->verticalScrollBar()->setValue(0);
    QCOMPARE(pixelsOf(viewer, outsideColour), 0);
    if (shown)
        QVERIFY(pixelsOf(viewer, insideColour) >= 30 * 10);
}

void tst_Documentation::missingPageSaysSo()
{
    winDocumentation *w = winDocumentation::instance();
    clickLink(w, QStringLiteral("Missing page"));
    QCOMPARE(w->HTMLViewer1()->toPlainText(), notFoundText(docs + QStringLiteral("/gone.html")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Flexigraph Help"));
    QVERIFY(w->isVisible());
}

void tst_Documentation::titleFollowsEveryPage()
{
    winDocumentation *w = winDocumentation::instance();
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));
    // A page without a title gives the window none, as the page says.
    clickLink(w, QStringLiteral("Untitled page"));
    QCOMPARE(w->HTMLViewer1()->source().fileName(), QStringLiteral("untitled.html"));
    QCOMPARE(w->windowTitle(), QString());
    // The viewer's own history walks back, and the title follows.
    w->HTMLViewer1()->backward();
    QCOMPARE(w->windowTitle(), QStringLiteral("Guide Start"));
    w->HTMLViewer1()->forward();
    QCOMPARE(w->windowTitle(), QString());
}

void tst_Documentation::editMenuOnThePage()
{
    app->menus = new MainMenuBar;
    MainMenuBar &bar = *app->menus;
    winDocumentation *w = winDocumentation::instance();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTextBrowser *viewer = w->HTMLViewer1();
    viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), viewer);

    // Nothing selected: Copy has nothing to take; the page cannot be changed.
    bar.refresh();
    QVERIFY(!bar.item(QStringLiteral("EditCopy"))->isEnabled());
    for (const char *name : {"EditCut", "EditPaste", "EditClear"})
        QVERIFY2(!bar.item(QLatin1String(name))->isEnabled(), name);
    QVERIFY(bar.item(QStringLiteral("EditSelectAll"))->isEnabled());
    QVERIFY(!bar.dispatch(QStringLiteral("EditCopy")));

    QVERIFY(bar.dispatch(QStringLiteral("EditSelectAll")));
    QVERIFY(viewer->textCursor().hasSelection());
    QTRY_VERIFY(bar.item(QStringLiteral("EditCopy"))->isEnabled());
    QApplication::clipboard()->clear();
    QVERIFY(bar.dispatch(QStringLiteral("EditCopy")));
    QVERIFY(QApplication::clipboard()->text().startsWith(QLatin1String("Start")));
    QVERIFY(!bar.item(QStringLiteral("EditPaste"))->isEnabled());
    QVERIFY(!bar.dispatch(QStringLiteral("EditPaste")));
    QCOMPARE(viewer->toPlainText().left(5), QStringLiteral("Start"));

    // The keyboard's own copy works on the page as well.
    QApplication::clipboard()->clear();
    QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(QLatin1String("Start")));
}

void tst_Documentation::nothingOfADocumentShowsOverThePage()
{
    app->menus = new MainMenuBar;
    MainMenuBar &bar = *app->menus;
    const auto item = [&bar](const char *name) { return bar.item(QLatin1String(name)); };

    // A stand-in for a document window: its hook captions Copy and Paste for a curve and checks
    // a drawing item, and its editor offers a step to undo, wherever the window's focus is.
    QWidget document;
    auto *layout = new QVBoxLayout(&document);
    layout->setMenuBar(bar.createMenuBar(&document));
    auto *canvas = new QWidget(&document);
    canvas->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(canvas);
    int undone = 0;
    const auto yes = [] { return true; };
    for (const char *name : {"EditCopy", "EditPaste", "ViewDrawBezier"})
        bar.handlersOf(&document).addMenuHandler(QLatin1String(name), yes);
    bar.handlersOf(&document).setEnableMenuItems([](MainMenuBar &m) {
        MainMenuBar::setCaption(m.item(QStringLiteral("EditCopy")), QStringLiteral("Copy Curve"));
        MainMenuBar::setCaption(m.item(QStringLiteral("EditPaste")), QStringLiteral("Paste Curve"));
        m.item(QStringLiteral("ViewDrawBezier"))->setChecked(true);
    });
    MenuHandlerTarget &editor = bar.handlersOfWholeWindow(canvas);
    editor.addMenuHandler(QStringLiteral("EditUndo"), [&undone] { return ++undone > 0; });
    editor.setEnableMenuItems([](MainMenuBar &m) {
        m.item(QStringLiteral("EditUndo"))->setEnabled(true);
        MainMenuBar::setCaption(m.item(QStringLiteral("EditUndo")),
                                QStringLiteral("Undo Move Point A"));
    });
    document.show();
    document.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&document));
    canvas->setFocus();
    bar.refresh();
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));

    // The page in front: the items read as the page has them.
    winDocumentation *w = winDocumentation::instance();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTextBrowser *viewer = w->HTMLViewer1();
    viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), viewer);
    QCoreApplication::processEvents();
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("&Copy"));
    QVERIFY(!item("EditCopy")->isEnabled());
    QCOMPARE(item("EditPaste")->text(), QStringLiteral("&Paste"));
    QVERIFY(!item("EditPaste")->isEnabled());
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("&Undo"));
    QVERIFY(!item("EditUndo")->isEnabled());
    QVERIFY(!item("ViewDrawBezier")->isChecked());
    QTest::keyClick(w->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone, 0);

    // Something selected on the page: Copy copies it, under its own caption.
    QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(viewer->textCursor().hasSelection());
    QTRY_VERIFY(item("EditCopy")->isEnabled());
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("&Copy"));

    // The document in front again: its own state comes back.
    document.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&document));
    QCoreApplication::processEvents();
    QCOMPARE(item("EditCopy")->text(), QStringLiteral("Copy Curve"));
    QCOMPARE(item("EditUndo")->text(), QStringLiteral("Undo Move Point A"));
    QVERIFY(item("ViewDrawBezier")->isChecked());
}

void tst_Documentation::quitFromThePage()
{
    app->menus = new MainMenuBar;
    QStringList log;
    // The application's handler stands in for the quit itself.
    app->menus->applicationHandlers().addMenuHandler(QStringLiteral("FileQuit"), [&log] {
        log << QStringLiteral("quit");
        return true;
    });
    winDocumentation *w = winDocumentation::instance();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->HTMLViewer1()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->HTMLViewer1());

    QTest::keyClick(w->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(log, QStringList{QStringLiteral("quit")});
}

void tst_Documentation::closesFromTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+W") << "Ctrl+W";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("File > Close Window") << "menu";
}

void tst_Documentation::closesFromTheKeyboard()
{
    QFETCH(QString, how);
    app->menus = new MainMenuBar;
    QPointer<winDocumentation> w = winDocumentation::instance();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTextBrowser *viewer = w->HTMLViewer1();
    viewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), viewer);
    app->menus->refresh();
    QAction *item = app->menus->item(QStringLiteral("FileCloseWindow"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    const bool enabled = item->isEnabled();

    if (how == QLatin1String("Ctrl+W"))
        QTest::keyClick(w->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    else
        item->trigger();
    QVERIFY(!w || w->isClosed());
    QTRY_VERIFY(w.isNull());
    // File > Close Window read enabled over the page.
    QVERIFY(enabled);
}

QTEST_MAIN(tst_Documentation)
#include "tst_documentation.moc"
