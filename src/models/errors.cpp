/*
 * Builds the exception texts and turns a caught exception back into display text. Each constructor
 * hands the full text to its standard base class and keeps the bare message beside it.
 */
#include "models/errors.h"

namespace ltt {

HttpException::HttpException(QString message, int statusCode, QString body)
    : std::runtime_error(QStringLiteral("HttpException: %1 (%2) %3").arg(message).arg(statusCode).arg(body).toStdString())
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_body(std::move(body))
{
}

QString HttpException::textForm() const
{
    // Joined piece by piece, so a "%1" inside the message or body stays as written.
    return QStringLiteral("HttpException: ") + m_message + QStringLiteral(" (") + QString::number(m_statusCode)
        + QStringLiteral(") ") + m_body;
}

AppException::AppException(QString message)
    : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString())
    , m_message(std::move(message))
{
}

AppException AppException::wrap(const QString& prefix, const AppException& inner)
{
    return AppException(prefix + inner.textForm());
}

InvalidArgument::InvalidArgument(QString message)
    : std::invalid_argument((QStringLiteral("Invalid argument(s): ") + message).toStdString())
    , m_message(std::move(message))
{
}

QString exceptionText(const std::exception& error)
{
    if (auto* app = dynamic_cast<const AppException*>(&error))
        return app->textForm();
    if (auto* arg = dynamic_cast<const InvalidArgument*>(&error))
        return arg->textForm();
    if (auto* http = dynamic_cast<const HttpException*>(&error))
        return http->textForm();
    // Reached by UnsupportedError too, whose what() is its bare message without a prefix.
    return QString::fromUtf8(error.what());
}

} // namespace ltt
