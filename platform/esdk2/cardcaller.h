#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace ESDK2 {

// Makes the PC/SC calls of one card connection. pcsc-lite waits for a card's
// answer without a time limit, so calls that may wait for the card are made
// on a thread of the caller's own: one call at a time, or a whole sequence of
// them in one hand-over. The calling thread waits a few milliseconds for it,
// the first fraction of them awake, then goes on with its events in a nested
// event loop: windows repaint and move, timers fire. What a sequence tells on
// its way reaches the calling thread as it comes, in order, and all of it
// before the sequence returns. A call to the card that has been out for
// silenceMs is told by silenceChanged(true), and its coming back after that by
// silenceChanged(false), in order with what the sequence tells.
//
// When the program quits during a hand-over (its event loops are told to
// end), the rest of it is waited for without events, and the caller is
// leaving from then on: its later hand-overs are waited for without events
// as well.
//
// A caller deleted from inside one of its waits (by an event the wait let
// through) lets the work that is out end on its thread, which then ends by
// itself; the wait ends with that work and returns its result without
// touching the deleted caller, and nothing more is told. Whoever waited must
// not touch its own object either, should that have gone with the caller.
class CardCaller : public QObject
{
    Q_OBJECT

public:
    static const int silenceMs = 10000;

    explicit CardCaller(QObject *parent = nullptr);
    // Waits for the thread to end, unless a hand-over is still out (see above).
    ~CardCaller() override;

    // One call to the card: made on the caller's thread when it may wait for
    // the card, else here and now. Inside a sequence it is made at once.
    quint32 call(const std::function<quint32()> &work, bool mayWaitForTheCard);
    // Runs steps that make calls to the card, in one hand-over when the calls
    // may wait for the card, else here and now.
    void runSequence(const std::function<void()> &steps, bool mayWaitForTheCard);
    // Inside a sequence on the caller's thread: runs what on the thread that
    // handed the sequence over, after everything told before. Anywhere else:
    // here and now.
    void tell(const std::function<void()> &what);
    bool isLeaving() const;

    // How many hand-overs of all callers are out on their threads.
    static int callsOut();

signals:
    void silenceChanged(bool silent);

private:
    struct Call;
    struct Shared;

    bool inSequence() const;
    quint32 handOver(const std::shared_ptr<Call> &call);

    std::shared_ptr<Shared> m_shared;
};

} // namespace ESDK2
