/*
 * Unit tests for FieldViewWatcher, which checks one field view against a validator and an optional
 * source value. Each test builds a LineEditInputFieldView, attaches a watcher, changes the field
 * with setValue, and then checks three things: the watcher's State (result, description, changed),
 * the stageChanged emissions recorded by QSignalSpy, and what the watcher writes to the field's
 * maket (the required mark, the caption highlight and the description). EchoValidator gives
 * failures whose text differs while the result code stays 7. That lets a test tell a refreshed
 * message from a kept one.
 */
#include "panelry/abstractmaketfieldview.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/standardvalidator.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Fails every value with a message that names the value, so that two
// failures share a result code but not their text.
class EchoValidator : public AbstractValidator
{
public:
    explicit EchoValidator(QObject *parent = nullptr) : AbstractValidator(parent) { }

    // Returns 0 for exactly "good" and leaves message untouched. Otherwise it writes prefix plus
    // the value and returns 7, so "one" yields "bad: one".
    int validate(const QVariant &value, QString &message) override
    {
        if (value.toString() == QLatin1String("good"))
            return 0;
        message = prefix + value.toString();
        return 7;
    }

    // Public so a test can change it between validations and see whether the watcher asks the
    // validator again.
    QString prefix = QStringLiteral("bad: ");
};

// Reads the State carried as the first argument of the index-th recorded emission; index must be
// below spy.count().
FieldViewWatcher::State stateOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).first().value<FieldViewWatcher::State>();
}

} // namespace

class TestFieldViewWatcher : public QObject
{
    Q_OBJECT

private slots:
    void requiredEmptyFieldShowsMarkAndHighlight();
    void changedFollowsTheSourceValue_data();
    void changedFollowsTheSourceValue();
    void sameResultKeepsTheFirstMessage();
    void disabledWatcherIsCleanAndStoresNothing();
    void updateValidatorDescriptionRefreshesOnlyTheMessage();
    void withoutValidatorNothingIsComputedUpfront();
    void descriptionDisplayCanBeSwitchedOff();
};

void TestFieldViewWatcher::requiredEmptyFieldShowsMarkAndHighlight()
{
    LineEditInputFieldView field;
    StandardValidator validator(true, nullptr);
    FieldViewWatcher watcher(&field, &validator, true);
    // An empty field under a required StandardValidator reports result 3 with "Not filled", marks
    // the field required and highlights its caption, yet puts no description on the maket.
    QCOMPARE(watcher.state().result, 3);
    QCOMPARE(watcher.state().description, QStringLiteral("Not filled"));
    QVERIFY(field.maket()->required());
    QVERIFY(field.maket()->isCaptionHighlighted());
    QVERIFY(field.maket()->description().isEmpty());

    QSignalSpy spy(&watcher, &FieldViewWatcher::stageChanged);
    // Filling the field clears both the mark and the highlight in a single emission, with a null
    // description rather than an empty one.
    field.setValue(QStringLiteral("a"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(stateOf(spy, 0).result, 0);
    QVERIFY(stateOf(spy, 0).description.isNull());
    QVERIFY(!field.maket()->required());
    QVERIFY(!field.maket()->isCaptionHighlighted());

    // Further valid text changes nothing that the watcher reports.
    field.setValue(QStringLiteral("ab"));
    field.setValue(QStringLiteral("abc"));
    QCOMPARE(spy.count(), 1);
}

void TestFieldViewWatcher::changedFollowsTheSourceValue_data()
{
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::newRow("same as the source") << QVariant(QStringLiteral("alpha")) << "alpha" << false;
    QTest::newRow("other than the source") << QVariant(QStringLiteral("alpha")) << "beta" << true;
    QTest::newRow("emptied") << QVariant(QStringLiteral("alpha")) << "" << true;
    // Without a source value, changed stays false whatever the text.
    QTest::newRow("no source") << QVariant() << "beta" << false;
}

void TestFieldViewWatcher::changedFollowsTheSourceValue()
{
    QFETCH(QVariant, source);
    QFETCH(QString, text);
    LineEditInputFieldView field;
    // The field already holds "alpha" before the watcher exists, so every row starts out
    // unchanged, including those whose source is "alpha".
    field.setValue(QStringLiteral("alpha"));
    FieldViewWatcher watcher(&field, nullptr, true);
    if (source.isValid())
        watcher.setSourceValue(source);
    QCOMPARE(watcher.sourceValue(), source);
    QVERIFY(!watcher.state().changed);

    field.setValue(text);
    QTEST(watcher.state().changed, "changed");
    // No validator is given, so the result stays 0 in every row.
    QCOMPARE(watcher.state().result, 0);
}

void TestFieldViewWatcher::sameResultKeepsTheFirstMessage()
{
    LineEditInputFieldView field;
    field.setValue(QStringLiteral("good"));
    EchoValidator validator;
    FieldViewWatcher watcher(&field, &validator, true);
    QSignalSpy spy(&watcher, &FieldViewWatcher::stageChanged);

    // Both values fail with code 7. Only the first change emits and reaches the maket, so the
    // field keeps "bad: one" while state() already holds "bad: two".
    field.setValue(QStringLiteral("one"));
    field.setValue(QStringLiteral("two"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(field.maket()->description(), QStringLiteral("bad: one"));
    QCOMPARE(watcher.state().description, QStringLiteral("bad: two"));
    QVERIFY(!field.maket()->required());
}

void TestFieldViewWatcher::disabledWatcherIsCleanAndStoresNothing()
{
    LineEditInputFieldView field;
    field.setValue(QStringLiteral("bad"));
    EchoValidator validator;
    // The extra argument is the source value "good". The field holds "bad", so the watcher starts
    // failed (7) and changed.
    FieldViewWatcher watcher(&field, &validator, QStringLiteral("good"), true);
    QCOMPARE(watcher.state().result, 7);
    QVERIFY(watcher.state().changed);
    QSignalSpy spy(&watcher, &FieldViewWatcher::stageChanged);

    // Disabling emits once with a clean state: unchanged, result 0 and a null description, and the
    // maket description is cleared.
    watcher.setEnabled(false);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!stateOf(spy, 0).changed);
    QCOMPARE(stateOf(spy, 0).result, 0);
    QVERIFY(stateOf(spy, 0).description.isNull());
    QVERIFY(field.maket()->description().isEmpty());

    // While the watcher is disabled, neither refreshing the description nor setting a new value
    // computes anything or emits.
    watcher.updateValidatorDescription();
    QVERIFY(watcher.state().description.isNull());
    field.setValue(QStringLiteral("worse"));
    QCOMPARE(watcher.state().result, 0);
    QCOMPARE(spy.count(), 1);
}

void TestFieldViewWatcher::updateValidatorDescriptionRefreshesOnlyTheMessage()
{
    LineEditInputFieldView field;
    field.setValue(QStringLiteral("x"));
    EchoValidator validator;
    FieldViewWatcher watcher(&field, &validator, true);
    QSignalSpy spy(&watcher, &FieldViewWatcher::stageChanged);

    // Only the validator's text changes. updateValidatorDescription refreshes state().description
    // but leaves the maket's text alone and emits nothing.
    validator.prefix = QStringLiteral("schlecht: ");
    watcher.updateValidatorDescription();
    QCOMPARE(watcher.state().description, QStringLiteral("schlecht: x"));
    QCOMPARE(field.maket()->description(), QStringLiteral("bad: x"));
    QCOMPARE(spy.count(), 0);
}

void TestFieldViewWatcher::withoutValidatorNothingIsComputedUpfront()
{
    LineEditInputFieldView field;
    StandardValidator validator(true, nullptr);
    // The watcher starts disabled (checked below) and without a validator, so it reports result 0
    // and leaves the field unmarked.
    FieldViewWatcher watcher(&field, false, nullptr);
    QCOMPARE(watcher.state().result, 0);
    QVERIFY(!field.maket()->required());
    QVERIFY(!watcher.isEnabled());

    // Enabling and then setting the required validator evaluates the still-empty field at once,
    // giving result 3 and the required mark.
    watcher.setEnabled(true);
    watcher.setValidator(&validator);
    QCOMPARE(watcher.validator(), &validator);
    QCOMPARE(watcher.state().result, 3);
    QVERIFY(field.maket()->required());
}

void TestFieldViewWatcher::descriptionDisplayCanBeSwitchedOff()
{
    LineEditInputFieldView field;
    field.setValue(QStringLiteral("good"));
    EchoValidator validator;
    FieldViewWatcher watcher(&field, &validator, true);
    // With display off, the failure still emits stageChanged, but no description is written to the
    // maket.
    watcher.setValidatorDescriptionDisplayEnabled(false);
    QSignalSpy spy(&watcher, &FieldViewWatcher::stageChanged);

    field.setValue(QStringLiteral("bad"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(field.maket()->description().isEmpty());
}

QTEST_MAIN(TestFieldViewWatcher)
#include "tst_fieldviewwatcher.moc"
