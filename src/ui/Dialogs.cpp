#include "ui/Dialogs.h"

#include "ui/PanelStyle.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace Dialogs {

namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Note:
        return QMessageBox::Information;
    case Icon::Caution:
        return QMessageBox::Warning;
    case Icon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Puts the prompt as a line of text above everything else of Qt's own file dialog, which has no
// prompt line of its own: its grid moves down one row.
void addPrompt(QFileDialog &d, const QString &prompt)
{
    auto *grid = qobject_cast<QGridLayout *>(d.layout());
    if (!grid)
        return;
    struct Cell
    {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Cell> cells;
    for (int i = grid->count() - 1; i >= 0; --i) {
        Cell c{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
        c.item = grid->takeAt(i);
        cells.prepend(c);
    }
    for (const Cell &c : std::as_const(cells))
        grid->addItem(c.item, c.row + 1, c.column, c.rowSpan, c.columnSpan);
    auto *label = new QLabel(prompt, &d);
    label->setObjectName(QStringLiteral("prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, qMax(1, grid->columnCount()));
}

// Return answers the action button and Escape the cancel button; the alternate button (the one
// that loses work, "Don't Save") gets a key of its own: its first letter, with or without Alt.
// The caption reads as written.
QString withMnemonic(const QString &caption)
{
    QString text = caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetterOrNumber()) {
            text.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return text;
}

void configure(QFileDialog &d, const FileRequest &r)
{
    // Qt's own dialog, the same on every desktop, so the prompt can be shown in it.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!r.title.isEmpty())
        d.setWindowTitle(r.title);
    if (!r.filter.isEmpty())
        d.setNameFilter(r.filter);
    if (!r.actionCaption.isEmpty())
        d.setLabelText(QFileDialog::Accept, r.actionCaption);
    if (!r.prompt.isEmpty())
        addPrompt(d, r.prompt);
}

class QtProvider final : public Provider
{
public:
    void message(QWidget *parent, const QString &text, const QString &detail) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Flexigraph"), text, QMessageBox::Ok,
                        parent);
        box.setTextFormat(Qt::PlainText);
        // A detail such as a file's name is shown as it is, never read as markup.
        setPlainInformativeText(&box, detail);
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        box.exec();
    }

    Answer alert(QWidget *parent, const Alert &a) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(QStringLiteral("Flexigraph"));
        box.setIcon(qtIcon(a.icon));
        box.setTextFormat(Qt::PlainText);
        box.setText(a.message);
        setPlainInformativeText(&box, a.explanation);
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        QPushButton *action = box.addButton(a.actionCaption, QMessageBox::AcceptRole);
        QPushButton *alternate = nullptr;
        if (!a.alternateCaption.isEmpty())
            alternate =
                box.addButton(withMnemonic(a.alternateCaption), QMessageBox::DestructiveRole);
        QPushButton *cancel = nullptr;
        if (a.cancelVisible)
            cancel = box.addButton(a.cancelCaption, QMessageBox::RejectRole);
        box.setDefaultButton(action);
        box.setEscapeButton(cancel ? static_cast<QAbstractButton *>(cancel) : action);
        box.exec();
        const QAbstractButton *clicked = box.clickedButton();
        if (clicked == action)
            return Answer::Action;
        if (alternate && clicked == alternate)
            return Answer::Alternate;
        return Answer::Cancel;
    }

    QString saveFile(QWidget *parent, const FileRequest &r) override
    {
        QFileDialog d(parent);
        configure(d, r);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        if (!r.defaultSuffix.isEmpty()) {
            d.setDefaultSuffix(r.defaultSuffix);
            // Qt's own dialog adds the extension before it asks whether to replace a file; a
            // desktop's dialog asks about the name as typed and gets the extension only after,
            // so it could replace a file without asking.
            d.setOption(QFileDialog::DontUseNativeDialog, true);
        }
        // The folder is opened, never selected as if it were the file: without a suggested name
        // the name field stays empty.
        d.setDirectory(r.directory.isEmpty() ? documentsFolder() : r.directory);
        if (!r.suggestedName.isEmpty())
            d.selectFile(r.suggestedName);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        return d.selectedFiles().constFirst();
    }

    QString openFile(QWidget *parent, const FileRequest &r) override
    {
        QFileDialog d(parent);
        configure(d, r);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDirectory(r.directory.isEmpty() ? documentsFolder() : r.directory);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        return d.selectedFiles().constFirst();
    }

    std::optional<QColor> color(QWidget *parent, const QString &title,
                                const QColor &initial) override
    {
        const QColor c = QColorDialog::getColor(initial, parent, title);
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

Provider *installed = nullptr;

} // namespace

Provider::~Provider() = default;

void Provider::beep()
{
    QApplication::beep();
}

Provider &provider()
{
    static QtProvider qt;
    return installed ? *installed : qt;
}

void setProvider(Provider *p)
{
    installed = p;
}

void setPlainInformativeText(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    // Qt gives the informative text a label of its own, which takes whatever looks like markup
    // for markup, whatever the box's text format: a name or a version from outside would be.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

QString quoted(const QString &text)
{
    constexpr int longest = 40;
    const QString line = OneLineTyped(text);
    const auto inQuotes = [](QStringView t) {
        return QLatin1Char('"') + t.toString() + QLatin1Char('"');
    };
    // Counted in characters as the user sees them: a letter with its accents, or a character
    // outside the BMP, is one, and is never cut in two.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype cut = 0;
    for (int n = 0; n < longest - 1; ++n) {
        cut = characters.toNextBoundary();
        if (cut < 0)
            return inQuotes(line);
    }
    // A text of exactly the longest length is shown whole.
    if (characters.toNextBoundary() < 0 || characters.toNextBoundary() < 0)
        return inQuotes(line);
    return inQuotes(QStringView(line).left(cut).toString() + QChar(0x2026));
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

} // namespace Dialogs
