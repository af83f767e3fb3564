#include "platform/ledgerpane/formfields.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/checkboxfieldview.h"
#include "panelry/checkboxmaketfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/labelfieldview.h"
#include "panelry/lineeditinputfieldview.h"

#include "panelry/iconcreater.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace FormFields {

namespace {

constexpr int LinkButtonGap = 8;

template<class Field> Field *named(Field *field, const char *name)
{
    field->setObjectName(QLatin1String(name));
    return field;
}

} // namespace

LineEditInputFieldView *line(const char *name)
{
    return named(new LineEditInputFieldView, name);
}

LineEditInputFieldView *readOnlyLine(const char *name)
{
    LineEditInputFieldView *field = line(name);
    field->setReadOnly(true);
    // Nothing to type: Tab and the first focus pass it by.
    if (auto *edit = field->findChild<QLineEdit *>())
        edit->setFocusPolicy(Qt::NoFocus);
    return field;
}

ComboBoxVariantFieldView *choice(const char *name)
{
    return named(new ComboBoxVariantFieldView, name);
}

CheckBoxFieldView *check(const char *name)
{
    return named(new CheckBoxFieldView(new CheckBoxMaketFieldView(nullptr)), name);
}

// The editor's frame holds the one label that shows the value; an edit
// button beside it, a little apart from the text, shows there is something
// to open, also while the value is empty, and takes the keyboard focus.
LabelFieldView *link(const char *name)
{
    LabelFieldView *field = named(new LabelFieldView, name);
    field->setClickable(true);
    auto *frame = field->findChild<QFrame *>(QStringLiteral("LabelFieldView"));
    if (!frame)
        return field;
    frame->layout()->setSpacing(LinkButtonGap);
    // However long the text, the form keeps its width: the text is elided.
    if (auto *label = frame->findChild<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    }
    auto *edit = new QToolButton(frame);
    edit->setObjectName(QStringLiteral("toolButtonEdit"));
    edit->setIcon(IconCreater::create(QStringLiteral("edit"), false));
    edit->setAutoRaise(true);
    edit->setCursor(Qt::PointingHandCursor);
    frame->layout()->addWidget(edit);
    QObject::connect(edit, &QToolButton::clicked, field, &LabelFieldView::clicked);
    // The keyboard reaches the field at its button: Space opens, as a click
    // does, and Enter moves on as in the other fields.
    field->setFocusProxy(edit);
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto *enter = new QShortcut(QKeySequence(key), edit, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(enter, &QShortcut::activated, field, &AbstractFieldView::returnPressed);
    }
    return field;
}

void setCaption(AbstractFieldView *field, const QString &caption)
{
    field->maket()->setCaption(caption);
}

} // namespace FormFields
