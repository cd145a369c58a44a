// Shapes `check-awaited-temporaries --self-test` reads: every line ending in "// refused" must be
// refused, and no other line. The file is never compiled.

QCoro::Task<> refusedArguments(const TokenApiClient& client, QString path, Json body)
{
    co_await client.post(QStringLiteral("/api/v1/a"), body); // refused
    co_await client.post(path, Json {{"a", 1}}); // refused
    // Bare braces build a temporary just as the named Json above does, so leaving out the type
    // must not let the line through.
    co_await client.post(path, {{"a", 1}}); // refused
    co_await client.get(QString::number(3)); // refused
    co_await client.get(path + QStringLiteral("/b")); // refused
    co_await client.post(QString::fromLatin1(kPath), body); // refused
    co_await pickFile(std::optional<QString>(path)); // refused
    // The capture makes the difference: the same lambda without one passes in acceptedShapes.
    co_await runLater([this] { return 1; }); // refused
    co_await FfmpegRunner().prepare(); // refused
    const bool yes = co_await askDangerConfirm(this, QStringLiteral("确认删除"), path, path, path); // refused
}

// The arguments here are named objects, so what counts is the co_return co_await form itself;
// acceptedShapes awaits into a local and returns that.
QCoro::Task<Result<ApiResponse>> refusedReturns(const TokenApiClient& client, QString path, Json body)
{
    if (path.isEmpty())
        co_return co_await client.post(path, std::move(body)); // refused
    auto sending = client.post(path, std::move(body));
    co_return co_await std::move(sending); // refused
}

// The same form with a bool result and the task type written out in place of auto.
QCoro::Task<bool> refusedTypedTask(QWidget* context)
{
    QCoro::Task<bool> asking = askDangerConfirm(context, QStringLiteral("删除"), {}, {}, {});
    co_return co_await std::move(asking); // refused
}

QCoro::Task<Result<ApiResponse>> acceptedShapes(const TokenApiClient& client, QString path, Json body)
{
    // The path's temporary ends with this statement, before the co_await on the next line can
    // suspend.
    auto posting = client.post(QStringLiteral("/api/v1/a"), body);
    const Result<ApiResponse> first = co_await std::move(posting);
    co_await client.post(path, body);
    co_await client.post(path, std::move(body));
    co_await client.post(path, {});
    // Temporaries of trivially destructible types, such as QSize and QLatin1String, must pass.
    co_await waitFor(this, 60s, QSize(1, 2), QLatin1String("x"), kTimeoutMs);
    co_await runLater([] { return 1; });
    // The call has the same shape as the refused QStringLiteral ones; the mark at its end is what
    // lets it through.
    co_await client.get(QStringLiteral("/checked")); // awaited-temporary: ok
    auto sending = client.post(path, std::move(body));
    auto answer = co_await std::move(sending);
    co_return answer;
}
