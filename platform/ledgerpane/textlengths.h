#ifndef PLATFORM_LEDGERPANE_TEXTLENGTHS_H
#define PLATFORM_LEDGERPANE_TEXTLENGTHS_H

// The longest texts the forms take; the list lays out no more of a text from
// the server than its form would take.
namespace TextLengths {
constexpr int PointTitle = 100;
constexpr int Login = 50;
// The user form sets no limit to a name; the list shows as much of it as of
// a point's title.
constexpr int UserName = PointTitle;
} // namespace TextLengths

#endif
