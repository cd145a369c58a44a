#pragma once

// A site on 127.0.0.1 that keeps each request's bytes exactly as they arrived (header order and
// letter case included, which the stand-ins' parsers do not keep) and answers every request with
// one canned answer.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <memory>

namespace ltt::test {

class RawSiteServer {
public:
    RawSiteServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    ~RawSiteServer() { qDeleteAll(m_sockets); }

    quint16 port() const { return m_server.serverPort(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // The bytes every request is answered with; empty: accept and never answer.
    void setAnswer(QByteArray answer) { m_answer = std::move(answer); }
    // The answer of the requests whose request line starts with `start` ("GET /moved"), instead
    // of the one answer.
    void setAnswerFor(QByteArray start, QByteArray answer) { m_answersFor.append({std::move(start), std::move(answer)}); }
    // Sends the answer one byte per `interval` instead of at once: a site that keeps a request
    // alive without ever finishing it.
    void setTrickle(std::chrono::milliseconds interval) { m_trickle = interval; }
    static QByteArray answer(int status, const QByteArray& headers, const QByteArray& body)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " Reason Given\r\n" + headers + "Content-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // Requests whose head has arrived, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    // The head's lines after the request line.
    static QList<QByteArray> headerLines(const QByteArray& request)
    {
        QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
        lines.removeFirst();
        for (QByteArray& line : lines)
            line = line.trimmed();
        return lines;
    }
    static QList<QByteArray> headerNames(const QByteArray& request)
    {
        QList<QByteArray> names;
        for (const QByteArray& line : headerLines(request))
            names << line.left(line.indexOf(':'));
        return names;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets << socket;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end).toLower();
                const qsizetype lengthAt = head.indexOf("content-length:");
                const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                m_requests << *buffer;
                buffer->clear();
                if (!m_answer.isEmpty() && m_trickle.count() > 0) {
                    auto* timer = new QTimer(socket);
                    auto sent = std::make_shared<qsizetype>(0);
                    QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                        if (*sent >= m_answer.size()) {
                            timer->stop();
                            return;
                        }
                        socket->write(m_answer.mid((*sent)++, 1));
                    });
                    timer->start(m_trickle);
                } else if (const QByteArray answer = answerFor(m_requests.last()); !answer.isEmpty()) {
                    socket->write(answer);
                    socket->disconnectFromHost();
                }
            });
        }
    }

    QByteArray answerFor(const QByteArray& request) const
    {
        for (const auto& [start, answer] : m_answersFor) {
            if (request.startsWith(start))
                return answer;
        }
        return m_answer;
    }

    QTcpServer m_server;
    QByteArray m_answer;
    QList<QPair<QByteArray, QByteArray>> m_answersFor;
    std::chrono::milliseconds m_trickle {0};
    QList<QTcpSocket*> m_sockets;
    QList<QByteArray> m_requests;
};

} // namespace ltt::test
