#include "platform/ledgerpane/pointview.h"

#include "panelry/checkboxfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/fieldviewwatchergroup.h"
#include "panelry/labelfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newheaderwidget.h"
#include "panelry/standardvalidator.h"
#include "platform/ledgerpane/formfields.h"
#include "platform/ledgerpane/ledgerpaneconfigv2.h"
#include "platform/ledgerpane/textlengths.h"
#include "platform/ledgerpane/viewnames.h"

namespace {

const QString unsetKey = QStringLiteral("unset");
const QString ignoredKey = QStringLiteral("ignored");

// The choices of the device link are the two states a point can be put in.
QVariant serialKey(PointSerialType type)
{
    if (type == PointSerialType::Unset)
        return unsetKey;
    if (type == PointSerialType::Ignored)
        return ignoredKey;
    return QVariant();
}

PointSerialType serialOfKey(const QVariant &key)
{
    return key == unsetKey ? PointSerialType::Unset : PointSerialType::Ignored;
}

QVariant checkValue(bool checked)
{
    return checked ? QVariant(true) : QVariant();
}

} // namespace

PointView::PointView(IStagePoint *point, bool isNew, const LedgerpaneConfigV2 *config,
    bool addressIgnored, QWidget *parent)
    : FormView(parent), m_point(point), m_isNew(isNew), m_config(config)
{
    m_address = point->address()->value();
    buildFields(addressIgnored);
    retranslate();
    if (!m_isNew)
        m_watcherSerial->setSourceValue(m_fieldSerial->value());
    updateSerialField();
    updateButton();
}

void PointView::buildFields(bool addressIgnored)
{
    m_fieldNumber = FormFields::readOnlyLine("fieldNumber");
    m_fieldNumber->setValue(m_point->id()->value());
    addField(m_fieldNumber);
    m_fieldNumber->setVisible(!m_isNew);

    m_fieldTitle = FormFields::line("fieldTitle");
    m_fieldTitle->setValue(m_point->title()->value());
    addField(m_fieldTitle);
    auto *titleRule = new StandardValidator(this);
    titleRule->init(true, 1, TextLengths::PointTitle);
    watchField(m_fieldTitle, titleRule, m_fieldTitle->value(), !m_isNew);

    // A listed point's kind is shown, not offered: no update step changes it.
    if (m_isNew) {
        m_fieldType = FormFields::choice("fieldType");
        addField(m_fieldType);
        watchField(m_fieldType, new StandardValidator(true, this));
        connect(m_fieldType, &AbstractFieldView::changed, this, &PointView::updateSerialField);
    } else {
        m_fieldTypeName = FormFields::readOnlyLine("fieldTypeName");
        addField(m_fieldTypeName);
    }

    m_fieldActive = FormFields::check("fieldActive");
    m_fieldActive->setValue(m_point->active()->value());
    addField(m_fieldActive);
    m_fieldActive->setVisible(!m_isNew);
    if (!m_isNew)
        watchField(m_fieldActive, nullptr, checkValue(m_point->active()->value()), true);

    m_fieldAddress = FormFields::link("fieldAddress");
    m_fieldAddress->setValue(ViewNames::addressText(m_address));
    addField(m_fieldAddress);
    m_watcherAddress = watchField(m_fieldAddress, new StandardValidator(m_isNew, this));
    setFieldPresent(m_fieldAddress, m_watcherAddress, !addressIgnored);
    connect(m_fieldAddress, &LabelFieldView::clicked, this, &PointView::addressClicked);

    m_fieldSerial = FormFields::choice("fieldSerial");
    addField(m_fieldSerial);
    m_watcherSerial = watchField(m_fieldSerial, nullptr, m_fieldSerial->value(), !m_isNew);
}

// Only kinds whose points the list shows: a point of another kind would
// never be seen again. Also after a language change, keeping the kind chosen.
void PointView::fillKinds()
{
    const QVariant current = m_fieldType->value();
    const PointTypeMap kinds = m_config ? m_config->pointTypes() : PointTypeMap();
    m_fieldType->clearValues();
    bool offered = false;
    for (auto kind = kinds.constBegin(); kind != kinds.constEnd(); ++kind) {
        if (!PointType::isListed(kind.key()))
            continue;
        m_fieldType->addValue(QString::number(kind.key()), ViewNames::pointTypeName(kind.key()));
        offered = true;
    }
    m_fieldType->setValue(current);
    m_fieldType->setEnabled(offered);
    m_fieldType->setPlaceholder(offered ? QString() : ViewNames::listText(ViewNames::NoPointTypes));
}

void PointView::fillSerialChoices()
{
    const QVariant current = m_fieldSerial->value();
    m_fieldSerial->clearValues();
    m_fieldSerial->addValue(unsetKey, ViewNames::serialTypeName(PointSerialType::Unset));
    m_fieldSerial->addValue(ignoredKey, ViewNames::serialTypeName(PointSerialType::Ignored));
    if (current.isValid())
        m_fieldSerial->setValue(current);
    else if (m_isNew)
        // What the server makes of a new point that does not ask for a link.
        m_fieldSerial->setValue(ignoredKey);
    else
        m_fieldSerial->setValue(serialKey(m_point->serialType()->value()));
}

PointType::Type PointView::chosenKind() const
{
    if (!m_isNew)
        return m_point->type()->value();
    return static_cast<PointType::Type>(m_fieldType->value().toInt());
}

bool PointView::kindSupportsSerial() const
{
    if (!m_config)
        return false;
    const PointTypeMap &kinds = m_config->pointTypes();
    const auto kind = kinds.constFind(chosenKind());
    return kind != kinds.constEnd() && kind->supportSerial;
}

void PointView::updateSerialField()
{
    setFieldPresent(m_fieldSerial, m_watcherSerial, kindSupportsSerial());
}

void PointView::setAddress(const AddressRecord &address)
{
    m_address = address;
    m_fieldAddress->setValue(ViewNames::addressText(address));
    updateButton();
}

bool PointView::canAccept() const
{
    return m_isNew || watchers()->state().changed || m_address != m_point->address()->value();
}

void PointView::save()
{
    if (m_isNew)
        saveNew();
    else
        saveEdits();
}

void PointView::saveNew()
{
    const bool linked = kindSupportsSerial();
    m_point->title()->setValue(m_fieldTitle->value().toString());
    m_point->type()->setValue(chosenKind());
    m_point->active()->setValue(true);
    if (m_fieldAddress->isVisibleTo(this))
        m_point->address()->setValue(m_address);
    m_point->serialType()->setValue(
        linked ? serialOfKey(m_fieldSerial->value()) : PointSerialType::Other);
}

// Only what the operator changed becomes an edit: a title shown trimmed is
// not a new title. A title set back drops the edit a failed request left.
void PointView::saveEdits()
{
    const QString stored = m_point->title()->value();
    const QString title = m_fieldTitle->value().toString();
    m_point->title()->setNewValue(title == stored.trimmed() ? stored : title);
    m_point->active()->setNewValue(m_fieldActive->value().toBool());
    if (m_fieldAddress->isVisibleTo(this))
        m_point->address()->setNewValue(m_address);
    if (m_fieldSerial->isVisibleTo(this) && m_fieldSerial->value().isValid())
        m_point->serialType()->setNewValue(serialOfKey(m_fieldSerial->value()));
}

void PointView::retranslate()
{
    headerWidget()->setTitle(m_isNew ? tr("Create point") : tr("Edit point"));
    setButtonText(m_isNew ? tr("Create") : tr("Save"));
    FormFields::setCaption(m_fieldNumber, tr("Point number"));
    FormFields::setCaption(m_fieldTitle, tr("Title"));
    FormFields::setCaption(m_isNew ? static_cast<AbstractFieldView *>(m_fieldType)
                                   : m_fieldTypeName,
        tr("Type"));
    FormFields::setCaption(m_fieldActive, tr("Active"));
    FormFields::setCaption(m_fieldAddress, tr("Address"));
    FormFields::setCaption(m_fieldSerial, tr("Linking to device"));
    m_fieldSerial->setPlaceholder(ViewNames::serialTypeName(m_point->serialType()->value()));
    fillSerialChoices();
    if (m_isNew)
        fillKinds();
    else
        m_fieldTypeName->setValue(ViewNames::pointTypeName(m_point->type()->value()));
}
