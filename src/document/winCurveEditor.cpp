#include "document/winCurveEditor.h"

#include "core/AppCore.h"
#include "editor/ctlCurveEditor.h"
#include "model/JsonWriter.h"
#include "model/cCurve.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

winCurveEditor::winCurveEditor(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    consoleState_ = new QStackedWidget(content);
    auto *notConnected = new QLabel(QStringLiteral("Not connected to EOS Family console."));
    consoleState_->addWidget(notConnected);
    auto *connected = new QWidget;
    auto *row = new QVBoxLayout(connected);
    consoleUser_ = new QLineEdit(connected);
    consoleIP_ = new QLabel(QStringLiteral("IP ADDRESS"), connected);
    consoleShowName_ = new QLabel(QStringLiteral("Waiting for Console..."), connected);
    consoleShowName_->setTextFormat(Qt::PlainText);
    row->addWidget(consoleUser_);
    row->addWidget(consoleIP_);
    row->addWidget(consoleShowName_);
    consoleState_->addWidget(connected);
    column->addWidget(consoleState_);
    editor_ = new ctlCurveEditor(content);
    editor_->setMinimumSize(550, 440);
    column->addWidget(editor_, 1);
    setCentralWidget(content);
    setTitle(QStringLiteral("untitled"));

    if (AppCore *app = App())
        app->windows.append(this);
    UpdateUIFromCurve();
}

winCurveEditor::~winCurveEditor() = default;

void winCurveEditor::UpdateUIFromCurve()
{
    if (File.isEmpty()) {
        setContentsChanged(true);
        return;
    }
    setTitle(QFileInfo(File).fileName());
    const auto text = Json::text(editor_->curve->AsJSON());
    setContentsChanged(!text || *text != LastSaveData);
}

QString winCurveEditor::Title() const
{
    QString t = windowTitle();
    if (t.endsWith(QLatin1String("[*]")))
        t.chop(3);
    t.replace(QLatin1String("[[*]]"), QLatin1String("[*]"));
    return t;
}

void winCurveEditor::setTitle(const QString &title)
{
    // "[*]" marks where Qt shows the modified mark; one that is part of a name is written doubled.
    QString t = title;
    t.replace(QLatin1String("[*]"), QLatin1String("[[*]]"));
    setWindowTitle(t + QLatin1String("[*]"));
}

void winCurveEditor::closeEvent(QCloseEvent *event)
{
    Closing = true;
    if (AppCore *app = App())
        app->RemoveClosingWindows();
    event->accept();
}
