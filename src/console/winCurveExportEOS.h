#pragma once
// winCurveExportEOS, "Export To Eos": the sheet through which one curve is typed into the console.
//
// Whoever opens it (the document window's "Save Curve As...", through the application) fills it
// with a snapshot: the console's show name, address and user, the curve's number and label, and
// the curve's levels at whole input levels 0-100. Export Now checks the number, the link and the
// user, then sends, without waiting for replies:
//
//   /eos/user/<user>                                  the user, written from its number
//   /eos/newcmd/Blind/Curve/<n>/Enter
//   /eos/newcmd/Clear_Points/Enter
//   /eos/newcmd/0<in>/At/0<out>/Enter                 once per level, in order
//   /eos/set/curve/<n>/label  ,s <label>              only when the trimmed label is not empty
//
// each encoded and framed by the OSC module on App()->console. Once every byte of the sequence has
// left the connection, the sheet emits Exported(number, label) and closes; whoever opened it writes
// them back into its curve (this sheet knows no document). When the link is down, no user number
// is known, a write fails or the link ends before the bytes have left, it says so and stays open;
// nothing is exported in that case.
//
// Closing, whatever closes it (its buttons, Escape, the window manager), sets `closing` and has the
// application drop it from App()->exportWindows. The sheet deletes itself when it closes: hold it
// by QPointer.

#include "model/Point.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class ConsoleConnection;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class winCurveExportEOS : public QDialog
{
    Q_OBJECT

public:
    // What the opener writes into a new sheet.
    struct Contents
    {
        QString showName;       // App()->eosShowName
        QString ip;             // the console's remote address
        QString user;           // the text of the window's user field, unchanged
        qint64 curveNumber = 1; // the curve's id
        QString label;          // the curve's label, unchanged (not trimmed)
        QList<Point> levels;    // cCurve::GetRawCurveData(100, 10)
    };

    explicit winCurveExportEOS(QWidget *parent = nullptr);
    ~winCurveExportEOS() override;

    // Makes a new sheet, fills it, shows it over `parent` (window-modal, without blocking; a
    // window of its own when there is no parent) and appends it to App()->exportWindows.
    static winCurveExportEOS *Open(QWidget *parent, const Contents &contents);

    // Writes the contents into the sheet's labels, fields, list and levels. The show name is shown
    // on one line, its line breaks as spaces.
    void Fill(const Contents &contents);
    // Shows the console's command line for the sheet's user, on one line (breaks as spaces).
    void setCommandLine(const QString &commandLine);
    // Empties the list and the levels, then adds one row and one level per point, in order.
    void setLevels(const QList<Point> &points);
    // open() over the parent window, else show().
    void ShowSheet();

    // The levels Export Now sends, one per row of output(), in the same order.
    QList<Point> levels;
    // Set once the sheet has closed; never set back.
    bool closing = false;
    // True from Export Now until the sequence has left the connection or failed.
    bool sending() const { return m_sending; }

    QPushButton *btnExport() const { return m_btnExport; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QTreeWidget *output() const { return m_output; }
    QLabel *Label1() const { return m_Label1; }
    QLabel *Label2() const { return m_Label2; }
    QLabel *Label3() const { return m_Label3; }
    QLabel *lblIP() const { return m_lblIP; }
    QLabel *lblShowName() const { return m_lblShowName; }
    QLabel *lblUserID() const { return m_lblUserID; }
    QLineEdit *tfCurveNumber() const { return m_tfCurveNumber; }
    QLabel *Label8() const { return m_Label8; }
    QLabel *Label7() const { return m_Label7; }
    QLabel *Label9() const { return m_Label9; }
    QLabel *lblCommandLine() const { return m_lblCommandLine; }
    QLineEdit *tfCurveLabel() const { return m_tfCurveLabel; }
    QLabel *Label10() const { return m_Label10; }

    // The buttons' handlers and the close handling.
    void btnExport_Action();
    void btnCancel_Action();
    void Event_Close();

    // The texts the sheet shows when it refuses or fails.
    static QString invalidNumberMessage();
    static QString notConnectedMessage();
    static QString noUserMessage();
    static QString sendFailedMessage();

signals:
    // The whole sequence has left the connection: the curve's new number and label (trimmed,
    // possibly empty). The sheet closes right after.
    void Exported(qint64 number, const QString &label);

protected:
    // Every way of closing a dialog ends here (accept, reject, Escape, the window manager).
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchored
    {
        QWidget *widget;
        QRect design; // geometry in the 476 x 206 design
        int edges;    // LockedEdges::Edge flags
    };

    void place(QWidget *w, const QRect &design, bool left, bool top, bool right, bool bottom);
    void layoutControls();
    void sendProgress();
    void linkEndedWhileSending();
    void finishExport();
    void stopSending();
    void reportLater(const QString &text);

    QPushButton *m_btnExport = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QTreeWidget *m_output = nullptr;
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label2 = nullptr;
    QLabel *m_Label3 = nullptr;
    QLabel *m_lblIP = nullptr;
    QLabel *m_lblShowName = nullptr;
    QLabel *m_lblUserID = nullptr;
    QLineEdit *m_tfCurveNumber = nullptr;
    QLabel *m_Label8 = nullptr;
    QLabel *m_Label7 = nullptr;
    QLabel *m_Label9 = nullptr;
    QLabel *m_lblCommandLine = nullptr;
    QLineEdit *m_tfCurveLabel = nullptr;
    QLabel *m_Label10 = nullptr;

    std::vector<Anchored> m_anchored;

    bool m_sending = false;
    QPointer<ConsoleConnection> m_console; // the connection being sent through
    QList<QMetaObject::Connection> m_sendWatch;
    qint64 m_sentNumber = 0;
    QString m_sentLabel;
};
