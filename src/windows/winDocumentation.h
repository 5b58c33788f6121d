#pragma once
// winDocumentation: the Help command's window, showing the program's HTML user guide.
//
// One exists at a time: instance() returns the open window or makes a new one, and never shows
// it; a window that has closed is never returned again, so the next Help command makes a fresh
// window on the start page. Showing the open window again keeps the page the user last reached.
//
// The guide lives in "Resources/DocsHTML" beside the folder that holds the program: from the
// executable file, its folder's parent, then "Resources", "DocsHTML", "index.html". The build
// tree and the install tree both keep that shape (see docs/CMakeLists.txt).
//
// The viewer is a QTextBrowser: it runs no scripts and fetches nothing from the network, and it
// reads only files inside the guide's folder: pages (HTML files) and the pictures and style
// sheets they name. Links to pages of the guide open in the window; http and https links go to
// the user's browser through Dialogs::openUrl; other links do nothing. A missing guide or page, a
// link to a file that is no page (a picture, a folder) and a link to any local file outside the
// guide's folder show a page saying that the documentation was not found, with a link to the
// start page, never an empty window, a failure or the file itself; Back (Alt+Left) returns from
// it. A picture or style sheet from outside the folder is left out. The window's title follows
// the page's title.
//
// Close Window (its menu item and its keys) and Escape close the window.

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QTextBrowser;
class QUrl;

class winDocumentation : public QMainWindow
{
    Q_OBJECT

public:
    // The open documentation window, else a new one on the start page (not shown).
    static winDocumentation *instance();
    ~winDocumentation() override;

    // The window's one control, the page viewer, filling the window.
    QTextBrowser *HTMLViewer1() const { return m_viewer; }

    // The start page found from the program's executable file; empty when the executable's
    // path is empty.
    static QString StartPage(const QString &executableFile);

    // True once the window has closed; instance() then makes a new one.
    bool isClosed() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    winDocumentation();

    // Loads the start page into the viewer when the window is made.
    void HTMLViewer1_Open(QTextBrowser *viewer);
    void HTMLViewer1_TitleChanged(QTextBrowser *viewer, const QString &title);
    void HTMLViewer1_AnchorClicked(QTextBrowser *viewer, const QUrl &link);

    // Shows `page` (a local file) in the viewer, or the not-found page when it is no page of the
    // guide; an empty `page` (no start page to look for) shows the not-found page alone.
    void loadPage(QTextBrowser *viewer, const QUrl &page);
    void bindEditMenu();
    void bindCloseWindow();

    QTextBrowser *m_viewer = nullptr;
    bool m_closed = false;

    static QPointer<winDocumentation> m_open;
};
