#ifndef CLIENT_REST_PAGE_H
#define CLIENT_REST_PAGE_H

#include <QVector>

namespace Rest {

// One page of a longer server list: the entities of the page and where the
// page lies in the whole list.
template<typename T> class Page
{
public:
    QVector<T> values;
    int total = 0;
    int skip = 0;
    int take = 0;
};

} // namespace Rest

#endif
