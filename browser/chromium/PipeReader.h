#pragma once

#include <QByteArray>
#include <QThread>
#include <functional>

// Reads NUL-terminated messages from a descriptor on a thread of its own and hands each over there, in
// order, however busy our own thread is.
class TPipeReader : public QThread
{
    Q_OBJECT
public:
    // Called on the reading thread.
    using Received = std::function<void(const QByteArray &message)>;

    TPipeReader(int fd, Received received, QObject *parent);
    ~TPipeReader() override;

    // False, with no thread, when there is no way to tell the thread to finish.
    bool Start();
    // Hands over what the descriptor holds already, then ends the thread and waits for it: the descriptor
    // is free to close afterwards.
    void Finish();

protected:
    void run() override;

private:
    bool ReadAvailable(); // false at the end of the stream or on an error
    void HandOver();

    const int FFd;
    int FWake = -1; // an eventfd that tells the thread to finish
    Received FReceived;
    QByteArray FBuffer;
};
