#include "panelry/abstractfieldview.h"

#include "panelry/formhelpers.h"
#include "panelry/standardmaketfieldview.h"

#include <QHBoxLayout>

AbstractFieldView::AbstractFieldView() : AbstractFieldView(new StandardMaketFieldView(nullptr)) { }

AbstractFieldView::AbstractFieldView(AbstractMaketFieldView *maket) : QFrame(nullptr), maket_(maket)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(maket_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QHBoxLayout *AbstractFieldView::setEditor(QWidget *editor, const char *frameName)
{
    auto *frame = new QFrame(nullptr);
    frame->setObjectName(QLatin1String(frameName));
    QHBoxLayout *layout = createTightRowLayout(frame);
    layout->addWidget(editor);
    setFocusProxy(editor);
    maket_->setView(frame);
    return layout;
}
