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
// The viewer is a QTextBrowser: it runs no scripts and fetches nothing from the network. Links
// to pages inside the guide's folder open in the window; http and https links go to the user's
// browser through Dialogs::openUrl; other links do nothing. A missing guide or page, and a link to
// any local file outside the guide's folder, show a one-line page saying that the documentation
// was not found, never an empty window, a failure or the file itself. The window's title follows
// the page's title.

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

private:
    winDocumentation();

    // Loads the start page into the viewer when the window is made.
    void HTMLViewer1_Open(QTextBrowser *viewer);
    void HTMLViewer1_TitleChanged(QTextBrowser *viewer, const QString &title);
    void HTMLViewer1_AnchorClicked(QTextBrowser *viewer, const QUrl &link);

    // Shows `page` (a local file) in the viewer, or the not-found page when it is no file.
    void loadPage(QTextBrowser *viewer, const QUrl &page);
    void showNotFound(QTextBrowser *viewer, const QString &path);
    void bindEditMenu();

    QTextBrowser *m_viewer = nullptr;
    bool m_closed = false;

    static QPointer<winDocumentation> m_open;
};
