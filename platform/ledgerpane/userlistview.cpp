#include "platform/ledgerpane/userlistview.h"

#include "panelry/formhelpers.h"
#include "platform/ledgerpane/sparerows.h"
#include "platform/ledgerpane/useritemlistview.h"
#include "platform/ledgerpane/viewnames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

UserListView::UserListView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("UserListView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("layoutUserList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    buildCaption();
    m_labelNotSupported = new QLabel(this);
    m_labelNotSupported->setObjectName(QStringLiteral("labelNotSupported"));
    m_labelNotSupported->hide();
    m_layout->addWidget(m_labelNotSupported);
    m_labelMoreUsers = new QLabel(this);
    m_labelMoreUsers->setObjectName(QStringLiteral("labelMoreUsers"));
    m_labelMoreUsers->hide();
    m_layout->addWidget(m_labelMoreUsers);
    updateTexts();
}

void UserListView::buildCaption()
{
    QWidget *caption = createNamedWidget("widgetUserListCaption", this);
    QHBoxLayout *row = createNamedRowLayout(caption, "layoutUserListCaption", 20);
    m_labelCaption = new QLabel(caption);
    m_labelCaption->setObjectName(QStringLiteral("labelCaption"));
    m_pushButtonAddUser = new QPushButton(caption);
    m_pushButtonAddUser->setObjectName(QStringLiteral("pushButtonAddUser"));
    m_pushButtonAddUser->setCursor(Qt::PointingHandCursor);
    m_pushButtonAddUser->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_labelCaption);
    row->addStretch(1);
    row->addWidget(m_pushButtonAddUser);
    m_layout->addWidget(caption);
    connect(m_pushButtonAddUser, &QPushButton::clicked, this, &UserListView::addUserClicked);
}

void UserListView::setItem(IPointItem *item, const PointType *type)
{
    m_item = item;
    m_maxUsersCount = type ? type->maxUsersCount : -1;
    const bool supported = item && type;
    m_labelCaption->parentWidget()->setVisible(supported);
    m_labelNotSupported->setVisible(item && !type);
    showUsers(supported ? item->userCount() : 0);
    updateTexts();
}

void UserListView::showUsers(int listed)
{
    const int count = std::min(listed, ShownUsers);
    while (m_rows.size() < count)
        m_rows.append(createRow());
    for (int i = 0; i < m_rows.size(); ++i) {
        UserItemListView *row = m_rows[i];
        row->setUser(i < count ? m_item->user(i) : nullptr);
        SpareRows::setInUse(row, i < count);
    }
    m_shownRows = count;
    m_hiddenUsers = listed - count;
    m_labelMoreUsers->setVisible(m_hiddenUsers > 0);
}

UserItemListView *UserListView::createRow()
{
    auto *row = new UserItemListView(this);
    connect(row, &UserItemListView::openClicked, this, &UserListView::openUserClicked);
    connect(
        row, &UserItemListView::changeActiveClicked, this, &UserListView::changeActiveClicked);
    m_layout->insertWidget(m_layout->indexOf(m_labelMoreUsers), row);
    return row;
}

QVector<UserItemListView *> UserListView::userRows() const
{
    return m_rows.mid(0, m_shownRows);
}

void UserListView::updateTexts()
{
    m_labelCaption->setText(tr("User list"));
    m_pushButtonAddUser->setText(tr("Add user"));
    m_labelNotSupported->setText(ViewNames::listText(ViewNames::PointTypeNotSupported));
    m_labelMoreUsers->setText(tr("Users not shown: %1").arg(m_hiddenUsers));
    const bool full = m_item && m_item->userCount() >= m_maxUsersCount;
    m_pushButtonAddUser->setEnabled(!full);
    m_pushButtonAddUser->setToolTip(full ? QStringLiteral("%1 %2").arg(
                                        ViewNames::listText(ViewNames::MaxUsers),
                                        QString::number(m_maxUsersCount))
                                         : QString());
}

void UserListView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateTexts();
}
