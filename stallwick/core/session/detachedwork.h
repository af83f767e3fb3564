#pragma once

class QThread;

// Worker threads whose owner went while they ran. Each finishes what it does
// (a key file half written is finished, not cut), then its thread object,
// with the objects given to it as children, is deleted on the thread it
// belongs to. The program waits for those still running before it ends.
class DetachedWork
{
public:
    // Takes over the thread object, running or finished.
    static void hand(QThread *worker);
    // Waits for every worker handed over and deletes it; the program's end.
    static void finishAll();
};
