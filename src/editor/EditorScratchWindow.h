#pragma once

#include <QMainWindow>

#include <array>

class MainMenuBar;
class ccControlPoint;
class ccViewOptions;
class ctlCurveEditor;
class Point;

// A plain window that shows the editor on a new curve with the four control-point panels and the
// view options beside it, wired the way the document window wires them, so the editor can be used
// before the document window exists. The document window replaces it.
class EditorScratchWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Shows the menus of `bar` and binds the editor's Undo and Redo to it.
    explicit EditorScratchWindow(MainMenuBar &bar, QWidget *parent = nullptr);

    ctlCurveEditor *editor = nullptr;
    std::array<ccControlPoint *, 4> controlPoints{};
    ccViewOptions *viewOpts = nullptr;

    // Copies the curve into the panels without recording anything.
    void UpdateUIFromCurve();
    // Brings the menus up to date after a change of the editor's history.
    void RefreshEditMenu();

private:
    void editorPointChanged(const Point &p);
    void panelPointChanged(int index, const Point &p);

    MainMenuBar &bar_;
    bool skipInvalidate_ = false;
};
