#ifndef CLIENT_REST_APIREPLY_H
#define CLIENT_REST_APIREPLY_H

#include "client/rest/error.h"
#include "client/rest/replysignaler.h"
#include "client/rest/request.h"

namespace Rest {

// The holder of one dealer API request's outcome. An operation returns it at once; its signaler
// fires once when value and error are final. The receiver deletes the holder, which deletes the
// signaler.
template<class T> struct ApiReply
{
    ApiReply() = default;
    ApiReply(const ApiReply &) = delete;
    ApiReply &operator=(const ApiReply &) = delete;
    ~ApiReply() { delete signaler; }

    T value;
    Error error;
    Request request;
    ReplySignaler *signaler = new ReplySignaler;
};

} // namespace Rest

#endif
