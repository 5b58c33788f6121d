#pragma once
// winOpenMultiple: the window in which the user picks the curves of a collection file to open.
//
// The application's file opening fills it (openAsCopy, file, curves, then UpdateList) and shows
// it; nothing else reaches it. Each row carries one curve as its JSON text, a check box, its
// number and its label; the selected row is shown in the preview `viewer`, an editor whose own
// mouse editing and undo stay in force but never reach the rows. Open hands the ticked rows'
// texts and places in the file to the application (AppCore::OpenCollectionCurves), which decides
// the document window of each, then the window closes; more than 50 rows are handed over only once
// the user confirms (Cancel there leaves the window as it was), and then those rows of that file,
// whatever happened while the question was up. Cancel, Escape and the window manager's close only
// close it.
//
// One exists at a time: instance() returns the open window or makes a new one and never shows
// it; a window that has closed is never returned again. It is application-modal while shown.
//
// Controls are placed at their design geometry in a 542 x 304 content area and follow the edges
// they are locked to when the window is resized. Check states are Qt's: a row counts as ticked
// only when Qt::Checked; the "Select All" box shows Qt::PartiallyChecked when some rows are ticked
// and some are not.

#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class cCurve;
class ctlCurveEditor;

// A check box the user switches between ticked and clear only; the mixed state is shown by code.
class TickBox : public QCheckBox
{
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class winOpenMultiple : public QDialog
{
    Q_OBJECT

public:
    // The open window, else a new one (not shown).
    static winOpenMultiple *instance();
    ~winOpenMultiple() override;

    // The collection's curves in file order; UpdateList makes the rows from them.
    QList<std::shared_ptr<cCurve>> curves;
    // For each of `curves`, its place in the file's collection array (entries that do not read
    // as curves have no row); a curve beyond the end of the list has no known place.
    QList<qsizetype> positions;
    // The collection file the curves come from, as the system resolves its name
    // (CurveFile::NativePath).
    QString file;
    // CurveFile::Digest of the bytes `curves` were read from; empty when not known.
    QByteArray digest;
    // Open the ticked curves as unsaved copies instead of as curves of `file`.
    bool openAsCopy = false;

    // The role under which each row keeps its curve's JSON text (the row tag), on column 0.
    static constexpr int RowTagRole = Qt::UserRole;
    // The role under which each row keeps its curve's place in the file (-1: not known).
    static constexpr int RowPositionRole = Qt::UserRole + 1;

    QLabel *Label1() const { return m_label1; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *btnOpen() const { return m_btnOpen; }
    ctlCurveEditor *viewer() const { return m_viewer; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    TickBox *selectAll() const { return m_selectAll; }

    // Rows anew from `curves`, every row clear, the first selected (and previewed); the Open
    // button and the Select All box are recounted from the new rows.
    void UpdateList();

    // Whether `windows` windows may open at once: yes without a word up to 50, else the user's
    // answer to a question (a sheet on `parent`, if given). Hundreds of windows take seconds and
    // a great deal of memory to open.
    static bool MayOpenAtOnce(QWidget *parent, qsizetype windows);

    // The handlers the controls' events reach.
    void list_Change();
    void list_CellAction();
    void btnOpen_Action();
    void btnCancel_Action();
    void selectAll_Action();
    // The preview's drawing layers once the controls exist.
    void Event_Open();

    // True once the window has closed; instance() then makes a new one.
    bool isClosed() const { return m_closed; }

public slots:
    void done(int result) override;
    // Escape and the window manager's close button act as Cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    winOpenMultiple();

    struct Placement
    {
        QWidget *control;
        QRect design; // in the 542 x 304 design content
        bool lockLeft, lockTop, lockRight, lockBottom;
    };
    void place(const Placement &p, const QSize &size);

    QLabel *m_label1 = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_btnOpen = nullptr;
    ctlCurveEditor *m_viewer = nullptr;
    QPushButton *m_btnCancel = nullptr;
    TickBox *m_selectAll = nullptr;
    std::vector<Placement> m_placements;

    bool m_filling = false; // rows or ticks are being set by code: no recount per row
    bool m_closed = false;
    int m_fills = 0; // how often the rows were made

    static QPointer<winOpenMultiple> m_open;
};
