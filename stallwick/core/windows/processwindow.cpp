#include "stallwick/core/windows/processwindow.h"

#include "panelry/iconcreater.h"
#include "panelry/newheaderwidget.h"

ProcessWindow::ProcessWindow(QWidget *parent) : NewDialogWidget(parent)
{
    headerWidget()->setCloseButtonVisible(false);
    setPixmap(IconCreater::create(QStringLiteral("ok"), false)
                  .pixmap(QSize(100, 100), QIcon::Normal, QIcon::Off));
    setButtonEnabled(false);
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setEscCloseEnabled(false);
    setMinimumWidth(650);
}
