/*
 * Tests StandardValidator, its FileExistValidator subclass and RegExpValidator through
 * AbstractValidator::validate, which returns a code and may write a message. A Setup value
 * describes one validator and create builds it, so a single data table covers every rule and the
 * order between rules: null handling, white space, length, deny list, Russian letters, file
 * existence and regular expressions. A recording translator shows which source text each message
 * is looked up under. The defaults and init of StandardValidator are checked last.
 */
#include "panelry/fileexistvalidator.h"
#include "panelry/regexpvalidator.h"
#include "panelry/standardvalidator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

namespace {

// Selects which validator class create builds.
enum class Kind { Standard, FileExist, RegExp };

// How one validator of the table is set up.
struct Setup
{
    Kind kind = Kind::Standard;
    bool required = false;
    // -1 leaves that length bound unset, matching what a new StandardValidator reports.
    int min = -1;
    int max = -1;
    // true permits white space, and russian below permits Russian letters, as in the
    // StandardValidator defaults.
    bool whiteSpace = true;
    bool russian = true;
    // Only the StandardValidator kinds receive the deny list; pattern and description only reach
    // RegExpValidator.
    QStringList denyList;
    QString pattern;
    QString description;
};

// Initial value of the message argument. A row expecting it checks that the validator wrote no
// message.
const QString untouched = QStringLiteral("untouched");
// Ten digits whose first digit is not zero.
const QString agentNumber = QStringLiteral("^[1-9]{1,1}\\d{9,9}$");

// Each builder starts from the defaults and changes only the fields it names.
Setup standard(bool required = false)
{
    Setup setup;
    setup.required = required;
    return setup;
}

Setup lengths(int min, int max)
{
    Setup setup;
    setup.min = min;
    setup.max = max;
    return setup;
}

// Forbids both white space and Russian letters.
Setup strict()
{
    Setup setup;
    setup.whiteSpace = false;
    setup.russian = false;
    return setup;
}

// Russian letters stay allowed by default, so deny-list rows are not decided by the letter rule.
Setup denying(const QStringList &list, bool russian = true)
{
    Setup setup;
    setup.denyList = list;
    setup.russian = russian;
    return setup;
}

Setup fileExist(bool required = false)
{
    Setup setup;
    setup.kind = Kind::FileExist;
    setup.required = required;
    return setup;
}

Setup regExp(const QString &pattern, bool required, const QString &description = QString())
{
    Setup setup;
    setup.kind = Kind::RegExp;
    setup.pattern = pattern;
    setup.required = required;
    setup.description = description;
    return setup;
}

// RegExpValidator is built on its own path with setRegExp, setRequered and setDescription. The
// other two kinds share StandardValidator's setters, so a FileExistValidator also receives the
// range, white-space, Russian and deny-list settings.
std::unique_ptr<AbstractValidator> create(const Setup &setup)
{
    if (setup.kind == Kind::RegExp) {
        auto validator = std::make_unique<RegExpValidator>(nullptr);
        validator->setRegExp(setup.pattern);
        validator->setRequered(setup.required);
        validator->setDescription(setup.description);
        return validator;
    }
    std::unique_ptr<StandardValidator> validator;
    if (setup.kind == Kind::FileExist)
        validator = std::make_unique<FileExistValidator>(setup.required, nullptr);
    else
        validator = std::make_unique<StandardValidator>(setup.required, nullptr);
    validator->setRange(setup.min, setup.max);
    validator->setWhiteSpaceEnabled(setup.whiteSpace);
    validator->setRussianEnabled(setup.russian);
    validator->setDenyList(setup.denyList);
    return validator;
}

// Records which texts are looked up and marks each translation with its
// context, so that a test sees the translation in use.
class RecordingTranslator : public QTranslator
{
public:
    // Stores the last lookup as "context|source" and returns "context: source". A test thus sees
    // both the key the validator asked for and that the returned text was used. The disambiguation
    // and count arguments are ignored.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        requested = QStringLiteral("%1|%2").arg(QLatin1String(context), QLatin1String(sourceText));
        return QLatin1String(context) + QLatin1String(": ") + QLatin1String(sourceText);
    }
    // Reports itself non-empty, so the translator counts as holding translations.
    bool isEmpty() const override { return false; }

    // Mutable because translate is const. It holds only the most recent lookup, so each row must
    // trigger its checked message last.
    mutable QString requested;
};

} // namespace

// Registers Setup as a meta-type so it can be a QTest data column.
Q_DECLARE_METATYPE(Setup)

class TestValidators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void validate_data();
    void validate();
    void translatedMessages_data();
    void translatedMessages();
    void standardDefaultsAndInit();

private:
    QString withPaths(QString value) const;

    QTemporaryDir folder_;
    QString previousCurrent_;
};

// Writes one byte to key.private.key and copies the file to relative.key. The previous working
// directory is saved for cleanupTestCase, and the working directory is then switched to the
// temporary folder so bare names such as relative.key resolve there.
void TestValidators::initTestCase()
{
    QVERIFY(folder_.isValid());
    QFile file(folder_.filePath("key.private.key"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QVERIFY(QFile::copy(file.fileName(), folder_.filePath("relative.key")));
    previousCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_.path()));
}

void TestValidators::cleanupTestCase()
{
    QDir::setCurrent(previousCurrent_);
}

// Replaces every "<folder>" in the value with the temporary folder's path. The value is taken by
// copy because replace edits in place.
QString TestValidators::withPaths(QString value) const
{
    return value.replace("<folder>", folder_.path());
}

// Each failure code comes paired with its message in the rows. Code 0 always comes with the
// untouched message, so a passing value leaves the message alone.
void TestValidators::validate_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString notFilled = "Not filled";
    const QString spaces = "Contains spaces";
    const QString russian = "Contains russian letters";
    // U+00A0, a no-break space, which the rows expect to count as white space.
    const QString nbsp = QString(QChar(0x00a0));

    // required and null
    QTest::newRow("required null") << standard(true) << QVariant() << 3 << notFilled;
    QTest::newRow("optional null") << standard() << QVariant() << 0 << untouched;
    // An empty string is not null, so a required validator accepts "". A null value with an
    // optional validator skips every other check, even the strict ones.
    QTest::newRow("empty string is not null") << standard(true) << QVariant("") << 0 << untouched;
    QTest::newRow("null skips every rule") << strict() << QVariant() << 0 << untouched;

    // white space
    QTest::newRow("blank inside") << strict() << QVariant("ab c") << 6 << spaces;
    QTest::newRow("tab") << strict() << QVariant("ab\tc") << 6 << spaces;
    QTest::newRow("no-break space") << strict() << QVariant("ab" + nbsp) << 6 << spaces;
    QTest::newRow("spaces allowed") << standard() << QVariant(" a b ") << 0 << untouched;
    // With min 10 and spaces forbidden, "a b" fails on spaces rather than length, so white space
    // is checked first.
    Setup spacesAndLength = strict();
    spacesAndLength.min = 10;
    QTest::newRow("spaces before length") << spacesAndLength << QVariant("a b") << 6 << spaces;

    // length, the three forms
    const QString range = "Invalid range: min length 3, max length 5";
    QTest::newRow("range too short") << lengths(3, 5) << QVariant("ab") << 1 << range;
    QTest::newRow("range too long") << lengths(3, 5) << QVariant("abcdef") << 1 << range;
    QTest::newRow("range bounds") << lengths(3, 5) << QVariant("abc") << 0 << untouched;
    QTest::newRow("range upper bound") << lengths(3, 5) << QVariant("abcde") << 0 << untouched;
    // With only one bound set, the message names only that bound; min 1 rejects "" with "Min
    // length 1".
    QTest::newRow("min only") << lengths(1, -1) << QVariant("") << 1 << "Min length 1";
    QTest::newRow("max only") << lengths(-1, 5) << QVariant("abcdef") << 1 << "Max length 5";
    // The integer 1234 is measured as the text "1234": four characters, over the max of 2.
    QTest::newRow("number as text") << lengths(-1, 2) << QVariant(1234) << 1 << "Max length 2";

    // deny list
    QTest::newRow("denied ignoring case")
        << denying({ "ADMIN" }) << QVariant("admin") << 5 << "Not unique";
    QTest::newRow("deny list second entry")
        << denying({ "x", "Root" }) << QVariant("rOOT") << 5 << "Not unique";
    // Deny-list matching ignores case but covers the whole value, so "admin1" is accepted.
    QTest::newRow("denied word and digit")
        << denying({ "ADMIN" }) << QVariant("admin1") << 0 << untouched;
    // Russian letters are forbidden here, yet the row expects "Not unique", so the deny list is
    // checked before the Russian rule.
    QTest::newRow("deny list before russian")
        << denying({ QString::fromUtf8("\u0434\u0430") }, false)
        << QVariant(QString::fromUtf8("\u0414\u0410")) << 5 << "Not unique";

    // Russian letters
    QTest::newRow("small russian")
        << strict() << QVariant(QString::fromUtf8("ab\u044f")) << 4 << russian;
    QTest::newRow("capital russian")
        << strict() << QVariant(QString::fromUtf8("\u0410bc")) << 4 << russian;
    // This row expects these letters to pass even with Russian letters disabled.
    QTest::newRow("yo allowed") << strict() << QVariant(QString::fromUtf8("\u0451\u0401x")) << 0
                                << untouched;
    QTest::newRow("russian allowed")
        << standard() << QVariant(QString::fromUtf8("\u0436")) << 0 << untouched;

    // file exists
    const QString fileNotFound = "File not found";
    QTest::newRow("existing file")
        << fileExist() << QVariant("<folder>/key.private.key") << 0 << untouched;
    // A directory path exists but is not a file, so it fails.
    QTest::newRow("folder is not a file")
        << fileExist() << QVariant("<folder>") << 7 << fileNotFound;
    QTest::newRow("missing file") << fileExist() << QVariant("<folder>/none.key") << 7
                                  << fileNotFound;
    // Relative names resolve against the working directory set in initTestCase.
    QTest::newRow("relative existing") << fileExist() << QVariant("relative.key") << 0 << untouched;
    QTest::newRow("relative missing") << fileExist() << QVariant("none.key") << 7 << fileNotFound;
    QTest::newRow("file empty value") << fileExist() << QVariant("") << 7 << fileNotFound;
    // An optional FileExistValidator fails a null value with "File not found", unlike
    // StandardValidator; only the required case reports "Not filled".
    QTest::newRow("file optional null") << fileExist() << QVariant() << 7 << fileNotFound;
    QTest::newRow("file required null") << fileExist(true) << QVariant() << 3 << notFilled;

    // regular expression
    const QString agentText = "Agent number: ten digits";
    QTest::newRow("regexp required null")
        << regExp(agentNumber, true) << QVariant() << 3 << notFilled;
    QTest::newRow("regexp match") << regExp(agentNumber, true) << QVariant("1234567890") << 0
                                  << untouched;
    QTest::newRow("regexp leading zero")
        << regExp(agentNumber, true) << QVariant("0234567890") << 7 << "Invalid format";
    // A description replaces the default "Invalid format" message.
    QTest::newRow("regexp description")
        << regExp(agentNumber, true, agentText) << QVariant("0234567890") << 7 << agentText;
    QTest::newRow("regexp partial match")
        << regExp(agentNumber, true) << QVariant("12345678901") << 7 << "Invalid format";
    // An optional null value is checked like an empty text: the ten-digit pattern fails, while \d*
    // passes in the next row.
    QTest::newRow("regexp optional null")
        << regExp(agentNumber, false) << QVariant() << 7 << "Invalid format";
    QTest::newRow("regexp optional null matching empty")
        << regExp("\\d*", false) << QVariant() << 0 << untouched;
    // An invalid pattern fails every value, even its own text.
    QTest::newRow("regexp invalid pattern")
        << regExp("([", false) << QVariant("([") << 7 << "Invalid format";
    // Matching is case sensitive.
    QTest::newRow("regexp case-sensitive")
        << regExp("[a-z]+", false) << QVariant("ABC") << 7 << "Invalid format";
}

void TestValidators::validate()
{
    QFETCH(Setup, setup);
    QFETCH(QVariant, value);
    QFETCH(int, code);
    QFETCH(QString, message);

    // Only string values get the "<folder>" substitution; the null and integer rows pass through
    // unchanged.
    if (value.type() == QVariant::String)
        value = withPaths(value.toString());
    std::unique_ptr<AbstractValidator> validator = create(setup);
    // Pre-filling the message with untouched lets a row tell "no message written" apart from an
    // empty message.
    QString written = untouched;
    QCOMPARE(validator->validate(value, written), code);
    QCOMPARE(written, message);
}

// requested is the context|source key the validator looks up, with %1 and %2 still unfilled.
// message is the returned translation after the bounds are filled in. The max-only text uses %2
// and gets the max, for example "Max length 1".
void TestValidators::translatedMessages_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("message");

    QTest::newRow("not filled") << standard(true) << QVariant() << "StandardValidator|Not filled"
                                << "StandardValidator: Not filled";
    QTest::newRow("spaces") << strict() << QVariant("a b") << "StandardValidator|Contains spaces"
                            << "StandardValidator: Contains spaces";
    QTest::newRow("range") << lengths(3, 5) << QVariant("ab")
                           << "StandardValidator|Invalid range: min length %1, max length %2"
                           << "StandardValidator: Invalid range: min length 3, max length 5";
    QTest::newRow("min") << lengths(3, -1) << QVariant("ab") << "StandardValidator|Min length %1"
                         << "StandardValidator: Min length 3";
    QTest::newRow("max") << lengths(-1, 1) << QVariant("ab") << "StandardValidator|Max length %2"
                         << "StandardValidator: Max length 1";
    QTest::newRow("not unique") << denying({ "a" }) << QVariant("A")
                                << "StandardValidator|Not unique"
                                << "StandardValidator: Not unique";
    QTest::newRow("russian") << strict() << QVariant(QString::fromUtf8("\u0431"))
                             << "StandardValidator|Contains russian letters"
                             << "StandardValidator: Contains russian letters";
    QTest::newRow("file") << fileExist() << QVariant("none.key")
                          << "FileExistValidator|File not found"
                          << "FileExistValidator: File not found";
    QTest::newRow("regexp") << regExp("x", false) << QVariant("y")
                            << "RegExpValidator|Invalid format"
                            << "RegExpValidator: Invalid format";
}

void TestValidators::translatedMessages()
{
    QFETCH(Setup, setup);
    QFETCH(QVariant, value);
    QFETCH(QString, requested);
    QFETCH(QString, message);
    RecordingTranslator translator;
    // The translator lives on the stack and is installed for exactly one validation.
    QCoreApplication::installTranslator(&translator);
    QString written;
    create(setup)->validate(value, written);
    // It is removed before the comparisons, because a failing QCOMPARE returns early and would
    // otherwise leave a destroyed translator installed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translator.requested, requested);
    QCOMPARE(written, message);
}

// Besides the defaults, this checks that init(true, 2, 8) sets required and the range. It also
// turns Russian letters and white space back on after they were disabled just before.
void TestValidators::standardDefaultsAndInit()
{
    StandardValidator validator(nullptr);
    QVERIFY(!validator.requred());
    QVERIFY(validator.russianEnabled());
    QVERIFY(validator.whiteSpaceEnabled());
    QCOMPARE(validator.minLength(), -1);
    QCOMPARE(validator.maxLength(), -1);
    QVERIFY(validator.denyList().isEmpty());

    validator.setRussianEnabled(false);
    validator.setWhiteSpaceEnabled(false);
    validator.init(true, 2, 8);
    QVERIFY(validator.requred());
    QVERIFY(validator.russianEnabled());
    QVERIFY(validator.whiteSpaceEnabled());
    QCOMPARE(validator.minLength(), 2);
    QCOMPARE(validator.maxLength(), 8);

    // RegExpValidator starts with an empty pattern, is not required and has no description.
    RegExpValidator regExp(nullptr);
    QVERIFY(regExp.regExp().isEmpty());
    QVERIFY(!regExp.requered());
    QVERIFY(regExp.description().isEmpty());
}

// QTEST_MAIN supplies main, and the .moc include is needed for the Q_OBJECT class declared in this
// .cpp file.
QTEST_MAIN(TestValidators)
#include "tst_validators.moc"
