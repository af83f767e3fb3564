#pragma once

#include "framedriver.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every message dialog that opens, noting its text, or its title and
// text as "title|text".
class DialogCatcher : public QObject
{
public:
    enum Noting { Text, TitleAndText };

    explicit DialogCatcher(Noting noting = Text)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, noting] {
            auto *dialog = FrameDriver::visibleTopLevel<NewDialogWidget>();
            if (!dialog)
                return;
            const QString title = dialog->headerWidget()->title() + QLatin1Char('|');
            seen << (noting == TitleAndText ? title : QString()) + dialog->text();
            emit dialog->closeClicked();
        });
        m_timer.start(10);
    }

    QStringList seen;

private:
    QTimer m_timer;
};
