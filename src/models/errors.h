#pragma once

#include <QString>

#include <stdexcept>

namespace ltt {

// An HTTP failure of code that drives outside sites: "HttpException: bad (500) body".
class HttpException : public std::runtime_error {
public:
    HttpException(QString message, int statusCode, QString body);
    const QString& message() const { return m_message; }
    int statusCode() const { return m_statusCode; }
    const QString& body() const { return m_body; }
    QString textForm() const;

private:
    QString m_message;
    int m_statusCode;
    QString m_body;
};

// A failure raised with a message. Its text is "Exception: " + message; raising again with a
// prefix nests it ("Exception: 删除模版失败: Exception: M").
class AppException : public std::runtime_error {
public:
    explicit AppException(QString message);
    // Re-raises `inner` under a prefix; an empty prefix gives "Exception: Exception: M".
    static AppException wrap(const QString& prefix, const AppException& inner);
    const QString& message() const { return m_message; }
    QString textForm() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A failed request check: "Invalid argument(s): " + message.
class InvalidArgument : public std::invalid_argument {
public:
    explicit InvalidArgument(QString message);
    const QString& message() const { return m_message; }
    QString textForm() const { return QStringLiteral("Invalid argument(s): ") + m_message; }

private:
    QString m_message;
};

// An operation a value does not support, such as the description of a divider.
class UnsupportedError : public std::logic_error {
public:
    explicit UnsupportedError(const QString& message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The display text of any caught exception, as the pages show it.
QString exceptionText(const std::exception& error);

} // namespace ltt
