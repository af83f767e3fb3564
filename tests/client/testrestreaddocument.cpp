/*
 * Checks Rest::readDocument, which fills a page, a list or a single entity from a parsed JSON
 * document. It reports whether the top of the document had the kind that target expects. Each case
 * first puts known values in its target, so a failed read can be shown to leave them alone and a
 * good read to add to or overwrite them. A page needs an object with Total, Skip, Take and Values,
 * a list needs an array, and a single entity needs an object.
 */
#include "client/rest/nullitem.h"
#include "client/rest/readdocument.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonDocument parse(const QByteArray &text)
{
    // For empty or broken text fromJson gives a null document, and readDocument is then expected
    // to report false.
    return QJsonDocument::fromJson(text);
}

template<typename T> QStringList ids(const QVector<T> &list)
{
    // Suits any entity whose id is a text, such as location and signature types.
    QStringList result;
    for (const T &entity : list)
        result << entity.id;
    return result;
}

QList<int> pointIds(const QVector<Rest::Point> &points)
{
    QList<int> result;
    for (const Rest::Point &point : points)
        result << point.id;
    return result;
}

// Reads one document into a fresh list of the named kind, after one entry
// that was there before, and gives back whether it read and the ids it holds.
QPair<bool, QStringList> readList(const QString &kind, const QJsonDocument &document)
{
    if (kind == "location types") {
        QVector<Rest::LocationType> list(1);
        list[0].id = "old";
        // The read appends to the vector, so the entry set up before stays first, as every
        // expected list shows.
        const bool ok = Rest::readDocument(document, list);
        return { ok, ids(list) };
    }
    if (kind == "signature types") {
        QVector<Rest::SignatureType> list(1);
        list[0].id = "old";
        const bool ok = Rest::readDocument(document, list);
        return { ok, ids(list) };
    }
    // Point type ids are ints, so the entry set up before is marked by 0 and listed as old.
    // Entries that are read are listed by their number.
    QVector<Rest::PointType> list(1);
    list[0].id = 0;
    const bool ok = Rest::readDocument(document, list);
    QStringList listed;
    for (const Rest::PointType &type : list)
        listed << (type.id == 0 ? QStringLiteral("old") : QString::number(type.id));
    return { ok, listed };
}

} // namespace

class TestRestReadDocument : public QObject
{
    Q_OBJECT

private slots:
    void pointPage_data();
    void pointPage();
    void localityPage();
    void lists_data();
    void lists();
    void singleEntity_data();
    void singleEntity();
};

void TestRestReadDocument::pointPage_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("ids");

    // counts are total, skip and take; a page that is not read keeps 9, 9, 9.
    QTest::newRow("full page") << QByteArray(
        R"({"Total": 30, "Skip": 25, "Take": 5, "Values": [{"Id": 1}, {"Id": 2}]})")
                               << true << QList<int> { 30, 25, 5 } << QList<int> { 1, 2 };
    // Keys missing from a page object read as 0 and replace the 9s; only a document that is not an
    // object keeps them.
    QTest::newRow("total only") << QByteArray(R"({"Total": 3})") << true << QList<int> { 3, 0, 0 }
                                << QList<int>();
    QTest::newRow("empty values") << QByteArray(R"({"Total": 0, "Values": []})") << true
                                  << QList<int> { 0, 0, 0 } << QList<int>();
    // A Values that is null, or not an array, leaves the page with no values, yet the read still
    // reports true.
    QTest::newRow("null values") << QByteArray(R"({"Total": 1, "Values": null})") << true
                                 << QList<int> { 1, 0, 0 } << QList<int>();
    QTest::newRow("object for values array")
        << QByteArray(R"({"Values": {"Id": 4}})") << true << QList<int> { 0, 0, 0 } << QList<int>();
    // An entry that is not an object still takes a slot, as a default point with id -1.
    QTest::newRow("non-object value") << QByteArray(R"({"Values": [1, {"Id": 4}]})") << true
                                      << QList<int> { 0, 0, 0 } << QList<int> { -1, 4 };
    // Counts are taken only from whole JSON numbers: the text "30" and 2.5 read as 0, while 5.0
    // reads as 5.
    QTest::newRow("texts and fractions for counts")
        << QByteArray(R"({"Total": "30", "Skip": 2.5, "Take": 5.0})") << true
        << QList<int> { 0, 0, 5 } << QList<int>();
    // When the read fails, the prefilled counts and the one point with id 7 all stay as they were.
    QTest::newRow("array document")
        << QByteArray(R"([{"Total": 3}])") << false << QList<int> { 9, 9, 9 } << QList<int> { 7 };
    QTest::newRow("no document") << QByteArray("") << false << QList<int> { 9, 9, 9 }
                                 << QList<int> { 7 };
}

void TestRestReadDocument::pointPage()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, ok);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, ids);

    Rest::Page<Rest::Point> page;
    page.total = page.skip = page.take = 9;
    // Only rows expected to fail get a prefilled point, which shows that a failed read leaves the
    // values untouched.
    if (!ok) {
        page.values.resize(1);
        page.values[0].id = 7;
    }

    QCOMPARE(Rest::readDocument(parse(document), page), ok);
    QCOMPARE((QList<int> { page.total, page.skip, page.take }), counts);
    QCOMPARE(pointIds(page.values), ids);
}

void TestRestReadDocument::localityPage()
{
    Rest::Page<Rest::Locality> page;
    QVERIFY(Rest::readDocument(parse(R"({"Total": 2, "Take": 10, "Values": [
        {"Code": "1", "Region": "R1", "Locality": "L1"}, {"Code": "2"}]})"),
        page));

    QCOMPARE(page.total, 2);
    QCOMPARE(page.take, 10);
    QCOMPARE(page.values.size(), 2);
    QCOMPARE(page.values.at(0).locality, QStringLiteral("L1"));
    QCOMPARE(page.values.at(1).code, QStringLiteral("2"));

    // An array is the wrong kind for a page: the read returns false and the two localities read
    // before remain.
    QVERIFY(!Rest::readDocument(parse("[]"), page));
    QCOMPARE(page.values.size(), 2);
}

void TestRestReadDocument::lists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("listed");

    // Both kinds with text ids get the same three rows, each row named after its kind.
    for (const QString kind : { "location types", "signature types" }) {
        const QByteArray name = kind.toUtf8();
        QTest::newRow(name + ", two entries")
            << kind << QByteArray(R"([{"Id": "1", "Title": "A"}, {"Id": "2"}])") << true
            << QStringList { "old", "1", "2" };
        QTest::newRow(name + ", non-object entry")
            << kind << QByteArray(R"([5, {"Id": "2"}])") << true << QStringList { "old", "", "2" };
        // An object at the top is not a list, so false is returned and nothing is appended.
        QTest::newRow(name + ", object document")
            << kind << QByteArray(R"({"Id": "1"})") << false << QStringList { "old" };
    }
    QTest::newRow("point types, two entries")
        << "point types" << QByteArray(R"([{"Id": 1}, {"Id": 12}])") << true
        << QStringList { "old", "1", "12" };
    // An empty array is a good read that adds nothing.
    QTest::newRow("point types, empty array")
        << "point types" << QByteArray("[]") << true << QStringList { "old" };
    QTest::newRow("point types, object document")
        << "point types" << QByteArray(R"({"Values": []})") << false << QStringList { "old" };
    QTest::newRow("point types, no document")
        << "point types" << QByteArray("") << false << QStringList { "old" };
}

void TestRestReadDocument::lists()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, document);
    QFETCH(bool, ok);
    QFETCH(QStringList, listed);

    const QPair<bool, QStringList> result = readList(kind, parse(document));
    QCOMPARE(result.first, ok);
    QCOMPARE(result.second, listed);
}

void TestRestReadDocument::singleEntity_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("id");

    QTest::newRow("object") << QByteArray(R"({"Id": 17})") << true << 17;
    // An object without an Id still counts as read, and the id is reset to its default of -1.
    QTest::newRow("object without id") << QByteArray("{}") << true << -1;
    // Any other top kind returns false and leaves the id that was set before, 5.
    QTest::newRow("array") << QByteArray(R"([{"Id": 17}])") << false << 5;
    QTest::newRow("no document") << QByteArray("") << false << 5;
}

void TestRestReadDocument::singleEntity()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, ok);
    QFETCH(int, id);

    Rest::Point point;
    point.id = 5;
    QCOMPARE(Rest::readDocument(parse(document), point), ok);
    QCOMPARE(point.id, id);

    // NullItem must give the same verdict as Point for each document, so only the kind at the top
    // of the document decides the result.
    Rest::NullItem nothing;
    QCOMPARE(Rest::readDocument(parse(document), nothing), ok);
}

QTEST_GUILESS_MAIN(TestRestReadDocument)

#include "testrestreaddocument.moc"
