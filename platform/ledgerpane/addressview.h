#ifndef PLATFORM_LEDGERPANE_ADDRESSVIEW_H
#define PLATFORM_LEDGERPANE_ADDRESSVIEW_H

#include "client/addressrecord.h"
#include "client/locality.h"
#include "client/locationtypemap.h"
#include "platform/ledgerpane/formview.h"

#include <QList>
#include <QTimer>

class ComboBoxVariantFieldView;
class LineEditInputFieldView;
class QCompleter;
class QStandardItemModel;

// The form of a point's address ("Edit address"). Typing a locality asks
// for a search once two characters stand still for 300 ms, or at once on
// Enter; one search runs at a time, and a text typed meanwhile is searched
// when the answer has come. The hits drop down under the field; taking one
// fills the region and the locality code. Locality, street, building and
// building type (one of the location types) are required; "Save" waits for
// a change.
class LEDGERPANE_EXPORT AddressView : public FormView
{
    Q_OBJECT
public:
    AddressView(const AddressRecord &address, const LocationTypeMap &types,
        QWidget *parent = nullptr);

    AddressRecord address() const;
    // The answer to the last search; empty on error.
    void setLocalities(const QList<Locality> &localities);
    bool isSearching() const { return m_searching; }

signals:
    void searchLocalitiesClicked(const QString &text);

protected:
    bool canAccept() const override;
    void retranslate() override;

private:
    void buildFields(const AddressRecord &address);
    void buildLocalityField(const AddressRecord &address);
    void fillLocationTypes();
    void onLocalityEdited();
    void searchNow();
    void search();
    void chooseHit(int row);
    QString localityText() const;

    LocationTypeMap m_types;
    AddressRecord m_openedAddress;
    QList<Locality> m_hits;
    Locality m_chosen;
    QString m_searchedText;
    bool m_searching = false;
    QTimer m_searchTimer;
    QCompleter *m_completer = nullptr;
    QStandardItemModel *m_hitModel = nullptr;

    LineEditInputFieldView *m_fieldLocality = nullptr;
    FieldViewWatcher *m_watcherLocality = nullptr;
    LineEditInputFieldView *m_fieldRegion = nullptr;
    LineEditInputFieldView *m_fieldStreet = nullptr;
    LineEditInputFieldView *m_fieldBuilding = nullptr;
    ComboBoxVariantFieldView *m_fieldBuildingType = nullptr;
    FieldViewWatcher *m_watcherBuildingType = nullptr;
};

#endif
