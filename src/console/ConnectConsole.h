#pragma once
// ConnectConsole, "Console Connect": where the user types the console's address, chooses the OSC
// framing and starts the connection of App()->console. The sheet only aims the connection and asks
// it to connect; it reports nothing. When the link comes up the application closes the sheet that
// App()->connectWindow names (the sheet registers itself there when it opens); when the connect
// fails the sheet stays open as it was, so the user can correct it and press Connect again.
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

    // Sets App()->console's address (as typed), port 3032 and framing, then connects it.
    void btnConnect_Action();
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
