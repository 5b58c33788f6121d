#pragma once
// winCurveEditor: the document window, one curve per window.
//
// Who makes one: the application (new document, New Curve, opening a curve file), Duplicate Curve,
// and the open-multiple window through the application. Every creator constructs the window, then
// loads a curve into it if it has one (editor->curve->setAsJSON, LastSaveData, title or File,
// FileFormat and, for a curve of a collection, GroupEntry; for a file it read whole, FileDigest;
// then UpdateUIFromCurve), then calls show().
// The window's open steps run at the end of its construction: it joins App()->windows there and
// leaves the list when it closes.
//
// Who writes the curve: the editor control (mouse drags, undo and redo), the window's own handlers
// (typed points, kind, number, label, automation values) and the loaders above, through
// editor->curve, which is never replaced.
//
// The content area (content()) is 700 x 540 points when the window opens and never smaller; the
// menu bar stands above it. Every control is placed from the window's content coordinates and
// keeps its locked edges when the window grows. windowGeometry() gives a control's place in those
// coordinates, whatever its parent.
//
// Echo guards: while the window itself writes into its sidebar, SkipInvalidate makes the panels'
// handlers only refresh the modified indicator and the view-option handlers skip their repaint; a
// control-point panel's own DoNotDelegate keeps it from reporting at all.

#include "model/Point.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class ContentPane;
class EdgeLocks;
class FrameRect;
class LogoCanvas;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ccAutomationTrack;
class ccControlPoint;
struct CollectionContent;
class ccViewOptions;
class cCurve;
class ctlCurveEditor;
class FileWatch;

class winCurveEditor : public QMainWindow
{
    Q_OBJECT

public:
    explicit winCurveEditor(QWidget *parent = nullptr);
    ~winCurveEditor() override;

    // The file the curve was last saved to or filled from, as the system resolves its name
    // (CurveFile::NativePath); empty for none.
    QString File;
    // How a save writes File: "flxgph" (a collection holding only this curve), "json" (a
    // single-curve file) or "group" (this curve as one entry of a shared collection file).
    QString FileFormat = QStringLiteral("flxgph");
    // With FileFormat "group", the entry of File's collection that holds this window's curve, as
    // the window last read or wrote it: its place in the collection's array (-1: look for the text
    // anywhere) and the curve's text there (CollectionContent::entryText; empty: the window has no
    // entry in the file). A Save replaces that entry and no other.
    struct CollectionEntry
    {
        qsizetype index = -1;
        QString text;
    };
    CollectionEntry GroupEntry;
    // The curve's JSON text as last saved or loaded; the window has unsaved changes while the
    // curve's text differs from it (compared exactly, letter case included). Empty once File no
    // longer holds that curve (another window or program wrote the file): then the window counts
    // as modified whatever its curve, so closing and quitting ask before it goes. Set again when
    // File holds that curve again while the window's curve is still the one it held.
    QString LastSaveData;
    // CurveFile::Digest of File's bytes as the window last read or wrote them, for a Save that
    // replaces the whole file ("flxgph", "json"): when the file holds something else now, the
    // Save asks before it overwrites what someone else wrote there. Empty while not known.
    QByteArray FileDigest;
    // Set once the window has closed; the application then drops it from its list.
    bool Closing = false;
    // Set while the window writes into its own sidebar (see above).
    bool SkipInvalidate = false;
    // True while the number (label) field of the title strip is being edited. A focus loss that
    // only comes from a menu popping up, the menu bar taking the keyboard or the window going
    // inactive leaves them set (see EditFocus).
    bool tfHasFocusNumber = false;
    bool tfHasFocusName = false;

    // --- The controls, by their names --------------------------------------------------------
    ContentPane *content() const { return m_content; }
    FrameRect *contentRect() const { return m_contentRect; }
    FrameRect *Rectangle3() const { return m_Rectangle3; }
    QLineEdit *tfCurveNumber() const { return m_tfCurveNumber; }
    QLineEdit *tfCurveName() const { return m_tfCurveName; }
    FrameRect *Rectangle2() const { return m_Rectangle2; }
    // Page 0: not connected; page 1: connected.
    QStackedWidget *consoleState() const { return m_consoleState; }
    QPushButton *btnConsoleConnect() const { return m_btnConsoleConnect; }
    QLabel *Label2() const { return m_Label2; }
    QLabel *consoleLbl() const { return m_consoleLbl; }
    QPushButton *btnConsoleSave() const { return m_btnConsoleSave; }
    QLineEdit *consoleUser() const { return m_consoleUser; }
    QLabel *consoleIP() const { return m_consoleIP; }
    // Shows the console's show name as plain text, never as rich text.
    QLabel *consoleShowName() const { return m_consoleShowName; }
    QPushButton *btnConsoleDisconnect() const { return m_btnConsoleDisconnect; }
    ctlCurveEditor *editor() const { return m_editor; }
    FrameRect *Rectangle1() const { return m_Rectangle1; }
    ccControlPoint *ControlPointB() const { return m_ControlPointB; }
    ccControlPoint *ControlPointC() const { return m_ControlPointC; }
    ccControlPoint *ControlPointD() const { return m_ControlPointD; }
    ccControlPoint *ControlPointA() const { return m_ControlPointA; }
    ccViewOptions *viewOpts() const { return m_viewOpts; }
    LogoCanvas *cPelkoLogo() const { return m_cPelkoLogo; }
    ccAutomationTrack *AutomationTrack() const { return m_AutomationTrack; }
    QComboBox *mEditorMode() const { return m_mEditorMode; }
    QLabel *lblMode() const { return m_lblMode; }

    // A control's place in the content coordinates.
    QRect windowGeometry(const QWidget *control) const;

    // --- Control handlers ---------------------------------------------------------------------
    void tfCurveNumber_GotFocus();
    // Commits the number when the user edited the field: the trimmed text's number, truncated,
    // becomes the curve's number under "Change Curve ID Number" when it differs.
    void tfCurveNumber_LostFocus();
    void tfCurveName_GotFocus();
    // Commits the label when the user edited the field: the text, one line (its line breaks and
    // tabs as spaces) and trimmed, becomes the label under "Change Label" when it differs (letter
    // case counts); the field then shows the label.
    void tfCurveName_LostFocus();
    void tfCurveName_TextChange();
    void editor_EOSOutputChanged();
    void editor_PointChanged(const Point &p);
    void editor_UpdateUI();
    bool Rectangle1_MouseDown(int x, int y);
    void ControlPointB_PointChanged(ccControlPoint *sender, const Point &p);
    void ControlPointC_PointChanged(ccControlPoint *sender, const Point &p);
    void ControlPointD_PointChanged(ccControlPoint *sender, const Point &p);
    void ControlPointA_PointChanged(ccControlPoint *sender, const Point &p);
    void viewOpts_ShowBezier(bool value);
    void viewOpts_ShowEOSCurve(bool value);
    void viewOpts_ShowHDGrid(bool value);
    void viewOpts_ShowHandlePaths(bool value);
    void viewOpts_ShowHandles(bool value);
    void viewOpts_ShowAcelDecel(bool value);
    void viewOpts_Show8BitCurve(bool value);
    void viewOpts_ShowGuideCurve(bool value);
    void AutomationTrack_PointArrayUpdated(const QList<Point> &points, double acelEnd,
                                           double travelEnd, double decelEnd);
    void AutomationTrack_VelocityValuesUpdated(double acel, double velocity, double decel,
                                               double distance);
    void mEditorMode_Change();
    void mEditorMode_Open();
    // The console strip's buttons. Connect shows the connect sheet over this window (an earlier
    // connect sheet, over whichever window, closes). Save Curve As... commits what is being typed
    // into the number and label, then opens a new export sheet over this window, filled with the
    // console's show name, address, this window's user field and the curve's number, label and
    // levels. Disconnect asks the link to close; the strips go back to their not-connected page
    // only when the link reports its end.
    void btnConsoleConnect_Action();
    void btnConsoleSave_Action();
    void btnConsoleDisconnect_Action();
    // The console strip's show name and user number as the console reported them. Before a
    // report (an empty name, user 0) the strip shows "Waiting for Console..." and an empty user
    // field; a name's line breaks show as spaces.
    void ShowConsoleState(const QString &showName, qint64 user);

    // --- Menu commands --------------------------------------------------------------------------
    // Each is bound to the menu item of its name when the window opens and answers that item
    // while the window is in front; true when the command was carried out.

    // View: each flips its option in the view options, which sets the editor's layer and
    // repaints. Nothing of the document changes.
    bool _ViewDrawBezier_Action();
    bool _ViewDrawEOSCurve_Action();
    bool _ViewDrawAcelDecel_Action();
    bool _ViewDrawBezierHandles_Action();
    bool _ViewDrawBezierHandlePaths_Action();
    bool _ViewDrawHDGrid_Action();
    bool _ViewDraw8BitCurve_Action();
    // Shows the connect sheet over this window (an earlier connect sheet closes).
    bool _ConsoleConnectToConsole_Action();
    // Closes the window through its close handling (the save-changes prompt); true whether it
    // closed or stayed.
    bool _FileCloseWIndow_Action();
    // Asks for a file and writes the curve there as an Eos ASCII curve file. True unless the
    // write failed (then a message says so and an existing file stays as it was).
    bool _FileExportCurveViaASCII_Action();
    // A new window with a copy of the curve (nothing else: no file, history, guide or view
    // options), shown after this one in App()->windows.
    bool _FileDuplicateCurve_Action();
    bool _EditClearGuideCurve_Action();
    // Units: the curve's distance or time code, a label only; nothing is converted and no undo
    // step is recorded.
    bool _DistanceUnitsMM_Action();
    bool _DistanceUnitsCM_Action();
    bool _DistanceUnitsIN_Action();
    bool _DistanceUnitsFT_Action();
    bool _DistanceUnitsM_Action();
    bool _DistanceUnitsPC_Action();
    bool _TimeUnitsS_Action();
    bool _TimeUnitsM_Action();
    bool _TimeUnitsH_Action();
    // Asks for a file and writes the curve's single-curve JSON text there, as the clipboard and
    // a "json" save hold it. True unless the write failed.
    bool _FileExportCurveJSON_Action();
    // Save: into File in FileFormat, or through the save dialog when there is no File. True when
    // the file was written. Whenever a window writes a file (a save, Save Curve Into, an export),
    // every window that shows that file and whose curve the file no longer holds takes the
    // modified mark; a window of a collection follows its entry to its new place.
    bool _FileSaveAs_Action();
    bool _FileSave_Action();
    // Asks for a curve file and makes the curve it holds (a single curve, or the one curve of a
    // collection) the guide curve. No undo step; the curve and the modified state stay.
    bool _FileImport_Action();
    // The clipboard's curve as the guide curve; false, and nothing changes, unless the clipboard
    // holds a curve that reads completely.
    bool _EditPasteCurveasGuide_Action();
    // The clipboard's curve replaces the curve, as the undo step "Paste Curve"; false, and
    // nothing changes (no undo step), unless the clipboard holds a curve that reads completely.
    bool _EditPaste_Action();
    // The curve's single-curve JSON text onto the clipboard, as plain text and nothing else.
    bool _EditCopy_Action();
    // Presses the console strip's "Save Curve As..." while the console is connected, else its
    // "Connect Via OSC...".
    bool _FileExportCurveViaOSC_Action();
    // Asks for a curve file and saves the curve into it under its number, asking before it
    // replaces a curve of that number; the file is written back as a collection, all or nothing,
    // keeping every other entry (those that are not readable curves as they stood). Afterwards
    // the window saves there in the "group" format, as does every window on that file.
    bool _FileSaveInto_Action();

    // The item of the menu bar named `name` (any depth), or null while there is no menu bar.
    QAction *MenuItem(const QString &name) const;
    // The window's menu state, written whenever the menus are brought up to date while the
    // window is in front: the View items' checks and enabling from the view options, the unit
    // items' checks from the curve, the File items, Copy from the focus, Clear Guide Curve from
    // the guide, Paste and Paste Curve as Guide from the clipboard, Connect from the console.
    // Every item it governs is written on every run.
    void Event_EnableMenuItems();

    // --- Window operations ---------------------------------------------------------------------
    // Asks for a file (the dialog opening in initialFolder when given) and saves the curve there
    // as a one-curve collection. False when the user cancelled or the save failed; after a failed
    // save the window keeps the file and format it had before.
    bool SaveCurveAs(const QString &initialFolder = {});
    // The file at `path` may hold something else than its windows last saw there (another
    // program wrote it): it is read, and each window on it shows as saved only while the file
    // holds its curve. The file watch calls it; so may whoever filled windows from bytes read
    // a while ago.
    static void fileChangedOnDisk(const QString &path);
    // Stacks the sidebar for the curve's kind, from the top of contentRect down.
    void ArrangeSidebar();
    // Shows the curve in every control: mode, panels, number, label, guide option, then the
    // title and modified state and the unit labels. Records no undo step.
    void UpdateUIFromCurve();
    // The automation panel's five unit labels from the curve's units.
    void UpdateUnits();
    // Writes the curve to File in FileFormat, all or nothing. On success: LastSaveData, the title
    // (the file's name), not modified, undo history cleared; true. On failure a message names the
    // file and the reason, the file on disk and the window stay as they were; false. With "group"
    // the curve replaces its own entry (GroupEntry) only, and Save Curve Into's question comes
    // before it takes a number that another entry holds; Cancel there writes nothing and says
    // nothing more (false). With "flxgph" and "json", a file that holds something else than the
    // window last read or wrote there (FileDigest) is overwritten only after the user says so;
    // Cancel writes nothing (false).
    bool SaveCurve();
    // Title and modified mark: without a File the window is modified; with one the title is the
    // file's name and the window is modified while the curve's text differs from LastSaveData.
    void UpdateContentIndicator();
    // Commits what the user typed into the number and label fields and has not committed yet
    // (the field still holds the focus), and shows the curve's value again in a point or
    // automation field that holds a number only begun ("-"). Every menu command of the window,
    // the close prompt and the console export run it first, so they work on the curve as shown.
    void CommitPendingEdits();

    // Closing: true keeps the window open (the save-changes prompt); then the closing itself.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    // True while a close of this window waits for the user: the save-changes prompt, and the save
    // dialog that may follow it. Whoever would close the window meanwhile waits for that answer.
    bool askingToClose() const { return m_askingToClose; }

    // The title as the user reads it, and the modified mark (the framework's Title and
    // ContentsChanged).
    QString Title() const;
    void setTitle(const QString &title);
    bool ContentsChanged() const { return isWindowModified(); }
    void setContentsChanged(bool changed) { setWindowModified(changed); }

    // The logo picture of the sidebar, loaded once from the resources and shared by every window;
    // a null image while it cannot be loaded (asked for again at the next call).
    static QImage PelkoLogo();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_Open();

    void controlPointChanged(QChar letter, ccControlPoint *sender, const Point &p);
    void setDistanceUnits(const QString &code);
    void setTimeUnits(const QString &code);
    // Asks with a save dialog and writes bytes to the chosen file, all or nothing. True when
    // cancelled or written; after a failure a message names the file and the reason.
    bool exportToFile(const QString &title, const QString &suggestedName, const QString &filter,
                      const QString &suffix, const QByteArray &bytes);
    // Save Curve Into's question before the curve replaces `old` in a collection file; true for
    // "Overwrite". A group Save asks it too.
    bool askToReplace(const cCurve &old);
    // Before a Save replaces File whole: true when the file still holds what the window last read
    // or wrote there, when it is gone, or when the user chose to overwrite what it holds now.
    bool mayReplaceFile();
    // Its question: true for "Overwrite".
    bool askToOverwriteChangedFile();
    // After `bytes` were written to `path` (by `writer`, which is left out, or by an export):
    // each window on that file keeps its saved state only while the file still holds its curve.
    // The file watch takes the file as it stands now for what this program wrote.
    static void fileWritten(const QString &path, const QByteArray &bytes,
                            const winCurveEditor *writer);
    // The same after the file changed on disk (fileChangedOnDisk).
    // Both: the windows on `path` but `except` follow `bytes`, what the file holds now.
    static void followFileBytes(const QString &path, const QByteArray &bytes,
                                const winCurveEditor *except);
    // This window's part: `content` is what its file holds now. The window shows as saved while
    // the file holds its curve, and again once the file holds it again (its curve unchanged).
    void followFile(const CollectionContent &content);
    // Watches the files the open windows show, and no others.
    static void watchShownFiles();
    // The one watch of the files the windows show; made when `make` and there is an application.
    static FileWatch *fileWatch(bool make);
    void showPanelPoint(ccControlPoint *panel, const Point *p);
    void commitNumber();
    void commitLabel();
    void refreshMenus();
    void placeAt(QWidget *control, int left, int top, int width, int height, int lockedEdges);
    void setWindowTop(QWidget *control, int top);

    std::unique_ptr<EdgeLocks> m_locks;
    bool m_numberEdited = false; // the user typed into the number field since it was last set
    bool m_labelEdited = false;
    bool m_askingToClose = false;
    QString m_watchedFile; // File when the window last had the shown files watched
    // While LastSaveData is empty because File no longer held the curve: that file and the text
    // LastSaveData held, so that the window knows its curve when the file holds it again.
    struct LostCurve
    {
        QString file;
        QString saved;
    };
    LostCurve m_lostCurve;

    ContentPane *m_content = nullptr;
    FrameRect *m_contentRect = nullptr;
    FrameRect *m_Rectangle3 = nullptr;
    QLineEdit *m_tfCurveNumber = nullptr;
    QLineEdit *m_tfCurveName = nullptr;
    FrameRect *m_Rectangle2 = nullptr;
    QStackedWidget *m_consoleState = nullptr;
    QPushButton *m_btnConsoleConnect = nullptr;
    QLabel *m_Label2 = nullptr;
    QLabel *m_consoleLbl = nullptr;
    QPushButton *m_btnConsoleSave = nullptr;
    QLineEdit *m_consoleUser = nullptr;
    QLabel *m_consoleIP = nullptr;
    QLabel *m_consoleShowName = nullptr;
    QPushButton *m_btnConsoleDisconnect = nullptr;
    ctlCurveEditor *m_editor = nullptr;
    FrameRect *m_Rectangle1 = nullptr;
    ccControlPoint *m_ControlPointB = nullptr;
    ccControlPoint *m_ControlPointC = nullptr;
    ccControlPoint *m_ControlPointD = nullptr;
    ccControlPoint *m_ControlPointA = nullptr;
    ccViewOptions *m_viewOpts = nullptr;
    LogoCanvas *m_cPelkoLogo = nullptr;
    ccAutomationTrack *m_AutomationTrack = nullptr;
    QComboBox *m_mEditorMode = nullptr;
    QLabel *m_lblMode = nullptr;
};
