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

// The caption frame and the editor go while the field view is still whole:
// an editor that loses the focus on its way out still reports it, and the
// relayed signal must not reach a half-destroyed widget.
AbstractFieldView::~AbstractFieldView()
{
    delete maket_;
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
