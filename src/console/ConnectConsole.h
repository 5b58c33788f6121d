#pragma once
// ConnectConsole, "Console Connect": where the user types the console's address, chooses the OSC
// framing and starts the connection of App()->console. The sheet only aims the connection and asks
// it to connect; it reports nothing of the outcome (only an address it cannot take). The address
// field shows its cue text also while it has the focus, as it has when the sheet opens. When the
// link comes up the application closes the sheet that App()->connectWindow names (the sheet
// registers itself there when it opens); when the connect fails the sheet stays open as it was,
// so the user can correct it and press Connect again.
//
// One connect sheet at a time: Open() closes the one opened before. The sheet deletes itself when
// it closes: hold it by QPointer.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ConnectConsole : public QDialog
{
    Q_OBJECT

public:
    explicit ConnectConsole(QWidget *parent = nullptr);
    ~ConnectConsole() override;

    // Closes the connect sheet App()->connectWindow names, if any, then makes a new sheet and
    // shows it: over `parent` as a window-modal sheet that does not block, else as a window of
    // its own.
    static ConnectConsole *Open(QWidget *parent);
    // open() over the parent window, else show().
    void ShowSheet();

    QLabel *Label1() const { return m_Label1; }
    QLineEdit *tfIP() const { return m_tfIP; }
    QLabel *Label2() const { return m_Label2; }
    QPushButton *btnConnect() const { return m_btnConnect; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QLabel *Label3() const { return m_Label3; }
    QComboBox *pmOSCFormat() const { return m_pmOSCFormat; }

    // Sets App()->console's address, port 3032 and framing, then connects it. The address must be
    // four numbers from 0 to 255 between dots (leading zeros are dropped); for any other text a
    // message says so, the sheet stays as it is and nothing is connected or looked up.
    void btnConnect_Action();
    // The message for an address field that holds no whole address.
    static QString invalidAddressMessage(const QString &typed);
    void btnCancel_Action();
    // Registers the sheet as App()->connectWindow; runs when the sheet is first shown.
    void Event_Open();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_Label1 = nullptr;
    QLineEdit *m_tfIP = nullptr;
    QLabel *m_Label2 = nullptr;
    QPushButton *m_btnConnect = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QLabel *m_Label3 = nullptr;
    QComboBox *m_pmOSCFormat = nullptr;
    bool m_opened = false;
};
