/*
 * Runs a thread that sleeps in poll on two descriptors, the one it reads and an eventfd, so that
 * either new bytes or Finish wakes it. The bytes collect in a buffer used on that thread alone,
 * and a message still without its NUL stays there for the next read.
 */
#include "PipeReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

TPipeReader::TPipeReader(int fd, Received received, QObject *parent)
    : QThread(parent)
    , FFd(fd)
    , FWake(eventfd(0, EFD_CLOEXEC))
    , FReceived(std::move(received))
{
}

TPipeReader::~TPipeReader()
{
    Finish();
    if (FWake >= 0)
        ::close(FWake);
}

bool TPipeReader::Start()
{
    if (FWake < 0)
        return false;
    start();
    return true;
}

void TPipeReader::Finish()
{
    if (!isRunning())
        return;
    const quint64 one = 1;
    while (::write(FWake, &one, sizeof one) < 0 && errno == EINTR) { }
    wait();
}

void TPipeReader::run()
{
    pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // What the browser wrote before we were told to finish still counts.
        if (fds[0].revents && !ReadAvailable())
            return;
        if (fds[1].revents)
            return;
    }
}

bool TPipeReader::ReadAvailable()
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(FFd, chunk, sizeof chunk);
        if (got > 0) {
            FBuffer.append(chunk, got);
            HandOver();
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // EAGAIN from a non-blocking descriptor means it is empty for now, so polling goes on; a
        // read of 0 is the end.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void TPipeReader::HandOver()
{
    qsizetype start = 0;
    qsizetype end;
    while ((end = FBuffer.indexOf('\0', start)) >= 0) {
        FReceived(FBuffer.mid(start, end - start));
        // With "ab\0cd\0e" buffered, start goes 0, 3, 6, and "e" is kept.
        start = end + 1;
    }
    FBuffer.remove(0, start);
}
