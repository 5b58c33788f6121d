#pragma once
// A dialogs provider for tests: every call is recorded, and each answer comes from a script the
// test wrote beforehand; alert sounds are only counted (beeps). A call that finds no scripted
// answer is recorded as unexpected and answered as if the user cancelled, so a test never blocks.
// Installs itself for its lifetime.
//
//   ScriptedDialogs dialogs;
//   dialogs.answers << Dialogs::Answer::Alternate;  // the next alert
//   dialogs.files << "/tmp/x.curv";                  // the next save or open dialog
//   ... drive the window ...
//   QCOMPARE(dialogs.messages(), QStringList{"File read error."});

#include "ui/Dialogs.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class ScriptedDialogs final : public Dialogs::Provider
{
public:
    enum class Kind { Message, Alert, SaveFile, OpenFile, Color, OpenUrl };

    struct Call
    {
        Kind kind;
        QPointer<QWidget> parent;
        bool hadParent = false;
        QString text;              // message text, alert message, colour title, or URL
        QString detail;            // messages: the detail under the text
        Dialogs::Alert alert;      // alerts
        Dialogs::FileRequest file; // file dialogs
        QColor initial;            // colour picker
        bool unexpected = false;   // no scripted answer was left
    };

    QQueue<Dialogs::Answer> answers; // alerts
    QQueue<QString> files;           // save and open dialogs; an empty text cancels
    QQueue<std::optional<QColor>> colors;
    bool urlOpens = true;
    QList<Call> calls;
    int beeps = 0; // alert sounds asked for; they are no dialog and no call
    // The user's time to think: runs while a message or an alert is up, before its answer, with
    // the call. What it does happens while the question waits; it may run an event loop, as a
    // real dialog does.
    std::function<void(const Call &)> whileAsking;

    ScriptedDialogs() { Dialogs::setProvider(this); }
    ~ScriptedDialogs() override { Dialogs::setProvider(nullptr); }

    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void message(QWidget *parent, const QString &text, const QString &detail) override
    {
        record(Kind::Message, parent, text).detail = detail;
        asking();
    }

    Dialogs::Answer alert(QWidget *parent, const Dialogs::Alert &a) override
    {
        record(Kind::Alert, parent, a.message).alert = a;
        const qsizetype index = calls.size() - 1;
        asking();
        if (answers.isEmpty()) {
            calls[index].unexpected = true;
            return Dialogs::Answer::Cancel;
        }
        return answers.dequeue();
    }

    QString saveFile(QWidget *parent, const Dialogs::FileRequest &r) override
    {
        return file(Kind::SaveFile, parent, r);
    }

    QString openFile(QWidget *parent, const Dialogs::FileRequest &r) override
    {
        return file(Kind::OpenFile, parent, r);
    }

    std::optional<QColor> color(QWidget *parent, const QString &title,
                                const QColor &initial) override
    {
        Call &c = record(Kind::Color, parent, title);
        c.initial = initial;
        if (colors.isEmpty()) {
            c.unexpected = true;
            return std::nullopt;
        }
        return colors.dequeue();
    }

    bool openUrl(const QUrl &url) override
    {
        record(Kind::OpenUrl, nullptr, url.toString());
        return urlOpens;
    }

    void beep() override { ++beeps; }

    // The texts of the calls of one kind, in order.
    QStringList texts(Kind kind) const
    {
        QStringList out;
        for (const Call &c : calls) {
            if (c.kind == kind)
                out << c.text;
        }
        return out;
    }
    QStringList messages() const { return texts(Kind::Message); }
    qsizetype count(Kind kind) const { return texts(kind).size(); }
    bool anyUnexpected() const
    {
        for (const Call &c : calls) {
            if (c.unexpected)
                return true;
        }
        return false;
    }

private:
    void asking()
    {
        if (whileAsking) {
            const Call asked = calls.last(); // the hook may add calls of its own
            whileAsking(asked);
        }
    }

    Call &record(Kind kind, QWidget *parent, const QString &text)
    {
        Call c;
        c.kind = kind;
        c.parent = parent;
        c.hadParent = parent != nullptr;
        c.text = text;
        calls.append(c);
        return calls.last();
    }

    QString file(Kind kind, QWidget *parent, const Dialogs::FileRequest &r)
    {
        Call &c = record(kind, parent, r.title);
        c.file = r;
        if (files.isEmpty()) {
            c.unexpected = true;
            return {};
        }
        return files.dequeue();
    }
};
