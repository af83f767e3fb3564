#include "panelry/fieldviewlist.h"

#include "panelry/abstractfieldview.h"
#include "panelry/customscrollarea.h"

#include <QFrame>
#include <QVBoxLayout>

FieldViewList::FieldViewList(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FieldViewList"));
    buildForm();
    scrollArea->setFocusPolicy(Qt::NoFocus);
}

void FieldViewList::buildForm()
{
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(10, 20, 30, 30);
    frameContent = new QFrame(this);
    frameContent->setObjectName(QStringLiteral("frameContent"));
    layoutContent = new QVBoxLayout(frameContent);
    layoutContent->setObjectName(QStringLiteral("layoutContent"));
    layoutContent->setSpacing(0);
    layoutContent->setContentsMargins(0, 0, 0, 0);
    scrollArea = new CustomScrollArea(frameContent);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 88, 85);
    layoutFields = new QVBoxLayout(scrollAreaWidgetContents);
    layoutFields->setObjectName(QStringLiteral("layoutFields"));
    layoutFields->setSpacing(15);
    layoutFields->setContentsMargins(0, 0, 0, 0);
    scrollArea->setWidget(scrollAreaWidgetContents);
    layoutContent->addWidget(scrollArea);
    verticalLayout->addWidget(frameContent);
    resize(131, 138);
}

void FieldViewList::addFieldView(AbstractFieldView *field)
{
    layoutFields->addWidget(field);
    fields_.append(field);
}

AbstractFieldView *FieldViewList::at(int index) const
{
    return fields_.value(index, nullptr);
}

void FieldViewList::setVisibleField(AbstractFieldView *field, bool visible)
{
    if (!fields_.contains(field))
        return;
    field->setVisible(visible);
    scrollArea->updateGeometry();
}

bool FieldViewList::isFieldVisible(AbstractFieldView *field) const
{
    return fields_.contains(field) && field->isVisible();
}

int FieldViewList::minVisibleFields() const
{
    return scrollArea->minVisibleItems();
}

void FieldViewList::setMinVisibleFields(int count)
{
    scrollArea->setMinVisibleItems(count);
}

void FieldViewList::updateContentGeometry()
{
    scrollArea->updateGeometry();
}

void FieldViewList::showEvent(QShowEvent *event)
{
    scrollArea->updateGeometry();
    QWidget::showEvent(event);
}
