# The ACOS3 card model of tests/support. The tests' in-memory readers play it,
# and so does the virtual card tools/acos3sim, which scripts/run.sh builds for
# the demo also where the tests are not built.
include_guard(GLOBAL)

add_library(acos3card STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/acos3card.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/acos3card.h)
target_include_directories(acos3card PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(acos3card PUBLIC Qt5::Core)
