#include "platform/ledgerpane/addressview.h"

#include "panelry/comboboxvariantfieldview.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newheaderwidget.h"
#include "panelry/standardvalidator.h"
#include "platform/ledgerpane/formfields.h"
#include "platform/ledgerpane/rulevalidator.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStandardItemModel>

namespace {

constexpr int SearchPause = 300;
constexpr int MinSearchLength = 2;
constexpr int NameRole = Qt::UserRole + 1;
constexpr int HitRole = Qt::UserRole + 2;

const char *const NotSelected = QT_TRANSLATE_NOOP("AddressView", "Locality is not selected");

} // namespace

AddressView::AddressView(
    const AddressRecord &address, const LocationTypeMap &types, QWidget *parent)
    : FormView(parent), m_types(types)
{
    if (!address.localityCode.isEmpty())
        m_chosen = Locality { address.localityCode, address.region, address.locality };
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(SearchPause);
    connect(&m_searchTimer, &QTimer::timeout, this, &AddressView::search);
    buildFields(address);
    retranslate();
    m_fieldBuildingType->setValue(address.locationTypeId);
    m_openedAddress = this->address();
    updateButton();
}

void AddressView::buildFields(const AddressRecord &address)
{
    buildLocalityField(address);
    m_fieldRegion = FormFields::readOnlyLine("fieldRegion");
    m_fieldRegion->setValue(m_chosen.region);
    addField(m_fieldRegion);

    m_fieldStreet = FormFields::line("fieldStreet");
    m_fieldStreet->setValue(address.street);
    addField(m_fieldStreet);
    watchField(m_fieldStreet, new StandardValidator(true, this));

    m_fieldBuilding = FormFields::line("fieldBuilding");
    m_fieldBuilding->setValue(address.house);
    addField(m_fieldBuilding);
    watchField(m_fieldBuilding, new StandardValidator(true, this));

    m_fieldBuildingType = FormFields::choice("fieldBuildingType");
    addField(m_fieldBuildingType);
    // The server takes no address without one of its location types; with
    // none to choose from, there is nothing to ask for.
    m_watcherBuildingType = watchField(m_fieldBuildingType, new StandardValidator(true, this));

    // What is saved is the address as a whole, the locality's code with it.
    const std::initializer_list<AbstractFieldView *> fields { m_fieldLocality, m_fieldStreet,
        m_fieldBuilding, m_fieldBuildingType };
    for (AbstractFieldView *field : fields)
        connect(field, &AbstractFieldView::changed, this, &AddressView::updateButton);
}

void AddressView::buildLocalityField(const AddressRecord &address)
{
    m_fieldLocality = FormFields::line("fieldLocality");
    m_fieldLocality->setValue(address.locality);
    addField(m_fieldLocality);
    auto *rule = new RuleValidator(
        [this](const QVariant &value, QString &message) {
            if (!m_chosen.code.isEmpty() && value.toString() == m_chosen.locality.trimmed())
                return int(ValidationResult::Valid);
            message = tr(NotSelected);
            return int(value.isNull() ? ValidationResult::NotFilled : ValidationResult::InvalidValue);
        },
        this);
    m_watcherLocality = watchField(m_fieldLocality, rule);

    m_hitModel = new QStandardItemModel(this);
    m_completer = new QCompleter(m_hitModel, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionRole(NameRole);
    m_fieldLocality->setCompleter(m_completer);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
        [this](const QModelIndex &index) { chooseHit(index.data(HitRole).toInt()); });
    connect(m_fieldLocality, &AbstractFieldView::edited, this, &AddressView::onLocalityEdited);
    connect(m_fieldLocality, &AbstractFieldView::returnPressed, this, &AddressView::searchNow);
}

QString AddressView::localityText() const
{
    return m_fieldLocality->value().toString();
}

void AddressView::onLocalityEdited()
{
    if (localityText() != m_chosen.locality.trimmed()) {
        m_chosen = Locality();
        m_fieldRegion->setValue(QString());
    }
    if (localityText().size() >= MinSearchLength)
        m_searchTimer.start();
    else
        m_searchTimer.stop();
}

// Enter asks at once, also for a text asked for before (its answer may have
// been an error, its hits closed), but not for the locality taken. With the
// hits dropped down, Enter takes the one highlighted instead.
void AddressView::searchNow()
{
    if (m_completer->popup()->isVisible())
        return;
    m_searchTimer.stop();
    if (!m_searching && m_chosen.code.isEmpty())
        m_searchedText.clear();
    search();
}

// One search at a time: while one runs, the text is searched when the answer
// has come.
void AddressView::search()
{
    const QString text = localityText();
    if (m_searching || text.size() < MinSearchLength || text == m_searchedText)
        return;
    m_searching = true;
    m_searchedText = text;
    emit searchLocalitiesClicked(text);
}

void AddressView::setLocalities(const QList<Locality> &localities)
{
    m_searching = false;
    m_hits = localities;
    m_hitModel->clear();
    for (int row = 0; row < localities.size(); ++row) {
        const Locality &hit = localities[row];
        const QString shown = hit.region == hit.locality
            ? hit.locality
            : QStringLiteral("%1, %2").arg(hit.locality, hit.region);
        auto *item = new QStandardItem(shown);
        item->setData(hit.locality, NameRole);
        item->setData(row, HitRole);
        m_hitModel->appendRow(item);
    }
    if (localityText() != m_searchedText)
        return search();
    if (!localities.isEmpty() && m_fieldLocality->isVisible())
        m_completer->complete();
}

void AddressView::chooseHit(int row)
{
    if (row < 0 || row >= m_hits.size())
        return;
    m_chosen = m_hits[row];
    m_fieldRegion->setValue(m_chosen.region);
    m_fieldLocality->setValue(m_chosen.locality);
    m_searchedText = localityText();
    // The completer may have put the same text in already: judge it anew.
    m_watcherLocality->update(m_fieldLocality->value());
    updateButton();
}

AddressRecord AddressView::address() const
{
    AddressRecord address;
    address.localityCode = m_chosen.code;
    address.region = m_chosen.region;
    address.locality = m_chosen.locality;
    address.street = m_fieldStreet->value().toString();
    address.house = m_fieldBuilding->value().toString();
    address.locationTypeId = m_fieldBuildingType->value().toString();
    return address;
}

// Also after a language change, keeping the type chosen.
void AddressView::fillLocationTypes()
{
    const QVariant current = m_fieldBuildingType->value();
    m_fieldBuildingType->clearValues();
    for (auto type = m_types.constBegin(); type != m_types.constEnd(); ++type)
        m_fieldBuildingType->addValue(type.key(), type.value());
    m_fieldBuildingType->setValue(current);
    m_fieldBuildingType->setEnabled(!m_types.isEmpty());
    m_fieldBuildingType->setPlaceholder(m_types.isEmpty() ? tr("Not required") : QString());
    m_watcherBuildingType->setEnabled(!m_types.isEmpty());
}

// Saving the address the form opened with would change nothing.
bool AddressView::canAccept() const
{
    return address() != m_openedAddress;
}

void AddressView::retranslate()
{
    headerWidget()->setTitle(tr("Edit address"));
    setButtonText(tr("Save"));
    FormFields::setCaption(m_fieldLocality, tr("Locality"));
    FormFields::setCaption(m_fieldRegion, tr("Region"));
    FormFields::setCaption(m_fieldStreet, tr("Street"));
    FormFields::setCaption(m_fieldBuilding, tr("Building"));
    FormFields::setCaption(m_fieldBuildingType, tr("Building type"));
    m_fieldRegion->setPlaceholder(tr("Will be filled automatically after select the locality"));
    fillLocationTypes();
}
