// Reads every #include of the program and its tests and fails when one points up a floor or
// sideways where the floors forbid it. News travels up by signals; an include never does.
//
//   top      main.cpp                              app
//   5        app                                   everything below
//   4        document, console, prefs, windows     floors 1-3, never each other
//   3        editor, automation                    floors 1-2, never each other
//   2        ui, menus                             floor 1, never each other
//   1        core, model, osc                      model may use core; osc stands alone
//
// Quoted includes name their folder from src/ ("model/cCurve.h"); only test helpers and generated
// .moc files are included by bare name. A test's helpers lie beside it, or in the test folder of
// a floor its own folder may include (the application's tests use the console tests' stand-in
// console; the document tests may not).

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QStringList floor1 = {QStringLiteral("core"), QStringLiteral("model"), QStringLiteral("osc")};
const QStringList floor2 = {QStringLiteral("ui"), QStringLiteral("menus")};
const QStringList floor3 = {QStringLiteral("editor"), QStringLiteral("automation")};
const QStringList floor4 = {QStringLiteral("document"), QStringLiteral("console"),
                            QStringLiteral("prefs"), QStringLiteral("windows")};

// What the code in each folder may include, besides its own folder.
const QHash<QString, QStringList> &allowed()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        t[QStringLiteral("core")] = {};
        t[QStringLiteral("model")] = {QStringLiteral("core")};
        t[QStringLiteral("osc")] = {};
        for (const QString &f : floor2)
            t[f] = floor1;
        for (const QString &f : floor3)
            t[f] = floor1 + floor2;
        for (const QString &f : floor4)
            t[f] = floor1 + floor2 + floor3;
        t[QStringLiteral("app")] = floor1 + floor2 + floor3 + floor4;
        t[QStringLiteral("main")] = {QStringLiteral("app")};
        return t;
    }();
    return table;
}

bool mayInclude(const QString &from, const QString &to)
{
    return from == to || allowed().value(from).contains(to);
}

struct Include
{
    QString file; // relative to the source root
    int line;
    QString target;
};

QList<Include> includesUnder(const QString &root, const QString &top)
{
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> out;
    QDirIterator it(root + QLatin1Char('/') + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            const auto m = quoted.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                out.append({path.mid(root.size() + 1), line, m.captured(1)});
        }
    }
    return out;
}

// The folder a file of src/ or tests/ belongs to: "src/model/cCurve.cpp" -> "model",
// "src/main.cpp" -> "main".
QString folderOf(const QString &file)
{
    const QStringList parts = file.split(QLatin1Char('/'));
    if (parts.size() == 2)
        return parts[0] == QLatin1String("src") ? QStringLiteral("main") : QString();
    return parts[1];
}

// Empty when the include is fine, else why not.
QString verdict(const Include &inc, const QString &root)
{
    const QString from = folderOf(inc.file);
    if (inc.target.endsWith(QLatin1String(".moc")))
        return {};
    const int slash = inc.target.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        if (!inc.file.startsWith(QLatin1String("tests/")))
            return QStringLiteral("names no folder");
        const QString dir = inc.file.left(inc.file.lastIndexOf(QLatin1Char('/')));
        if (QFile::exists(root + '/' + dir + '/' + inc.target))
            return {};
        if (!from.isEmpty()) {
            for (const QString &other : allowed().value(from)) {
                if (QFile::exists(root + QLatin1String("/tests/") + other + '/' + inc.target))
                    return {};
            }
        }
        return QStringLiteral("names no helper beside it or of a floor below");
    }
    if (!QFile::exists(root + QLatin1String("/src/") + inc.target))
        return QStringLiteral("is not a file under src/");
    const QString to = inc.target.left(slash);
    if (from.isEmpty())
        return {}; // a test beside the floors, such as this one
    if (!mayInclude(from, to))
        return QStringLiteral("points from %1 to %2").arg(from, to);
    return {};
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("ok");
        QTest::newRow("model uses core") << "model"
                                         << "core" << true;
        QTest::newRow("core never uses model") << "core"
                                               << "model" << false;
        QTest::newRow("osc stands alone") << "osc"
                                          << "model" << false;
        QTest::newRow("ui draws the model") << "ui"
                                            << "model" << true;
        QTest::newRow("menus never reach the editor") << "menus"
                                                      << "editor" << false;
        QTest::newRow("editor uses menus") << "editor"
                                           << "menus" << true;
        QTest::newRow("automation beside editor") << "automation"
                                                  << "editor" << false;
        QTest::newRow("document uses editor") << "document"
                                              << "editor" << true;
        QTest::newRow("console never includes document") << "console"
                                                         << "document" << false;
        QTest::newRow("document never includes console") << "document"
                                                         << "console" << false;
        QTest::newRow("windows never include app") << "windows"
                                                   << "app" << false;
        QTest::newRow("app uses windows") << "app"
                                          << "windows" << true;
        QTest::newRow("main only makes the app") << "main"
                                                 << "editor" << false;
        QTest::newRow("main includes app") << "main"
                                           << "app" << true;
    }

    void table()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, ok);
        QCOMPARE(mayInclude(from, to), ok);
    }

    void testHelpers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ok");
        QTest::newRow("beside it") << "tests/console/tst_exportsheet.cpp"
                                   << "TestConsole.h" << true;
        QTest::newRow("of a floor below") << "tests/app/tst_consolelink.cpp"
                                          << "TestConsole.h" << true;
        QTest::newRow("of a folder beside") << "tests/document/tst_documentmenus.cpp"
                                            << "TestConsole.h" << false;
        QTest::newRow("of a floor above") << "tests/console/tst_exportsheet.cpp"
                                          << "AppFixture.h" << false;
        QTest::newRow("no such helper") << "tests/app/tst_consolelink.cpp"
                                        << "Nowhere.h" << false;
        QTest::newRow("program code by bare name") << "src/app/FlexApp.cpp"
                                                   << "TestConsole.h" << false;
    }

    void testHelpers()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(bool, ok);
        const QString why = verdict({file, 1, target}, QStringLiteral(FLEX_SOURCE_DIR));
        QVERIFY2(why.isEmpty() == ok, qPrintable(why));
    }

    void everyIncludePointsDown()
    {
        const QString root = QStringLiteral(FLEX_SOURCE_DIR);
        QStringList faults;
        int seen = 0;
        for (const QString &top : {QStringLiteral("src"), QStringLiteral("tests")}) {
            for (const Include &inc : includesUnder(root, top)) {
                ++seen;
                const QString why = verdict(inc, root);
                if (!why.isEmpty())
                    faults << QStringLiteral("%1:%2: \"%3\" %4")
                                  .arg(inc.file)
                                  .arg(inc.line)
                                  .arg(inc.target, why);
            }
        }
        QVERIFY2(seen > 100, "the source tree was not found");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
