#pragma once

// The account endpoints of the local back end: QR sign-in scenes, e-mail sign-in, sign-up with
// a mailed code, points recharge orders and feedback. Their state lives in the back end's state
// document ("accounts", "login_scenes", "sign_up_codes", "recharge_orders", "feedbacks"), so a
// snapshot keeps it.
//
// What a phone, a mailbox and WeChat Pay would do is done here by hand: tests call the static
// helpers, and a person running the demo opens "/local/account" in a browser, which lists the
// waiting QR scenes and the pending orders with links that scan, confirm and pay them.

#include "local-backend/local_backend.h"

#include <chrono>
#include <optional>
#include <string>

namespace ltt::backend {

class AccountRoutes {
public:
    static constexpr const char* kDemoEmail = "demo@lantuotuo.local";
    static constexpr const char* kDemoPassword = "demo123456";

    static constexpr int kQrExpiresInSeconds = 120;
    static constexpr int kCodeResendSeconds = 60;
    static constexpr int kOrderLifetimeMinutes = 10;
    static constexpr double kSignUpGiftPoints = 100;

    // Refusal codes in the envelope.
    static constexpr int kBadRequest = 1;
    static constexpr int kWrongCredentials = 1001;
    static constexpr int kEmailTaken = 1002;
    static constexpr int kWrongCode = 1003;
    static constexpr int kTooFrequent = 1004;

    static void install(LocalBackend& backend);

    // --- what the outside world does ----------------------------------------------------------
    // The phone scans the scene's code / confirms the sign-in as the account of `email`.
    // Without a scene id the newest waiting scene is taken. Answers the scene id, or none.
    static std::optional<std::string> scanScene(LocalBackend& backend, const std::string& sceneId = {});
    static std::optional<std::string> confirmScene(LocalBackend& backend, const std::string& sceneId = {},
                                                   const std::string& email = kDemoEmail);
    // The scene's status as the status endpoint would answer it now ("" for an unknown scene).
    static std::string sceneStatus(LocalBackend& backend, const std::string& sceneId);
    // Moves the scene's start back, so it expires.
    static void ageScene(LocalBackend& backend, const std::string& sceneId, std::chrono::seconds by);

    // The code last mailed to `email`, or "".
    static std::string mailedCode(LocalBackend& backend, const std::string& email);

    // WeChat Pay reports the order paid (the newest pending one without an id): the points go
    // to its user. Answers the order id, or none.
    static std::optional<std::string> payOrder(LocalBackend& backend, const std::string& orderId = {});
    static void ageOrder(LocalBackend& backend, const std::string& orderId, std::chrono::minutes by);
    static std::string orderStatus(LocalBackend& backend, const std::string& orderId);

    // Adds a feedback of the user as the create endpoint would; answers its id.
    static std::string addFeedback(LocalBackend& backend, const std::string& userId, const std::string& title,
                                   const std::string& content, const std::string& createdAt = {});
    static std::size_t feedbackCount(LocalBackend& backend, const std::string& userId);

    // A salted SHA-256 of the password, as the accounts are kept.
    static std::string passwordDigest(const std::string& salt, const std::string& password);
};

} // namespace ltt::backend
