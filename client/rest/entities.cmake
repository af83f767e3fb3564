# The sources of the JSON entities and their readers, relative to this
# folder. Listed once for the client library and for the fuzzer, which
# builds them on its own.
set(CLIENT_REST_ENTITY_SOURCES
    dealerinfo.cpp
    idtitleentity.cpp
    jsonfields.cpp
    locality.cpp
    location.cpp
    phone.cpp
    point.cpp
    pointtype.cpp
    readdocument.cpp
    session.cpp
    user.cpp
)
list(TRANSFORM CLIENT_REST_ENTITY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
