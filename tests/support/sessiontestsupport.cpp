#include "sessiontestsupport.h"

#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/windows/processwindow.h"
#include "stallwick/core/session/session.h"
#include "stallwick/core/windows/settingswindow.h"

#include "client/restclient.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "platform/data/pointlist.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

namespace SessionTestSupport {

namespace {

class LivePointList : public PointList
{
public:
    explicit LivePointList(std::shared_ptr<QSet<IPointList *>> alive) : alive(std::move(alive))
    {
        this->alive->insert(this);
    }
    ~LivePointList() override { alive->remove(this); }

private:
    std::shared_ptr<QSet<IPointList *>> alive;
};

QJsonObject seedPoint(int id, int serverKind)
{
    const QJsonObject locality { { "Code", "77000000000" }, { "Region", "Москва" },
        { "Locality", "Москва" } };
    const QJsonObject location { { "TypeId", "1" }, { "Locality", locality },
        { "Street", "ул. Тверская" }, { "House", QString::number(id) } };
    return QJsonObject { { "Id", id }, { "Dealer", "1000001001" }, { "TypeId", serverKind },
        { "Title", (id % 2 ? QStringLiteral("Киоск %1") : QStringLiteral("Точка %1")).arg(id) },
        { "Location", location }, { "Serial", "unset" }, { "Active", true },
        { "Users", QJsonArray() } };
}

// The loading dialog is a dialog of the same kind, but no message.
bool isMessageDialog(QWidget *widget)
{
    return qobject_cast<NewDialogWidget *>(widget) && !qobject_cast<ProcessWindow *>(widget)
        && widget->isVisible();
}

} // namespace

LivePointListCreater::LivePointListCreater() : alive(std::make_shared<QSet<IPointList *>>()) { }

IPointList *LivePointListCreater::create()
{
    return new LivePointList(alive);
}

std::shared_ptr<QSet<IPointList *>> watchLists(RestClient *client)
{
    delete client->pointListCreater;
    auto *creater = new LivePointListCreater;
    client->pointListCreater = creater;
    return creater->alive;
}

QList<int> pointIds(IPointList *list)
{
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        ids.append(list->item(i)->point()->id()->value());
    return ids;
}

CoreStandIn::CoreStandIn(RestClient *client) : client(client)
{
    connect(client->IAccess::signaler, &AccessSignaler::disconnected, this, [this] {
        ++disconnected;
        logout();
    });
    connect(client->IAccess::signaler, &AccessSignaler::userBlocked, this, [this] {
        ++blocked;
        logout();
    });
}

CoreStandIn::~CoreStandIn()
{
    delete m_session;
}

Session *CoreStandIn::start(bool addressIgnored)
{
    client->setAddressIgnoreEnabled(addressIgnored);
    m_view = new PointListView(addressIgnored);
    m_session = new Session(client, m_view, new SettingsWindow);
    connect(m_session, &Session::canceled, this, [this] {
        ++canceled;
        logout();
    });
    m_session->start();
    return m_session;
}

Session *CoreStandIn::session() const
{
    return m_session;
}

NewMainWindow *CoreStandIn::mainWindow() const
{
    return m_view ? qobject_cast<NewMainWindow *>(m_view->window()) : nullptr;
}

PaginatorWidget *CoreStandIn::paginator() const
{
    NewMainWindow *window = mainWindow();
    return window ? window->findChild<PaginatorWidget *>() : nullptr;
}

void CoreStandIn::logout()
{
    client->logout();
    delete m_session;
}

DialogWatch::DialogWatch()
{
    answer = [](NewDialogWidget *dialog) { emit dialog->buttonClicked(); };
    connect(&timer, &QTimer::timeout, this, [this] { look(); });
    timer.start(20);
}

int DialogWatch::openDialogs()
{
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        open += isMessageDialog(widget) ? 1 : 0;
    return open;
}

void DialogWatch::look()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<NewDialogWidget *>(widget);
        if (!isMessageDialog(widget) || noted.contains(dialog))
            continue;
        noted.append(dialog);
        const QImage icon = dialog->pixmap().toImage();
        const bool red
            = !icon.isNull() && QColor(icon.pixel(icon.width() / 2, icon.height() / 2)).red() > 200;
        seen.append({ dialog->headerWidget()->title(), dialog->text(), red, dialog->textFormat() });
        answer(dialog);
    }
}

void installTestIcons(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("test/apps"));
    const auto write = [&folder](const char *name, Qt::GlobalColor color) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(color);
        image.save(QStringLiteral("%1/test/apps/%2-normal-on.png").arg(folder, name));
    };
    write("ok", Qt::green);
    write("error", Qt::red);
    QIcon::setThemeSearchPaths({ folder });
    QIcon::setThemeName(QStringLiteral("test"));
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    for (int waited = 0; !condition(); waited += 10) {
        if (waited > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool writeSeed(const QString &path, int count, const QList<int> &serverKinds)
{
    QFile original(QDir(QStringLiteral(STALLWICK_SOURCE_DIR))
                       .filePath(QStringLiteral("tools/dealersim/seed.json")));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    QJsonObject seed = QJsonDocument::fromJson(original.readAll()).object();
    QJsonArray points;
    for (const QJsonValue &point : seed.value("Points").toArray()) {
        if (point.toObject().value("Dealer").toString() != QLatin1String("1000001001"))
            points.append(point);
    }
    for (int id = 1; id <= count; ++id)
        points.append(seedPoint(id, serverKinds.at((id - 1) % serverKinds.size())));
    seed.insert("Points", points);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(seed).toJson()) > 0
        && file.flush();
}

} // namespace SessionTestSupport
