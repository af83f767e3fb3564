#include "includechecker.h"
#include "includerules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// A small tree under a temporary folder: path -> content.
using Tree = QMap<QString, QString>;

bool writeTree(const QString &root, const Tree &tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        QFile file(path);
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
            return false;
        file.write(it.value().toUtf8());
    }
    return true;
}

// The rows of the README's table under "Include direction": folder -> the
// folders it may include, both without the trailing slash.
QMap<QString, QStringList> readmeRules(const QString &readmePath)
{
    QMap<QString, QStringList> rows;
    QFile file(readmePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)/` \\| (.*) \\|$"));
    static const QRegularExpression folder(QStringLiteral("`([^`]+)/`"));
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            inSection = line.endsWith(QLatin1String(" Include direction"));
        const QRegularExpressionMatch match = row.match(line);
        if (!inSection || !match.hasMatch())
            continue;
        QStringList allowed;
        auto it = folder.globalMatch(match.captured(2));
        while (it.hasNext())
            allowed << it.next().captured(1);
        rows.insert(match.captured(1), allowed);
    }
    return rows;
}

} // namespace

class TestIncludeDirection : public QObject
{
    Q_OBJECT

private slots:
    void treeFollowsTheRules();
    void checkerNamesWhatItRefuses_data();
    void checkerNamesWhatItRefuses();
    void readmeShowsTheRules();
};

void TestIncludeDirection::treeFollowsTheRules()
{
    const IncludeRules rules = IncludeRules::read(QStringLiteral(INCLUDE_RULES));
    QVERIFY2(!rules.isEmpty(), qPrintable(rules.error()));
    const QStringList violations = IncludeChecker(QStringLiteral(SOURCE_ROOT), rules).violations();
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

void TestIncludeDirection::checkerNamesWhatItRefuses_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("expected");

    const QString rules = QStringLiteral("low:\nhigh: low\nhigh/part: low\nother: shared\n");
    const Tree base = {{"rules.txt", rules},
                       {"low/a.h", "#pragma once\n"},
                       {"high/b.h", "#pragma once\n"},
                       {"high/part/c.h", "#pragma once\n"},
                       {"shared/d.h", "#pragma once\n"}};
    auto with = [&base](const Tree &more) {
        Tree tree = base;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            tree.insert(it.key(), it.value());
        return tree;
    };

    QTest::newRow("allowed, own folder, generated form, tests and build not read")
        << with({{"high/x.cpp", "#include \"low/a.h\"\n#include \"high/b.h\"\n"
                                "#include \"b.h\"\n#include \"ui_x.h\"\n#include <QtCore>\n"},
                 {"tests/t.cpp", "#include \"high/b.h\"\n"},
                 {"build/gen.cpp", "#include \"high/b.h\"\n"}})
        << QStringList();
    QTest::newRow("upward include")
        << with({{"low/x.cpp", "// one\n#include \"low/a.h\"\n  #  include \"high/b.h\"\n"}})
        << QStringList{"low/x.cpp:3: \"high/b.h\" is in high/, which low/ may not include "
                       "(it may include only its own folder)"};
    QTest::newRow("angle brackets: the tree's own folders checked, system headers not")
        << with({{"low/x.cpp", "#include <QString>\n#include <openssl/rsa.h>\n"
                               "#include <low/a.h>\n#include <high/b.h>\n"},
                 {"high/x.cpp", "#include <low/gone.h>\n"}})
        << QStringList{"high/x.cpp:1: <low/gone.h> is not found",
                       "low/x.cpp:4: <high/b.h> is in high/, which low/ may not include "
                       "(it may include only its own folder)"};
    QTest::newRow("a sub-folder is a folder of its own")
        << with({{"high/part/x.cpp", "#include \"high/b.h\"\n"}})
        << QStringList{"high/part/x.cpp:1: \"high/b.h\" is in high/, which high/part/ may not "
                       "include (it may include low/)"};
    QTest::newRow("a bare name found in another folder")
        << with({{"low/x.cpp", "#include \"c.h\"\n"}})
        << QStringList{"low/x.cpp:1: \"c.h\" is in high/part/, which low/ may not include "
                       "(it may include only its own folder)"};
    QTest::newRow("a folder named only as allowed may be included")
        << with({{"other/x.cpp", "#include \"d.h\"\n"}}) << QStringList();
    QTest::newRow("source in a folder without a rule")
        << with({{"stray/x.cpp", "#include \"low/a.h\"\n"}})
        << QStringList{"stray/x.cpp:1: its folder has no include rule"};
    QTest::newRow("missing and unruled targets")
        << with({{"high/x.cpp", "#include \"low/gone.h\"\n#include \"shared/../stray/e.h\"\n"},
                 {"stray/e.h", ""}})
        << QStringList{"high/x.cpp:1: \"low/gone.h\" is not found",
                       "high/x.cpp:2: \"shared/../stray/e.h\" lies in a folder without a rule"};
}

void TestIncludeDirection::checkerNamesWhatItRefuses()
{
    QFETCH(Tree, tree);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeTree(root.path(), tree));
    const IncludeRules rules = IncludeRules::read(root.filePath(QStringLiteral("rules.txt")));
    QVERIFY2(!rules.isEmpty(), qPrintable(rules.error()));
    QCOMPARE(IncludeChecker(root.path(), rules).violations(), expected);
}

void TestIncludeDirection::readmeShowsTheRules()
{
    const IncludeRules rules = IncludeRules::read(QStringLiteral(INCLUDE_RULES));
    QVERIFY2(!rules.isEmpty(), qPrintable(rules.error()));
    QMap<QString, QStringList> expected;
    for (const QString &folder : rules.folders())
        expected.insert(folder, rules.allowedFrom(folder));
    QCOMPARE(readmeRules(QStringLiteral(SOURCE_ROOT "/README.md")), expected);
}

QTEST_GUILESS_MAIN(TestIncludeDirection)
#include "testincludedirection.moc"
