#ifndef PLATFORM_LEDGERPANE_USERLISTVIEW_H
#define PLATFORM_LEDGERPANE_USERLISTVIEW_H

#include "client/ipointitem.h"
#include "client/pointtype.h"
#include "platform/ledgerpane/ledgerpane_export.h"

#include <QFrame>
#include <QVector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class UserItemListView;

// The users of one listed point under the caption "User list", with the
// "Add user" button; for a point kind the configuration does not know, only
// "This point type is not supported". User rows are kept and reused when
// the point changes. A point kind allows a handful of users; of a point
// that lists more than ShownUsers, the rows after them are not built and a
// line under the rows says how many more there are.
//
// Object names for the style sheet: UserListView (the list),
// labelCaption, pushButtonAddUser, labelNotSupported, labelMoreUsers, and
// those of UserItemListView for each user.
class LEDGERPANE_EXPORT UserListView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int ShownUsers = 100;

    explicit UserListView(QWidget *parent = nullptr);

    // type is null when the configuration does not know the point's kind.
    void setItem(IPointItem *item, const PointType *type);
    // The rows that show a user, top to bottom.
    QVector<UserItemListView *> userRows() const;

signals:
    void addUserClicked();
    void openUserClicked(IStageUser *user);
    void changeActiveClicked(IStageUser *user);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildCaption();
    void showUsers(int listed);
    UserItemListView *createRow();
    void updateTexts();

    IPointItem *m_item = nullptr;
    int m_maxUsersCount = -1;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_labelCaption = nullptr;
    QPushButton *m_pushButtonAddUser = nullptr;
    QLabel *m_labelNotSupported = nullptr;
    QLabel *m_labelMoreUsers = nullptr;
    QVector<UserItemListView *> m_rows;
    int m_shownRows = 0;
    int m_hiddenUsers = 0;
};

#endif
