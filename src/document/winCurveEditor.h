#pragma once
// winCurveEditor: the document window, one curve per window.
//
// Who makes one: the application (new document, New Curve, opening a curve file), Duplicate Curve,
// and the open-multiple window through the application. Every creator constructs the window, then
// loads a curve into it if it has one (editor->curve->setAsJSON, LastSaveData, title or File and
// FileFormat, UpdateUIFromCurve), then calls show(). The window's open steps run at the end of its
// construction: it joins App()->windows there and leaves the list when it closes.
//
// Who writes the curve: the editor control (mouse drags, undo and redo), the window's own handlers
// (typed points, kind, number, label, automation values) and the loaders above, through
// editor->curve, which is never replaced.

#include <QMainWindow>
#include <QString>

class QLabel;
class QLineEdit;
class QStackedWidget;
class ctlCurveEditor;

class winCurveEditor : public QMainWindow
{
    Q_OBJECT

public:
    explicit winCurveEditor(QWidget *parent = nullptr);
    ~winCurveEditor() override;

    // The file the curve was last saved to or filled from: an absolute path, empty for none.
    QString File;
    // How a save writes File: "flxgph" (a collection holding only this curve), "json" (a
    // single-curve file) or "group" (this curve under its number in a shared collection file).
    QString FileFormat = QStringLiteral("flxgph");
    // The curve's JSON text as last saved or loaded; the window has unsaved changes while the
    // curve's text differs from it.
    QString LastSaveData;
    // Set once the window has closed; the application then drops it from its list.
    bool Closing = false;

    // The controls the application reaches.
    ctlCurveEditor *editor() const { return editor_; }
    QStackedWidget *consoleState() const { return consoleState_; }
    QLabel *consoleIP() const { return consoleIP_; }
    QLabel *consoleShowName() const { return consoleShowName_; }
    QLineEdit *consoleUser() const { return consoleUser_; }

    // Shows the curve in every control, then sets the title and the modified state: with a File
    // the title is the file's name and the window is modified exactly when LastSaveData differs
    // from the curve's JSON text; without a File the window is modified and keeps its title.
    void UpdateUIFromCurve();

    // The title as the user reads it, and the modified mark (the framework's Title and
    // ContentsChanged).
    QString Title() const;
    void setTitle(const QString &title);
    bool ContentsChanged() const { return isWindowModified(); }
    void setContentsChanged(bool changed) { setWindowModified(changed); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ctlCurveEditor *editor_ = nullptr;
    QStackedWidget *consoleState_ = nullptr;
    QLabel *consoleIP_ = nullptr;
    QLabel *consoleShowName_ = nullptr;
    QLineEdit *consoleUser_ = nullptr;
};
