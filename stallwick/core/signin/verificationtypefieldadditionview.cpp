#include "stallwick/core/signin/verificationtypefieldadditionview.h"

#include "panelry/iconcreater.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

VerificationTypeFieldAdditionView::VerificationTypeFieldAdditionView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frameVerificationTypeFieldAdditionView"));
    labelKeyName = new QLabel(this);
    labelKeyName->setObjectName(QStringLiteral("labelKeyName"));
    labelKeyName->setTextFormat(Qt::PlainText);
    toolButtonOpenKey = createToolButton("toolButtonOpenKey", "open-file");
    toolButtonOpenKey->setToolTip(tr("Open key"));
    toolButtonCreateKey = createToolButton("toolButtonCreateKey", "add-file");
    toolButtonCreateKey->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelKeyName);
    layout->addWidget(toolButtonOpenKey);
    layout->addWidget(toolButtonCreateKey);
}

QToolButton *VerificationTypeFieldAdditionView::createToolButton(
    const char *name, const char *iconName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(IconCreater::create(QLatin1String(iconName), false));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void VerificationTypeFieldAdditionView::setKeyPath(const QString &path)
{
    labelKeyName->setText(QFileInfo(path).fileName());
    labelKeyName->setToolTip(path);
    emit keyPathChanged(path);
}

QString VerificationTypeFieldAdditionView::keyPath() const
{
    return labelKeyName->toolTip();
}
