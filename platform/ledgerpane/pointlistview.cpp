#include "platform/ledgerpane/pointlistview.h"

#include "panelry/formhelpers.h"
#include "platform/ledgerpane/listcolumns.h"
#include "platform/ledgerpane/listrowframe.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistforms.h"
#include "platform/ledgerpane/sparerows.h"
#include "platform/ledgerpane/useritemlistview.h"
#include "platform/ledgerpane/userlistview.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

PointListView::PointListView(bool addressIgnored, QFrame *parent)
    : QFrame(parent), m_addressIgnored(addressIgnored)
{
    setObjectName(QStringLiteral("PointListView"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("layoutPointListView"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(addressIgnored);
    buildRows();
    retranslate();

    m_pointerCheck.setSingleShot(true);
    m_pointerCheck.setInterval(0);
    connect(&m_pointerCheck, &QTimer::timeout, this, &PointListView::followPointer);

    m_forms = new PointListForms(signaler, addressIgnored, this);
    connect(m_forms, &PointListForms::pointCreated, this, &PointListView::addCreatedPoint);
    connect(m_forms, &PointListForms::itemChanged, this, &PointListView::refreshRowOf);
    connect(m_forms, &PointListForms::formTargetChanged, this, &PointListView::selectRowOf);
}

PointListView::~PointListView() = default;

void PointListView::buildHeader(bool addressIgnored)
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("frameHeader"));
    QHBoxLayout *row = createNamedRowLayout(header, "layoutHeader", ListColumns::Spacing);
    // A box layout puts no spacing next to fixed spaces: they carry it.
    row->addSpacing(ListColumns::PictureSize + ListColumns::Spacing);
    m_labelHeaderTitle = new QLabel(header);
    m_labelHeaderTitle->setObjectName(QStringLiteral("labelHeaderTitle"));
    row->addWidget(m_labelHeaderTitle, 1);
    m_labelHeaderAddress = new QLabel(header);
    m_labelHeaderAddress->setObjectName(QStringLiteral("labelHeaderAddress"));
    if (addressIgnored)
        m_labelHeaderAddress->hide();
    else
        row->addWidget(m_labelHeaderAddress, 1);
    row->addSpacing(ListColumns::Spacing + ListColumns::SerialWidth + ListColumns::Spacing
        + ListColumns::ActiveSize);
    layout()->addWidget(header);
}

void PointListView::buildRows()
{
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollAreaPoints"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *rows = createNamedWidget("widgetPoints");
    // The parts of a row show the row's background, which marks the row
    // hovered, focused or open.
    rows->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    m_layoutRows = new QVBoxLayout(rows);
    m_layoutRows->setObjectName(QStringLiteral("layoutPoints"));
    m_layoutRows->setContentsMargins(0, 0, 0, 0);
    m_layoutRows->setSpacing(0);
    m_layoutRows->addStretch(1);
    m_scrollArea->setWidget(rows);
    layout()->addWidget(m_scrollArea);
}

QWidget *PointListView::widget()
{
    return this;
}

void PointListView::setConfig(LedgerpaneConfigV2 *config)
{
    m_config = config;
    m_forms->setConfig(config);
    showItems();
}

void PointListView::setPointList(IPointList *pointList)
{
    m_forms->dropItems();
    m_pointList = pointList;
    m_items.clear();
    const int count = pointList ? pointList->count() : 0;
    for (int i = 0; i < count; ++i) {
        if (IPointItem *item = pointList->item(i))
            m_items.append(item);
    }
    showItems();
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void PointListView::setLocationTypes(const LocationTypeMap &types)
{
    m_forms->setLocationTypes(types);
}

void PointListView::addPoint()
{
    if (m_config)
        m_forms->openNewPoint();
}

void PointListView::onPointCreated(IStagePoint *point, bool ok)
{
    m_forms->finishPointRequest(point, ok);
}

void PointListView::onPointUpdated(IStagePoint *point, bool ok)
{
    m_forms->finishPointRequest(point, ok);
}

void PointListView::onUserCreated(IStageUser *user, bool ok)
{
    m_forms->finishUserRequest(user, ok);
}

void PointListView::onUserUpdated(IStageUser *user, bool ok)
{
    m_forms->finishUserRequest(user, ok);
}

void PointListView::onUserNotSent(IStageUser *user)
{
    m_forms->finishUnsentUser(user);
}

void PointListView::setLocalities(const QList<Locality> &localities)
{
    m_forms->setLocalities(localities);
}

PointItemListView *PointListView::createRow()
{
    auto *row = new PointItemListView(m_addressIgnored, m_layoutRows->parentWidget());
    connect(row, &PointItemListView::openPointClicked, m_forms, &PointListForms::openPoint);
    connect(row, &PointItemListView::addUserClicked, m_forms, &PointListForms::openNewUser);
    connect(row, &PointItemListView::openUserClicked, m_forms,
        [this](IPointItem *item, IStageUser *user) { m_forms->openUser(item, user, false); });
    connect(row, &PointItemListView::changeActiveClicked, m_forms,
        [this](IPointItem *item, IStageUser *user) { m_forms->openUser(item, user, true); });
    // Before the closing stretch.
    m_layoutRows->insertWidget(m_rows.size(), row);
    row->installEventFilter(this);
    return row;
}

// Binds the rows to the points in the order shown, making rows only when
// there are more points than ever before. A row or user row shown or hidden
// in a shown list lays the whole list out at once; with the list's layout
// off while the rows are bound, a shown list is laid out once, at the end.
void PointListView::showItems()
{
    m_layoutRows->setEnabled(false);
    while (m_rows.size() < m_items.size())
        m_rows.append(createRow());
    for (int i = 0; i < m_rows.size(); ++i) {
        PointItemListView *row = m_rows[i];
        const bool used = i < m_items.size();
        row->setItem(used ? m_items[i] : nullptr, m_config);
        SpareRows::setInUse(row, used);
    }
    m_layoutRows->setEnabled(true);
    if (m_layoutRows->parentWidget()->isVisible())
        m_layoutRows->activate();
    rebuildNavigation();
}

QVector<PointItemListView *> PointListView::pointRows() const
{
    return m_rows.mid(0, m_items.size());
}

void PointListView::rebuildNavigation()
{
    ListRowFrame *focused = focusedRow();
    if (focused)
        focused->setFocusedRow(false);
    m_navigation.clear();
    for (PointItemListView *row : pointRows()) {
        m_navigation.append(row->cells());
        for (UserItemListView *user : row->userList()->userRows())
            m_navigation.append(user);
    }
    for (ListRowFrame *row : qAsConst(m_navigation)) {
        connect(row, &ListRowFrame::clicked, this, &PointListView::onRowClicked,
            Qt::UniqueConnection);
        row->installEventFilter(this);
    }
    m_focused = m_navigation.isEmpty() ? -1 : 0;
    if (focused && m_navigation.contains(focused))
        m_focused = m_navigation.indexOf(focused);
    if (ListRowFrame *row = focusedRow())
        row->setFocusedRow(hasFocus());
}

ListRowFrame *PointListView::focusedRow() const
{
    return m_focused >= 0 && m_focused < m_navigation.size() ? m_navigation[m_focused] : nullptr;
}

void PointListView::moveFocus(int step)
{
    const int target = m_focused + step;
    if (target < 0 || target >= m_navigation.size())
        return;
    focusedRow()->setFocusedRow(false);
    m_focused = target;
    focusedRow()->setFocusedRow(true);
    m_scrollArea->ensureWidgetVisible(focusedRow(), 0, 0);
}

// A click also makes the row the keyboard's.
void PointListView::onRowClicked()
{
    const int index = m_navigation.indexOf(qobject_cast<ListRowFrame *>(sender()));
    if (index < 0 || index == m_focused)
        return;
    if (ListRowFrame *row = focusedRow())
        row->setFocusedRow(false);
    m_focused = index;
    focusedRow()->setFocusedRow(hasFocus());
}

void PointListView::activateFocusedRow()
{
    if (ListRowFrame *row = focusedRow())
        emit row->clicked();
}

// A row that moves, changes its size or appears may leave or come under a
// pointer that stands still.
bool PointListView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        m_pointerCheck.start();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void PointListView::followPointer()
{
    const QWidget *underPointer = QApplication::widgetAt(QCursor::pos());
    for (ListRowFrame *row : qAsConst(m_navigation))
        row->followPointer(underPointer);
}

void PointListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveFocus(-1);
        break;
    case Qt::Key_Down:
        moveFocus(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activateFocusedRow();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PointListView::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (ListRowFrame *row = focusedRow())
        row->setFocusedRow(true);
}

void PointListView::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    if (ListRowFrame *row = focusedRow())
        row->setFocusedRow(false);
}

// A new point is added to the list the view shows and put first.
void PointListView::addCreatedPoint(IStagePoint *point)
{
    if (!m_pointList)
        return;
    IPointItem *item = m_pointList->addPoint(point->id()->value(), point->title()->value(),
        point->active()->value(), point->address()->value(), point->serialType()->value(),
        point->type()->value());
    if (!item)
        return;
    m_items.prepend(item);
    showItems();
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void PointListView::refreshRowOf(IPointItem *item)
{
    for (PointItemListView *row : pointRows()) {
        if (row->item() == item)
            row->refresh();
    }
    rebuildNavigation();
}

// The row of the open form is marked "selected"; null, null clears the mark.
void PointListView::selectRowOf(IPointItem *item, IStageUser *user)
{
    for (PointItemListView *row : pointRows()) {
        row->cells()->setSelectedRow(item && !user && row->item() == item);
        for (UserItemListView *userRow : row->userList()->userRows())
            userRow->setSelectedRow(user && userRow->user() == user);
    }
}

void PointListView::retranslate()
{
    m_labelHeaderTitle->setText(tr("Title"));
    m_labelHeaderAddress->setText(tr("Address"));
}

void PointListView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
