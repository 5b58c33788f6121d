#pragma once

#include <QMainWindow>

#include <array>

class QAction;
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
    explicit EditorScratchWindow(QWidget *parent = nullptr);

    ctlCurveEditor *editor = nullptr;
    std::array<ccControlPoint *, 4> controlPoints{};
    ccViewOptions *viewOpts = nullptr;
    QAction *editUndo = nullptr;
    QAction *editRedo = nullptr;

    // Copies the curve into the panels without recording anything.
    void UpdateUIFromCurve();
    // Brings the Edit menu's Undo and Redo items up to date.
    void RefreshEditMenu();

private:
    void editorPointChanged(const Point &p);
    void panelPointChanged(int index, const Point &p);

    bool skipInvalidate_ = false;
};
