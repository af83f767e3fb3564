#include "platform/esdk2/cardcaller.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ESDK2 {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> callsOutNow { 0 };

// Most answers come within a millisecond. As long as this the caller waits
// without events: nobody notices such a wait, and work that comes back in
// it costs no event loop. Its first part it waits awake, giving way to other
// threads: being woken costs about as long as a command takes.
const std::chrono::milliseconds quickAnswer(5);
const std::chrono::microseconds awakeWait(300);

// The caller whose thread this is, on a caller's thread.
thread_local const void *servedHere = nullptr;

} // namespace

struct CardCaller::Call
{
    std::function<quint32()> work;
    // One call to the card, timed for the silence notice. A sequence is not:
    // its own calls to the card are.
    bool toTheCard = true;
    quint32 result = 0;
    // Set with the mutex held, and looked at without it as well.
    std::atomic<bool> done { false };
    // The loop that waits for the call: set and cleared by the calling
    // thread, with the mutex held.
    QEventLoop *waiting = nullptr;
};

// What the caller's thread and the calling thread share. It lives on while
// either still needs it, also when the caller was deleted during a hand-over.
struct CardCaller::Shared : std::enable_shared_from_this<Shared>
{
    explicit Shared(CardCaller *caller);
    ~Shared();

    // The calling thread.
    void post(const std::shared_ptr<Call> &call);
    bool answeredQuickly(const Call &call);
    void waitWithEvents(const std::shared_ptr<Call> &call);
    void waitWithoutEvents(const Call &call);
    void deliverTold();
    // The next look for a silent card, in milliseconds; silent becomes true
    // when the call out has just been silent for silenceMs.
    int lookForSilence(bool &silent);
    void endWait(const std::shared_ptr<Call> &call);

    // The caller's thread.
    void serve();
    quint32 callTheCard(const std::function<quint32()> &work);
    void tellLater(const std::function<void()> &what);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Call>> queue;
    bool stopping = false;
    std::thread thread;
    // Null once the caller was deleted.
    CardCaller *owner;
    // Takes, on the calling thread, what the caller's thread posts there.
    QObject *courier;
    std::thread::id callingThread;
    // The calling thread's alone.
    int handOversOut = 0;
    bool delivering = false;
    std::atomic<bool> leaving { false };

    std::deque<std::function<void()>> told;
    bool deliveryPosted = false;
    bool cardCallOut = false;
    Clock::time_point cardCallSince;
    bool silenceTold = false;
};

CardCaller::Shared::Shared(CardCaller *caller)
    : owner(caller), courier(new QObject), callingThread(std::this_thread::get_id())
{ }

// The last one out may be the caller's thread, ending after its caller went.
CardCaller::Shared::~Shared()
{
    if (std::this_thread::get_id() == callingThread)
        delete courier;
    else
        courier->deleteLater();
}

void CardCaller::Shared::post(const std::shared_ptr<Call> &call)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable())
            thread = std::thread([self = shared_from_this()] { self->serve(); });
        queue.push_back(call);
    }
    wake.notify_all();
}

// What is told meanwhile is delivered as it comes.
bool CardCaller::Shared::answeredQuickly(const Call &call)
{
    const auto awakeUntil = Clock::now() + awakeWait;
    while (!call.done && Clock::now() < awakeUntil)
        std::this_thread::yield();
    const auto until = awakeUntil + (quickAnswer - awakeWait);
    std::unique_lock<std::mutex> lock(mutex);
    const auto answeredOrTold
        = [this, &call] { return call.done || (owner && !told.empty() && !delivering); };
    while (wake.wait_until(lock, until, answeredOrTold)) {
        if (call.done)
            return true;
        lock.unlock();
        deliverTold();
        lock.lock();
    }
    return false;
}

// The call's end is posted to the loop when the loop was there before the
// end. An event loop that ends before the call did was ended by the
// program's quitting, which ends every event loop and lets no new one run.
void CardCaller::Shared::waitWithEvents(const std::shared_ptr<Call> &call)
{
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (call->done)
            return;
        call->waiting = &loop;
    }
    QTimer silence;
    silence.setSingleShot(true);
    const auto look = [this, &silence] {
        bool silent = false;
        silence.start(lookForSilence(silent));
        if (silent && owner)
            emit owner->silenceChanged(true);
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, look);
    look();
    loop.exec();
    {
        std::lock_guard<std::mutex> lock(mutex);
        call->waiting = nullptr;
    }
    if (!call->done) {
        leaving = true;
        waitWithoutEvents(*call);
    }
}

void CardCaller::Shared::waitWithoutEvents(const Call &call)
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&call] { return bool(call.done); });
}

// One delivery at a time: what is told while one runs (it may let events
// through) waits for its turn in it.
void CardCaller::Shared::deliverTold()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (delivering)
        return;
    delivering = true;
    while (owner && !told.empty()) {
        const std::function<void()> what = std::move(told.front());
        told.pop_front();
        lock.unlock();
        what();
        lock.lock();
    }
    delivering = false;
}

int CardCaller::Shared::lookForSilence(bool &silent)
{
    silent = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!cardCallOut || silenceTold)
        return silenceMs;
    const auto out
        = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cardCallSince);
    if (out.count() < silenceMs)
        return int(silenceMs - out.count());
    silenceTold = silent = true;
    return silenceMs;
}

// What was told comes first, then the wait ends.
void CardCaller::Shared::endWait(const std::shared_ptr<Call> &call)
{
    deliverTold();
    QEventLoop *loop = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        loop = call->waiting;
    }
    if (loop)
        loop->quit();
}

// The caller's thread: one hand-over after another, in the order they came.
// Each one's end is posted to the thread that waits for it.
void CardCaller::Shared::serve()
{
    servedHere = this;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty())
            return;
        const std::shared_ptr<Call> call = queue.front();
        queue.pop_front();
        lock.unlock();
        const quint32 result = call->toTheCard ? callTheCard(call->work) : call->work();
        lock.lock();
        call->result = result;
        call->done = true;
        wake.notify_all();
        if (!call->waiting)
            continue;
        lock.unlock();
        QMetaObject::invokeMethod(
            courier,
            [weak = weak_from_this(), call] {
                if (const std::shared_ptr<Shared> shared = weak.lock())
                    shared->endWait(call);
            },
            Qt::QueuedConnection);
        lock.lock();
    }
}

quint32 CardCaller::Shared::callTheCard(const std::function<quint32()> &work)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        cardCallOut = true;
        cardCallSince = Clock::now();
    }
    const quint32 result = work();
    bool answeredAfterSilence = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        cardCallOut = false;
        answeredAfterSilence = silenceTold;
        silenceTold = false;
    }
    if (answeredAfterSilence)
        tellLater([this] {
            if (owner)
                emit owner->silenceChanged(false);
        });
    return result;
}

// The calling thread hears of it in its quick wait, else through its events.
void CardCaller::Shared::tellLater(const std::function<void()> &what)
{
    bool postDelivery = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!owner)
            return;
        told.push_back(what);
        postDelivery = !deliveryPosted;
        deliveryPosted = true;
    }
    wake.notify_all();
    if (!postDelivery)
        return;
    QMetaObject::invokeMethod(
        courier,
        [weak = weak_from_this()] {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (!shared)
                return;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->deliveryPosted = false;
            }
            shared->deliverTold();
        },
        Qt::QueuedConnection);
}

CardCaller::CardCaller(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>(this))
{ }

// Deleted during a hand-over, the caller does not wait: the card may keep its
// answer for as long as it stays in the reader.
CardCaller::~CardCaller()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->owner = nullptr;
        m_shared->told.clear();
    }
    m_shared->wake.notify_all();
    if (!m_shared->thread.joinable())
        return;
    if (m_shared->handOversOut > 0)
        m_shared->thread.detach();
    else
        m_shared->thread.join();
}

int CardCaller::callsOut()
{
    return callsOutNow;
}

bool CardCaller::isLeaving() const
{
    return m_shared->leaving;
}

bool CardCaller::inSequence() const
{
    return servedHere == m_shared.get();
}

quint32 CardCaller::call(const std::function<quint32()> &work, bool mayWaitForTheCard)
{
    if (inSequence())
        return m_shared->callTheCard(work);
    if (!mayWaitForTheCard)
        return work();
    auto call = std::make_shared<Call>();
    call->work = work;
    return handOver(call);
}

void CardCaller::runSequence(const std::function<void()> &steps, bool mayWaitForTheCard)
{
    if (inSequence() || !mayWaitForTheCard) {
        steps();
        return;
    }
    auto call = std::make_shared<Call>();
    call->toTheCard = false;
    call->work = [&steps] {
        steps();
        return quint32(0);
    };
    handOver(call);
}

void CardCaller::tell(const std::function<void()> &what)
{
    if (inSequence())
        m_shared->tellLater(what);
    else
        what();
}

// From the post on, only what lives on the stack is used: this caller may be
// deleted while it waits.
quint32 CardCaller::handOver(const std::shared_ptr<Call> &call)
{
    const std::shared_ptr<Shared> shared = m_shared;
    ++shared->handOversOut;
    ++callsOutNow;
    shared->post(call);
    if (shared->leaving)
        shared->waitWithoutEvents(*call);
    else if (!shared->answeredQuickly(*call))
        shared->waitWithEvents(call);
    --callsOutNow;
    shared->deliverTold();
    --shared->handOversOut;
    std::lock_guard<std::mutex> lock(shared->mutex);
    return call->result;
}

} // namespace ESDK2
