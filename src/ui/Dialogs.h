#pragma once
// Every message box, alert, alert sound, file dialog, colour picker and browser hand-off of the
// program goes through here, so one object decides how they are shown. The program shows Qt's own
// dialogs; a test installs a ScriptedDialogs that answers from a script and records what was
// asked, so no test ever blocks on a dialog.
//
// Message boxes and alerts wait for the user's answer (the callers go on only with it); when a
// parent window is given they are window-modal over it, the Linux form of a sheet.

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

class QMessageBox;
class QWidget;

namespace Dialogs {

enum class Icon { None, Note, Caution, Stop };

// A three-button alert: the action button is the default (Return), the cancel button answers
// Escape; an empty alternate caption hides the alternate button.
struct Alert
{
    Icon icon = Icon::Caution;
    QString message;
    QString explanation;
    QString actionCaption = QStringLiteral("OK");
    QString alternateCaption;
    bool cancelVisible = true;
    QString cancelCaption = QStringLiteral("Cancel");
};

enum class Answer { Action, Alternate, Cancel };

struct FileRequest
{
    QString title;
    QString prompt;        // the line that tells the user what to choose
    QString actionCaption; // the accepting button, "Save" or "Open"
    QString suggestedName; // save dialogs: the file name offered
    QString directory;     // the folder shown first; empty for the user's Documents folder
    QString filter;        // Qt filter text, from FileTypes::filter()
    // Save dialogs: the extension (without the dot) a name typed without one is given; the
    // overwrite question is then asked about the name with the extension, the file that will
    // actually be written. Empty: the name is taken as typed.
    QString defaultSuffix;
};

class Provider
{
public:
    virtual ~Provider();

    // A message with an OK button; returns once it is dismissed. The detail, when there is one,
    // shows under the text (a file's path, say).
    virtual void message(QWidget *parent, const QString &text, const QString &detail) = 0;
    virtual Answer alert(QWidget *parent, const Alert &alert) = 0;
    // The chosen file's full path, or empty when the user cancelled.
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    // The chosen colour (opaque), or nothing when the user cancelled.
    virtual std::optional<QColor> color(QWidget *parent, const QString &title,
                                        const QColor &initial) = 0;
    // Opens a web address in the user's browser; false when nothing could open it.
    virtual bool openUrl(const QUrl &url) = 0;
    // The platform's alert sound, for a key the program refused.
    virtual void beep();
};

// The provider every call below goes to.
Provider &provider();
// Installs `p` (not owned) for every later call; nullptr restores Qt's dialogs.
void setProvider(Provider *p);

inline void message(QWidget *parent, const QString &text, const QString &detail = QString())
{
    provider().message(parent, text, detail);
}
inline Answer alert(QWidget *parent, const Alert &a)
{
    return provider().alert(parent, a);
}
inline QString saveFile(QWidget *parent, const FileRequest &r)
{
    return provider().saveFile(parent, r);
}
inline QString openFile(QWidget *parent, const FileRequest &r)
{
    return provider().openFile(parent, r);
}
inline std::optional<QColor> color(QWidget *parent, const QString &title, const QColor &initial)
{
    return provider().color(parent, title, initial);
}
inline bool openUrl(const QUrl &url)
{
    return provider().openUrl(url);
}
inline void beep()
{
    provider().beep();
}

// What the user typed, or a label, as a message quotes it: in double quotes, on one line (see
// OneLineTyped), and, when it is longer than 40 characters, cut short to its first 39 and "…", so
// that a long input can neither stretch a box past its screen nor run off the box's edge. Every
// message that quotes such a text quotes it through here.
QString quoted(const QString &text);

// The user's Documents folder, where save dialogs start unless told otherwise.
QString documentsFolder();

// Sets a message box's informative text, shown as plain text whatever it looks like.
void setPlainInformativeText(QMessageBox *box, const QString &text);

} // namespace Dialogs
