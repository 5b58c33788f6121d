#pragma once
// The application object as every floor below the application sees it: the global state (the
// preference store, what the console reported, the lists of open windows) and the services the
// application provides, reached through the global accessor App().
//
// The application object on the top floor (a QApplication subclass) derives from AppCore,
// implements the virtual services and registers itself with AppCore::Register during start-up;
// until something registers, App() returns nullptr. Tests register a small AppCore of their own.
// The virtual services have harmless defaults (nothing connected, nothing opened) so such a test
// object overrides only what it looks at.
//
// The window types are only declared here: the code that owns a list (the document window, the
// console link) includes its own class, and nothing on this floor looks inside them.
//
// Colours are 0xAARRGGBB where the alpha byte is transparency: 0 opaque, 255 invisible. Convert to
// a QColor with 255 - alpha only where a QColor is made.

#include "core/UserDefaults.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class ConsoleConnection;
class MainMenuBar;
class QWidget;
class winCurveEditor;
class winCurveExportEOS;

struct EditorColorLayer
{
    const char *keyPrefix; // "ColorBG": keys "ColorBG-R", "-G", "-B", "-A"
    quint32 defaultColor;  // 0xAARRGGBB, alpha = transparency
};

class AppCore
{
public:
    AppCore();
    virtual ~AppCore();

    AppCore(const AppCore &) = delete;
    AppCore &operator=(const AppCore &) = delete;

    // Makes `app` the object that App() returns (nullptr unregisters).
    static void Register(AppCore *app);

    // The user's preference store; empty until the open event sets it.
    std::shared_ptr<UserDefaults> prefs;

    // What the console last reported: only the console link writes these.
    QString eosShowName;
    qint64 eosUser = 0;

    // The open document windows in the order they joined: a window appends itself when it opens,
    // RemoveClosingWindows() takes out those that have marked themselves closing.
    QList<QPointer<winCurveEditor>> windows;
    // The open export sheets, kept the same way.
    QList<QPointer<winCurveExportEOS>> exportWindows;
    // The connect sheet opened last, or null. Whoever brings the link up closes it.
    QPointer<QWidget> connectWindow;
    // The one console connection, made by the open event and owned by the application object;
    // null before that. Only the console link and the application look inside it.
    ConsoleConnection *console = nullptr;

    // --- Services the application object implements -------------------------------------------

    // The application's one menu bar, or null (tests that need no menus).
    virtual MainMenuBar *MenuBar() const { return nullptr; }
    // Drops the document windows and export sheets whose closing flag is set from the two lists.
    virtual void RemoveClosingWindows() { }

    // The console link as a document window sees it.
    virtual bool ConsoleIsConnected() const { return false; }
    virtual QString ConsoleRemoteAddress() const { return {}; }
    virtual void ConsoleDisconnect() { }
    // Shows a new connect sheet: over `parent` when given, else as a window of its own. An earlier
    // connect sheet closes.
    virtual void ShowConnectSheet(QWidget *parent) { Q_UNUSED(parent); }
    // Opens the export sheet over `window`, filled from the window's curve and the console state;
    // what the sheet exported comes back into the window's curve.
    virtual void OpenExportSheet(winCurveEditor *window) { Q_UNUSED(window); }

    // Opens one curve of the collection file `filePath` in a document window, as the open-multiple
    // window does for each ticked row: as an unsaved copy, or into the window that already shows
    // this curve of this file unless that window has unsaved changes, else into a new window.
    // False when nothing opened.
    virtual bool OpenCollectionCurve(const QString &curveJsonText, const QString &filePath,
                                     bool asCopy)
    {
        Q_UNUSED(curveJsonText);
        Q_UNUSED(filePath);
        Q_UNUSED(asCopy);
        return false;
    }
    // The program's executable file (symbolic links resolved); the documentation lies beside it.
    virtual QString ExecutableFile() const;
    // One Open press of the open-multiple window: the ticked rows' curves in row order, each as
    // OpenCollectionCurve opens it, except that a window opened for an earlier row of the same
    // press is never reused for a later one. `positions` gives, for each curve, its place in the
    // file's collection array, so that the window saves into that entry; a curve without one
    // (the list is shorter, or the place is -1) is looked for by its text when the window saves.
    // `readDigest`, when given, is CurveFile::Digest of the bytes the curves were read from: the
    // user may take a while to pick them, and a file that holds something else by then is looked
    // at as after a change on disk, so that a window whose curve it no longer holds shows so.
    // Returns how many opened.
    virtual int OpenCollectionCurves(const QStringList &curveJsonTexts, const QString &filePath,
                                     bool asCopy, const QList<qsizetype> &positions = {},
                                     const QByteArray &readDigest = {})
    {
        Q_UNUSED(positions);
        Q_UNUSED(readDigest);
        int opened = 0;
        for (const QString &text : curveJsonTexts)
            opened += OpenCollectionCurve(text, filePath, asCopy) ? 1 : 0;
        return opened;
    }

    // Stores `store` in prefs, then writes the missing unit and colour defaults, looking for
    // absent keys in one snapshot taken before any write: "UnitsDistance" "in", "UnitsTime" "s",
    // and each colour layer whose four keys are not all present gets its whole default. Then the
    // store is synchronised.
    void SetUpPreferences(std::shared_ptr<UserDefaults> store);

    // The seven layers in the order the defaults are written: background, coarse grid, fine grid,
    // Bezier, Eos curve, 8-bit curve, guide curve.
    static const std::array<EditorColorLayer, 7> &EditorColorLayers();

    // Reads the four keys of a layer anew on each call; values outside 0..255 are clamped.
    quint32 EditorColor(const QString &keyPrefix) const;
    // Writes red, green, blue, alpha in that order; does not synchronise.
    void SetEditorColor(const QString &keyPrefix, quint32 color);

    quint32 EditorColorBG() const;
    void setEditorColorBG(quint32 c);
    quint32 EditorColorBezier() const;
    void setEditorColorBezier(quint32 c);
    quint32 EditorColor8BitCurve() const;
    void setEditorColor8BitCurve(quint32 c);
    quint32 EditorColorEOSCurve() const;
    void setEditorColorEOSCurve(quint32 c);
    quint32 EditorColorSDGrid() const;
    void setEditorColorSDGrid(quint32 c);
    quint32 EditorColorHDGrid() const;
    void setEditorColorHDGrid(quint32 c);
    quint32 EditorColorGuideCurve() const;
    void setEditorColorGuideCurve(quint32 c);
};

// The registered application object, or nullptr before start-up registers it.
AppCore *App();
