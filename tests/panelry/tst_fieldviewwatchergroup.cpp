/*
 * Unit tests for FieldViewWatcherGroup, which combines several FieldViewWatchers into one State of
 * valid and changed and lists the validator descriptions of failing fields. For every test, init
 * builds two fields that share one required StandardValidator. The login field is filled with
 * "operator" and its watcher has the same source value, so it starts valid and unchanged; the
 * password field is empty, so it starts invalid. The tests then change the fields and check the
 * group's state, its stageChanged emissions and its description list.
 */
#include "panelry/fieldviewwatchergroup.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/standardvalidator.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

FieldViewWatcherGroup::State stateOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).first().value<FieldViewWatcherGroup::State>();
}

} // namespace

class TestFieldViewWatcherGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneInvalidOfTwo();
    void descriptionsInAddOrder();
    void deletedWatcherIsDropped();
    void removedWatcherIsNoLongerHeard();

private:
    LineEditInputFieldView *m_login = nullptr;
    LineEditInputFieldView *m_password = nullptr;
    StandardValidator *m_required = nullptr;
    FieldViewWatcher *m_loginWatcher = nullptr;
    FieldViewWatcher *m_passwordWatcher = nullptr;
};

// Runs before each test, and cleanup undoes it afterwards, so every test starts from the same two
// watchers.
void TestFieldViewWatcherGroup::init()
{
    m_login = new LineEditInputFieldView;
    m_password = new LineEditInputFieldView;
    m_required = new StandardValidator(true, nullptr);
    m_login->setValue(QStringLiteral("operator"));
    m_loginWatcher = new FieldViewWatcher(m_login, m_required, QStringLiteral("operator"), true);
    m_passwordWatcher = new FieldViewWatcher(m_password, m_required, true);
}

void TestFieldViewWatcherGroup::cleanup()
{
    // Watchers are deleted before the fields and the validator they refer to. Deleting
    // m_passwordWatcher does nothing when a test has already deleted it and set it to nullptr.
    delete m_loginWatcher;
    delete m_passwordWatcher;
    delete m_login;
    delete m_password;
    delete m_required;
}

void TestFieldViewWatcherGroup::oneInvalidOfTwo()
{
    FieldViewWatcherGroup group;
    // An empty group counts as valid and unchanged.
    QVERIFY(!group.state().changed);
    QVERIFY(group.state().valid);
    group.addFieldWatcher(m_loginWatcher);
    group.addFieldWatcher(m_passwordWatcher);
    QVERIFY(!group.state().valid);
    QVERIFY(!group.state().changed);
    QSignalSpy spy(&group, &FieldViewWatcherGroup::stageChanged);

    // Filling the password makes the group valid without making it changed, in one emission.
    m_password->setValue(QStringLiteral("secret"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(stateOf(spy, 0).valid);
    QVERIFY(!stateOf(spy, 0).changed);

    // The login now differs from its source "operator", so changed turns true.
    m_login->setValue(QStringLiteral("another"));
    QCOMPARE(spy.count(), 2);
    QVERIFY(stateOf(spy, 1).valid);
    QVERIFY(stateOf(spy, 1).changed);

    // The group is still valid and still changed, so it does not emit again.
    m_password->setValue(QStringLiteral("longer secret"));
    QCOMPARE(spy.count(), 2);
}

void TestFieldViewWatcherGroup::descriptionsInAddOrder()
{
    FieldViewWatcherGroup group;
    group.addFieldWatcher(m_passwordWatcher);
    group.addFieldWatcher(m_loginWatcher);
    // Emptying the login makes both fields fail, so both appear in the order the watchers were
    // added, not in field order.
    m_login->setValue(QString());

    const auto list = group.validatorDescriptionList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).first, m_password);
    QCOMPARE(list.at(0).second, QStringLiteral("Not filled"));
    QCOMPARE(list.at(1).first, m_login);

    // A field that becomes valid drops out of the list.
    m_password->setValue(QStringLiteral("secret"));
    QCOMPARE(group.validatorDescriptionList().size(), 1);
    QCOMPARE(group.validatorDescriptionList().first().first, m_login);
}

void TestFieldViewWatcherGroup::deletedWatcherIsDropped()
{
    FieldViewWatcherGroup group;
    group.addFieldWatcher(m_loginWatcher);
    group.addFieldWatcher(m_passwordWatcher);
    QSignalSpy spy(&group, &FieldViewWatcherGroup::stageChanged);

    // Deleting an added watcher makes the group drop it and emit once; only the valid login
    // remains.
    delete m_passwordWatcher;
    m_passwordWatcher = nullptr;
    QCOMPARE(spy.count(), 1);
    QVERIFY(stateOf(spy, 0).valid);
    QVERIFY(group.validatorDescriptionList().isEmpty());
    // These calls must not touch the deleted watcher.
    group.updateValidatorDescription();
    group.updateState();
    QVERIFY(group.state().valid);
}

void TestFieldViewWatcherGroup::removedWatcherIsNoLongerHeard()
{
    FieldViewWatcherGroup group;
    group.addFieldWatcher(m_loginWatcher);
    group.addFieldWatcher(m_passwordWatcher);
    // removeField takes the watcher, not the field. The group re-evaluates at once and becomes
    // valid.
    group.removeField(m_passwordWatcher);
    QVERIFY(group.state().valid);
    QSignalSpy spy(&group, &FieldViewWatcherGroup::stageChanged);

    // Neither filling nor emptying the removed password field reaches the group.
    m_password->setValue(QStringLiteral("secret"));
    m_password->setValue(QString());
    QCOMPARE(spy.count(), 0);
    QVERIFY(group.state().valid);
}

QTEST_MAIN(TestFieldViewWatcherGroup)
#include "tst_fieldviewwatchergroup.moc"
