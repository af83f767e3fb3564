#include "platform/ledgerpane/pointitemlistview.h"

#include "panelry/formhelpers.h"
#include "platform/ledgerpane/ledgerpaneconfigv2.h"
#include "platform/ledgerpane/listcolumns.h"
#include "platform/ledgerpane/listpictures.h"
#include "platform/ledgerpane/listrowframe.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/textlengths.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/viewnames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

PointItemListView::PointItemListView(bool addressIgnored, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("framePointRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("layoutPointRow"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildCells(addressIgnored);
    layout->addWidget(m_cells);
    m_userList = new UserListView(this);
    layout->addWidget(m_userList);
    connectUserList();
}

void PointItemListView::buildCells(bool addressIgnored)
{
    m_cells = new ListRowFrame(this);
    m_cells->setObjectName(QStringLiteral("frameRow"));
    QHBoxLayout *row = createNamedRowLayout(m_cells, "layoutPointCells", ListColumns::Spacing);
    m_labelPicture = namedLabel("labelPicture", m_cells);
    m_labelPicture->setFixedSize(ListColumns::PictureSize, ListColumns::PictureSize);
    row->addWidget(m_labelPicture);

    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    m_labelTitle = new TextCell("labelTitle", m_cells);
    m_labelTitle->setBound(TextLengths::PointTitle);
    titleColumn->addWidget(m_labelTitle);
    auto *details = new QHBoxLayout;
    details->setSpacing(12);
    m_labelNumber = new TextCell("labelNumber", m_cells);
    m_labelNumber->setColumnWidth(ListColumns::NumberWidth);
    m_labelType = new TextCell("labelType", m_cells);
    details->addWidget(m_labelNumber);
    details->addWidget(m_labelType, 1);
    titleColumn->addLayout(details);
    row->addLayout(titleColumn, 1);

    m_labelAddress = new TextCell("labelAddress", m_cells);
    if (addressIgnored)
        m_labelAddress->hide();
    else
        row->addWidget(m_labelAddress, 1);
    m_labelSerial = new TextCell("labelSerial", m_cells);
    m_labelSerial->setColumnWidth(ListColumns::SerialWidth);
    row->addWidget(m_labelSerial);
    m_labelActive = namedLabel("labelActive", m_cells);
    m_labelActive->setFixedSize(ListColumns::ActiveSize, ListColumns::ActiveSize);
    row->addWidget(m_labelActive);
}

void PointItemListView::connectUserList()
{
    connect(m_cells, &ListRowFrame::clicked, this, [this] {
        if (m_item)
            emit openPointClicked(m_item);
    });
    connect(m_userList, &UserListView::addUserClicked, this, [this] {
        if (m_item)
            emit addUserClicked(m_item);
    });
    connect(m_userList, &UserListView::openUserClicked, this,
        [this](IStageUser *user) { emit openUserClicked(m_item, user); });
    connect(m_userList, &UserListView::changeActiveClicked, this,
        [this](IStageUser *user) { emit changeActiveClicked(m_item, user); });
}

void PointItemListView::setItem(IPointItem *item, const LedgerpaneConfigV2 *config)
{
    m_item = item;
    m_config = config;
    refresh();
}

const PointType *PointItemListView::pointType() const
{
    if (!m_item || !m_config)
        return nullptr;
    const PointTypeMap &types = m_config->pointTypes();
    const auto found = types.constFind(m_item->point()->type()->value());
    return found == types.constEnd() ? nullptr : &found.value();
}

void PointItemListView::refresh()
{
    m_userList->setItem(m_item, pointType());
    if (m_item)
        showPoint(m_item->point());
}

void PointItemListView::showPoint(IStagePoint *point)
{
    const PointType::Type type = point->type()->value();
    const PointType *known = pointType();
    showPicture(type);
    m_labelTitle->setText(point->title()->value());
    m_labelNumber->setText(QString::number(point->id()->value()));
    m_labelType->setText(ViewNames::pointTypeName(type));
    m_labelAddress->setText(ViewNames::addressText(point->address()->value()));
    m_labelSerial->setText(known && known->supportSerial
            ? ViewNames::serialTypeName(point->serialType()->value())
            : QString());
    ListPictures::show(
        m_labelActive, ListPictures::activity(point->active()->value(), ListColumns::ActiveSize));
}

void PointItemListView::showPicture(PointType::Type type)
{
    ListPictures::show(m_labelPicture, ListPictures::kind(type, ListColumns::PictureSize));
}

void PointItemListView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_item)
        showPoint(m_item->point());
}
