#include "ui/FieldRule.h"

#include "model/Numbers.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// The field's validator: the rule, and besides it the text the program last wrote.
class FieldRule final : public QValidator
{
public:
    FieldRule(QLineEdit *field, QValidator *rule) : QValidator(field), m_field(field), m_rule(rule)
    {
        m_rule->setParent(this);
        field->setValidator(this);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &FieldRule::textChanged);
        connect(field, &QLineEdit::inputRejected, this, &FieldRule::refused);
        textChanged(field->text());
    }

    State validate(QString &input, int &pos) const override
    {
        const QString given = input;
        const State state = m_rule->validate(input, pos);
        if (state != Invalid || m_written.isNull() || given != m_written)
            return state;
        input = given;
        return Intermediate;
    }

    void fixup(QString &input) const override { m_rule->fixup(input); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ruleRefuses(const QString &text) const
    {
        QString t = text;
        int pos = int(t.size());
        return m_rule->validate(t, pos) == Invalid;
    }

    void textChanged(const QString &text);
    void refused();
    void paste(QClipboard::Mode mode);

    QLineEdit *m_field;
    QValidator *m_rule;
    // The program's last text when the rule refuses it; null while the rule admits that text.
    QString m_written;
};

void FieldRule::textChanged(const QString &text)
{
    // An edit of the user's, or an undo or redo of one, leaves a history: the rule has judged it.
    // Setting a text empties the history, so this is a text the program wrote.
    if (m_field->isUndoAvailable() || m_field->isRedoAvailable())
        return;
    if (!ruleRefuses(text)) {
        m_written = QString();
        return;
    }
    if (text == m_written)
        return; // judged as the program's text already
    // Judged by the rule alone, the text left the field marked as refused, and Qt's line edit
    // keeps whatever is typed into a field so marked. Written once more, quietly, it is taken.
    m_written = text;
    const QSignalBlocker quiet(m_field);
    m_field->setText(QString());
    m_field->setText(text);
}

void FieldRule::refused()
{
    // Only an edit has a history to undo when it is refused; a text written has none.
    if (m_field->isUndoAvailable())
        Dialogs::beep();
}

void FieldRule::paste(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = PastedFieldText(clipboard ? clipboard->text(mode) : QString());
    // As Qt's own paste: nothing pasted over a selection takes the selection away.
    if (text.isEmpty() && !m_field->hasSelectedText())
        return;
    m_field->insert(text);
}

bool FieldRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste) && !m_field->isReadOnly()) {
            paste(QClipboard::Clipboard);
            return true;
        }
        // A read-only field passes a typed character on, unused.
        const bool character = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (character && m_field->isReadOnly())
            Dialogs::beep();
        return false;
    }
    case QEvent::ContextMenu: {
        // Qt's own menu, whose Paste pastes as the keys do. Qt names its captions, not its
        // actions; the caption is Qt's own text.
        QMenu *menu = m_field->createStandardContextMenu();
        const QString pasteCaption = QLineEdit::tr("&Paste");
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteCaption)
                continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where the system has one (X11).
        const QClipboard *clipboard = QGuiApplication::clipboard();
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton || m_field->isReadOnly()
            || !clipboard || !clipboard->supportsSelection())
            return false;
        m_field->deselect();
        paste(QClipboard::Selection);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void SetFieldRule(QLineEdit *field, QValidator *rule)
{
    Q_ASSERT(field && rule);
    new FieldRule(field, rule);
}
