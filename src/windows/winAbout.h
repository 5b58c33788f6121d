#pragma once
// winAbout: the about window, which is also the start-up splash.
//
// A 600 x 300 box without a frame, filled with the about picture, with the program's version on
// it and two link areas over the picture's link texts: the author's page and the maker's page,
// opened in the user's browser through Dialogs::openUrl. The pointer turns into a pointing hand
// over a link area. A press on a link area opens its page and leaves the window open; a press
// anywhere else closes the window.
//
// One exists at a time: instance() returns the open window or makes a new one, and never shows
// it; a window that has closed is never returned again. The window closes itself when it is
// clicked, when it stops being the active window, and when its close timer fires. The timer is
// off in a new window: start-up makes the window modal, shows it, sets the timer's mode to 1 (one
// countdown of 3000 ms) and waits in exec() until the window closes; the About command only shows
// the window, so it stays until the user clicks it or turns to another window. A countdown that
// outlives its window does nothing.

#include "ui/EmbeddedControl.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>

class QLabel;

// A timer switched by a mode, as the window's close timer is: 0 off, 1 one firing, 2 firing
// every period. Setting the mode starts or stops it.
class ModeTimer : public QTimer
{
    Q_OBJECT

public:
    explicit ModeTimer(QObject *parent = nullptr);

    int Mode() const { return m_mode; }
    void setMode(int mode);

private:
    int m_mode = 0;
};

// The close timer as it sits in the about window: a ModeTimer that knows the window.
using EmbeddedTimer = EmbeddedControl<ModeTimer>;

class winAbout : public QDialog
{
    Q_OBJECT

public:
    // The open about window, else a new one (not shown).
    static winAbout *instance();
    ~winAbout() override;

    // The pages the two link areas open.
    static constexpr const char *AuthorURL = "https://flexigraph.org/author/";
    static constexpr const char *MakerURL = "https://flexigraph.org/";

    // The window's controls: the picture covering the window, the version label and the two
    // link areas on it, and the close timer (3000 ms, mode 0 in a new window; an EmbeddedTimer
    // that knows this window).
    QLabel *bg() const { return m_bg; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QWidget *hyperlinkCorlenVusk() const { return m_hyperlinkCorlenVusk; }
    QWidget *hyperlinkPelko() const { return m_hyperlinkPelko; }
    ModeTimer *windowCloseTimer() const { return m_windowCloseTimer; }

    void windowCloseTimer_Action();

    // True once the window has closed; instance() then makes a new one.
    bool isClosed() const { return m_closed; }

    // "Version <major>.<minor>.<bug>" of the running program, from the build's project version.
    static QString VersionText();
    // The same text for any three numbers: decimal digits, no grouping, major first.
    static QString VersionText(qint64 major, qint64 minor, qint64 bug);

public slots:
    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    winAbout();

    void hyperlinkCorlenVusk_MouseDown();
    void hyperlinkPelko_MouseDown();

    QLabel *m_bg = nullptr;
    QLabel *m_lblVersion = nullptr;
    QWidget *m_hyperlinkCorlenVusk = nullptr;
    QWidget *m_hyperlinkPelko = nullptr;
    EmbeddedTimer *m_windowCloseTimer = nullptr;
    bool m_closed = false;
    // Only a window that has been active can lose activation; without this a window that the
    // system never activated would close the moment it shows.
    bool m_wasActive = false;

    static QPointer<winAbout> m_open;
};

// The about picture, loaded from the program's resources on first use and kept for every later
// window; a null image when it cannot be read, and then the next call tries again. Its device
// pixel ratio makes it 600 x 300 logical pixels whatever its pixel size.
QImage AboutBox();
