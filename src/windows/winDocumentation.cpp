#include "windows/winDocumentation.h"

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName(QStringLiteral("HTMLViewer1"));
    m_viewer->setFrameShape(QFrame::NoFrame);
    // Every link comes to HTMLViewer1_AnchorClicked, which decides where it opens.
    m_viewer->setOpenLinks(false);
    m_viewer->setOpenExternalLinks(false);
    // The central widget follows every size the window takes.
    setCentralWidget(m_viewer);

    bindEditMenu();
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
    // A link that leads out of the guide's folder (up and out, to an absolute path, or through a
    // symbolic link) would show whatever file it names as a page, the program itself included.
    if (!insideGuide(target.toLocalFile())) {
        showNotFound(viewer, target.toLocalFile());
        return;
    }
    loadPage(viewer, target);
}

void winDocumentation::loadPage(QTextBrowser *viewer, const QUrl &page)
{
    const QString path = page.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showNotFound(viewer, path);
        return;
    }
    // Same page with another anchor only scrolls; the title follows through sourceChanged.
    viewer->setSource(page);
}

void winDocumentation::showNotFound(QTextBrowser *viewer, const QString &path)
{
    const QString where = path.isEmpty() ? QString() : QStringLiteral(": ") + path;
    viewer->setHtml(QStringLiteral("<html><head><title>Flexigraph Help</title></head>"
                                   "<body><p>Documentation not found%1</p></body></html>")
                        .arg(where.toHtmlEscaped()));
    HTMLViewer1_TitleChanged(viewer, viewer->documentTitle());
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
