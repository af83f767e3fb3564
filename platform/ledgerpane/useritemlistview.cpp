#include "platform/ledgerpane/useritemlistview.h"

#include "panelry/formhelpers.h"
#include "platform/ledgerpane/listcolumns.h"
#include "platform/ledgerpane/listpictures.h"
#include "platform/ledgerpane/textcell.h"
#include "platform/ledgerpane/textlengths.h"
#include "platform/ledgerpane/viewnames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

UserItemListView::UserItemListView(QWidget *parent) : ListRowFrame(parent)
{
    setObjectName(QStringLiteral("frameRow"));
    QHBoxLayout *layout = createNamedRowLayout(this, "layoutUserItem", 20);
    m_labelLogin = new TextCell("labelLogin", this);
    m_labelLogin->setBound(TextLengths::Login);
    m_labelName = new TextCell("labelName", this);
    m_labelName->setBound(TextLengths::UserName);
    m_labelSignatureType = new TextCell("labelSignatureType", this);
    m_labelSignatureType->setColumnWidth(ListColumns::SignatureTypeWidth);
    m_labelActive = new QLabel(this);
    m_labelActive->setObjectName(QStringLiteral("labelActive"));
    m_labelActive->setFixedSize(ListColumns::ActiveSize, ListColumns::ActiveSize);
    m_pushButtonChangeActive = new QPushButton(this);
    m_pushButtonChangeActive->setObjectName(QStringLiteral("pushButtonChangeActive"));
    m_pushButtonChangeActive->setCursor(Qt::PointingHandCursor);
    m_pushButtonChangeActive->setFocusPolicy(Qt::NoFocus);
    m_pushButtonChangeActive->setFixedWidth(ListColumns::ChangeActiveWidth);
    layout->addWidget(m_labelLogin, 2);
    layout->addWidget(m_labelName, 3);
    layout->addWidget(m_labelSignatureType);
    layout->addWidget(m_labelActive);
    layout->addWidget(m_pushButtonChangeActive);

    connect(this, &ListRowFrame::clicked, this, [this] {
        if (m_user)
            emit openClicked(m_user);
    });
    connect(m_pushButtonChangeActive, &QPushButton::clicked, this, [this] {
        if (m_user)
            emit changeActiveClicked(m_user);
    });
}

void UserItemListView::setUser(IStageUser *user)
{
    m_user = user;
    refresh();
}

void UserItemListView::refresh()
{
    if (!m_user) {
        m_labelLogin->setText(QString());
        m_labelName->setText(QString());
        m_labelSignatureType->setText(QString());
        m_labelActive->clear();
        return;
    }
    const bool active = m_user->active()->value();
    m_labelLogin->setText(m_user->login()->value());
    m_labelName->setText(m_user->name()->value());
    m_labelSignatureType->setText(ViewNames::signatureTypeName(m_user->signatureType()->value()));
    ListPictures::show(m_labelActive, ListPictures::activity(active, ListColumns::ActiveSize));
    m_pushButtonChangeActive->setText(active ? tr("Lock") : tr("Unlock"));
}

void UserItemListView::changeEvent(QEvent *event)
{
    ListRowFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}
