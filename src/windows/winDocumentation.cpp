#include "windows/winDocumentation.h"

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The start page of the running program's guide.
QString programStartPage()
{
    const QString executable =
        App() ? App()->ExecutableFile() : QCoreApplication::applicationFilePath();
    return winDocumentation::StartPage(executable);
}

// True when `path` is an existing file inside the folder that holds the guide's start page, or in
// a folder below it, with every symbolic link followed.
bool insideGuide(const QString &path)
{
    const QString start = programStartPage();
    if (start.isEmpty())
        return false;
    const QString folder = QFileInfo(QFileInfo(start).absolutePath()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

// True when `path` is a page of the guide: an HTML file inside its folder. A picture or any other
// file there is no page: shown as one, its bytes would read as text.
bool isGuidePage(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    return info.isFile() && (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        && insideGuide(path);
}

// The page shown where the guide has no page: one line naming what was asked for, then a link to
// the start page while there is one to go to.
QString notFoundPage(const QString &path)
{
    const QString where = path.isEmpty() ? QString() : QStringLiteral(": ") + path;
    QString html = QStringLiteral("<html><head><title>Flexigraph Help</title></head><body>"
                                  "<p>Documentation not found%1</p>")
                       .arg(where.toHtmlEscaped());
    const QString start = programStartPage();
    if (!start.isEmpty() && isGuidePage(start)) {
        html += QStringLiteral("<p><a href=\"%1\">Go to the start page</a></p>")
                    .arg(QUrl::fromLocalFile(start).toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    return html + QStringLiteral("</body></html>");
}

// The viewer reads only the guide: pages, pictures and style sheets come from files inside the
// guide's folder, as links do. Whatever else a page names is refused here, where every read of the
// viewer and of its document passes, so no path around the link check reaches another file.
class GuideViewer : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        // A relative name (a picture of the page, "/etc/x.png" as well) is the page's.
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (type == QTextDocument::HtmlResource) {
            if (!isGuidePage(path))
                return notFoundPage(path.isEmpty() ? url.toString() : path);
        } else if (path.isEmpty() || !insideGuide(path)) {
            // An answer that is not empty: given nothing, the document and its picture handler
            // each read the file themselves. A refused picture is an invisible dot.
            if (type == QTextDocument::ImageResource) {
                QImage none(1, 1, QImage::Format_ARGB32);
                none.fill(Qt::transparent);
                return none;
            }
            return QString();
        }
        return QTextBrowser::loadResource(type, url);
    }
};

} // namespace

QPointer<winDocumentation> winDocumentation::m_open;

winDocumentation *winDocumentation::instance()
{
    if (m_open && !m_open->m_closed)
        return m_open;
    m_open = new winDocumentation;
    return m_open;
}

winDocumentation::winDocumentation() : QMainWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winDocumentation"));
    setWindowTitle(QStringLiteral("Flexigraph Help"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);

    // Linux has no menu bar shared by all windows: the window shows the application's menus in
    // a bar of its own, so Help, New Curve and the rest stay at hand while reading.
    if (AppCore *app = App()) {
        if (MainMenuBar *bar = app->MenuBar())
            setMenuBar(bar->createMenuBar(this));
    }

    m_viewer = new GuideViewer(this);
    m_viewer->setObjectName(QStringLiteral("HTMLViewer1"));
    m_viewer->setFrameShape(QFrame::NoFrame);
    // Every link comes to HTMLViewer1_AnchorClicked, which decides where it opens.
    m_viewer->setOpenLinks(false);
    m_viewer->setOpenExternalLinks(false);
    // The central widget follows every size the window takes.
    setCentralWidget(m_viewer);

    bindEditMenu();
    bindCloseWindow();
    connect(m_viewer, &QTextBrowser::sourceChanged, this,
            [this] { HTMLViewer1_TitleChanged(m_viewer, m_viewer->documentTitle()); });
    connect(m_viewer, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &link) { HTMLViewer1_AnchorClicked(m_viewer, link); });

    HTMLViewer1_Open(m_viewer);
}

winDocumentation::~winDocumentation() = default;

QString winDocumentation::StartPage(const QString &executableFile)
{
    if (executableFile.isEmpty())
        return {};
    // The folder holding the program, then its parent (the root is its own parent).
    const QString folder = QFileInfo(executableFile).absolutePath();
    const QString parent = QFileInfo(folder).path();
    return QDir::cleanPath(parent + QStringLiteral("/Resources/DocsHTML/index.html"));
}

void winDocumentation::keyPressEvent(QKeyEvent *event)
{
    // The page takes no keys of its own for Escape, so it comes here from wherever the focus is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void winDocumentation::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

void winDocumentation::HTMLViewer1_Open(QTextBrowser *viewer)
{
    const QString page = programStartPage();
    loadPage(viewer, page.isEmpty() ? QUrl() : QUrl::fromLocalFile(page));
}

void winDocumentation::HTMLViewer1_TitleChanged(QTextBrowser *viewer, const QString &title)
{
    Q_UNUSED(viewer);
    setWindowTitle(title);
}

void winDocumentation::HTMLViewer1_AnchorClicked(QTextBrowser *viewer, const QUrl &link)
{
    const QUrl target = viewer->source().resolved(link);
    const QString scheme = target.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        Dialogs::openUrl(target);
        return;
    }
    // Pages of the guide itself. Anything else (mail, other schemes) has nowhere to go here.
    if (!target.isLocalFile())
        return;
    loadPage(viewer, target);
}

void winDocumentation::loadPage(QTextBrowser *viewer, const QUrl &page)
{
    if (page.isEmpty()) {
        viewer->setHtml(notFoundPage(QString()));
        HTMLViewer1_TitleChanged(viewer, viewer->documentTitle());
        return;
    }
    // What is no page of the guide (a missing file, a picture, a folder, a file outside the
    // guide's folder however the link gets there) comes back from the viewer as the not-found
    // page. It still takes its place in the history, so Back returns to the page before.
    // The same page with another anchor only scrolls; the title follows through sourceChanged.
    viewer->setSource(page, QTextDocument::HtmlResource);
}

void winDocumentation::bindCloseWindow()
{
    MainMenuBar *bar = App() ? App()->MenuBar() : nullptr;
    if (!bar)
        return;
    // Close Window, from the File menu or by its keys, closes the help window as any other.
    bar->handlersOf(this).addMenuHandler(QStringLiteral("FileCloseWindow"), [this] {
        close();
        return true;
    });
}

void winDocumentation::bindEditMenu()
{
    MainMenuBar *bar = App() ? App()->MenuBar() : nullptr;
    if (!bar)
        return;
    // The page is read-only: Copy and Select All act on it; Cut, Paste and Delete have no
    // handler here and so show disabled while the page has the keyboard.
    QTextBrowser *viewer = m_viewer;
    MenuHandlerTarget &target = bar->handlersOf(viewer);
    target.addMenuHandler(QStringLiteral("EditCopy"), [viewer] {
        if (!viewer->textCursor().hasSelection())
            return false;
        viewer->copy();
        return true;
    });
    target.addMenuHandler(QStringLiteral("EditSelectAll"), [viewer] {
        viewer->selectAll();
        return true;
    });
    target.setEnableMenuItems([viewer](MainMenuBar &b) {
        if (QAction *copy = b.item(QStringLiteral("EditCopy")))
            copy->setEnabled(viewer->textCursor().hasSelection());
    });
    connect(viewer, &QTextBrowser::copyAvailable, bar, &MainMenuBar::refresh);
}
