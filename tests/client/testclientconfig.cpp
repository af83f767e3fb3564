/*
 * Unit tests for ClientConfig's Qt properties. They check that a new config is empty, that the
 * declared properties come in a fixed order, and that each property written through the
 * meta-object reads back through its accessor, while values set through the setters read back
 * through the properties.
 */
#include "client/clientconfig.h"

#include <QMetaProperty>
#include <QtTest>

class TestClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void propertiesInOrder();
    void propertiesMatchAccessors_data();
    void propertiesMatchAccessors();
};

void TestClientConfig::startsEmpty()
{
    const ClientConfig config(nullptr);
    QVERIFY(config.urlScheme().isEmpty());
    QVERIFY(config.hostName().isEmpty());
    QVERIFY(config.baseUrlPath().isEmpty());
    QCOMPARE(config.port(), 0);
    QCOMPARE(config.ignoreSslErrors(), false);
}

void TestClientConfig::propertiesInOrder()
{
    const QMetaObject &meta = ClientConfig::staticMetaObject;
    QStringList names;
    // propertyOffset() skips the properties inherited from QObject, such as objectName, so only
    // the class's own properties are listed, in declaration order.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    QCOMPARE(
        names, (QStringList { "urlScheme", "hostName", "port", "baseUrlPath", "ignoreSslErrors" }));
}

void TestClientConfig::propertiesMatchAccessors_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("urlScheme") << QByteArray("urlScheme") << QVariant("https");
    QTest::newRow("hostName") << QByteArray("hostName") << QVariant("agent.example.test");
    QTest::newRow("port") << QByteArray("port") << QVariant(443);
    QTest::newRow("baseUrlPath") << QByteArray("baseUrlPath") << QVariant("/api/v2");
    QTest::newRow("ignoreSslErrors") << QByteArray("ignoreSslErrors") << QVariant(true);
}

void TestClientConfig::propertiesMatchAccessors()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    // Maps a property name to its accessor. Any name not matched falls through to ignoreSslErrors,
    // the last data row.
    const auto accessorValue = [&property](const ClientConfig &config) -> QVariant {
        if (property == "urlScheme")
            return config.urlScheme();
        if (property == "hostName")
            return config.hostName();
        if (property == "port")
            return config.port();
        if (property == "baseUrlPath")
            return config.baseUrlPath();
        return config.ignoreSslErrors();
    };

    ClientConfig writtenByProperty;
    // QObject::setProperty returns true only when a declared property accepted the value. An
    // unknown name would make a dynamic property and return false.
    QVERIFY(writtenByProperty.setProperty(property.constData(), value));
    QCOMPARE(accessorValue(writtenByProperty), value);

    // Every setter gets the same value as its data row, so whichever row runs, the property read
    // must equal that row's value.
    ClientConfig writtenBySetter;
    writtenBySetter.setUrlScheme("https");
    writtenBySetter.setHostName("agent.example.test");
    writtenBySetter.setPort(443);
    writtenBySetter.setBaseUrlPath("/api/v2");
    writtenBySetter.setIgnoreSslErrors(true);
    QCOMPARE(writtenBySetter.property(property.constData()), value);
}

QTEST_GUILESS_MAIN(TestClientConfig)

#include "testclientconfig.moc"
