#pragma once

#include <QByteArray>
#include <QList>
#include <QUdpSocket>

namespace ltt::test {

// A log collector on 127.0.0.1 that the log sink is pointed at while it lives.
class UdpCollector {
public:
    UdpCollector();
    ~UdpCollector();

    quint16 port() const { return m_socket.localPort(); }
    // Datagrams received so far, after letting the event loop run for up to `waitMs`.
    QList<QByteArray> datagrams(int waitMs = 200);
    // Waits until `count` datagrams arrived or the time is up.
    QList<QByteArray> waitFor(int count, int timeoutMs = 2000);
    void clear() { m_received.clear(); }

private:
    void drain();
    QUdpSocket m_socket;
    QList<QByteArray> m_received;
};

} // namespace ltt::test
