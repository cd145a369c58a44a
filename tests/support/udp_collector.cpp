/*
 * Gathers the log sink's datagrams from a loopback socket into one list that grows until clear();
 * both waiting methods return the whole list, not just new arrivals.
 */
#include "support/udp_collector.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QThread>

namespace ltt::test {

UdpCollector::UdpCollector()
{
    // Port 0 makes the system pick a free port, known only after binding.
    m_socket.bind(QHostAddress::LocalHost, 0);
    LogSink::setCollector(QStringLiteral("127.0.0.1"), m_socket.localPort());
}

UdpCollector::~UdpCollector()
{
    LogSink::setCollector(QString());
}

void UdpCollector::drain()
{
    while (m_socket.hasPendingDatagrams())
        m_received << m_socket.receiveDatagram().data();
}

QList<QByteArray> UdpCollector::datagrams(int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls at least once, even with waitMs 0, and does not stop early when datagrams arrive.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_socket.waitForReadyRead(10);
        drain();
    } while (timer.elapsed() < waitMs);
    return m_received;
}

QList<QByteArray> UdpCollector::waitFor(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Datagrams already held count: with 2 in the list, waitFor(3) needs one more.
    while (m_received.size() < count && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_socket.waitForReadyRead(10);
        drain();
    }
    return m_received;
}

} // namespace ltt::test
