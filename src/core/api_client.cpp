#include "core/api_client.h"

#include "core/app_config.h"

#include <QNetworkRequest>

namespace ltt {

StreamHandle::StreamHandle(std::shared_ptr<detail::StreamCall> call) : m_call(std::move(call)) {}
void StreamHandle::cancel() {}
bool StreamHandle::isFinished() const { return true; }
StreamStatus StreamHandle::status() const { return {}; }
QCoro::Task<StreamStatus> StreamHandle::finished() const { co_return StreamStatus {}; }

TokenApiClient::TokenApiClient(QString token) : TokenApiClient(std::move(token), AppConfig::instance().baseUrl()) {}
TokenApiClient::TokenApiClient(QString token, QString baseUrl) : m_token(std::move(token)), m_baseUrl(std::move(baseUrl)) {}

QCoro::Task<Result<ApiResponse>> TokenApiClient::get(QString, QueryParams) const { co_return ApiError(ErrorCode::TransportFailure, QString()); }
QCoro::Task<Result<ApiResponse>> TokenApiClient::post(QString, Json) const { co_return ApiError(ErrorCode::TransportFailure, QString()); }
QCoro::Task<Result<ApiResponse>> TokenApiClient::put(QString, Json) const { co_return ApiError(ErrorCode::TransportFailure, QString()); }
QCoro::Task<Result<ApiResponse>> TokenApiClient::del(QString) const { co_return ApiError(ErrorCode::TransportFailure, QString()); }
StreamHandle TokenApiClient::postStream(QString, Json, StreamListener) const { return {}; }
Result<ApiResponse> TokenApiClient::parseResponse(int, const QByteArray&, const QUrl&) { return ApiError(); }
QUrl TokenApiClient::requestUrl(const QString& path, const QueryParams&) const { return QUrl(m_baseUrl + path); }
QNetworkRequest TokenApiClient::makeRequest(const QUrl& url) const { return QNetworkRequest(url); }

ApiClient::ApiClient() : m_client(QString()) {}
ApiClient::ApiClient(TokenApiClient client) : m_client(std::move(client)) {}
QCoro::Task<Result<ApiResponse>> ApiClient::get(QString path, QueryParams query) const { co_return co_await m_client.get(path, query); }
QCoro::Task<Result<ApiResponse>> ApiClient::post(QString path, Json body) const { co_return co_await m_client.post(path, body); }

ApiClient apiClient() { return ApiClient(); }
TokenApiClient tokenApiClient(QString token) { return TokenApiClient(std::move(token)); }

} // namespace ltt
