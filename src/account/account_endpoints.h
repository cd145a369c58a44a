#pragma once

// Every back-end path of the account pages, in one place.

namespace ltt::account {

struct AccountEndpoints {
    // QR sign-in: "scene_id" → {"content", "expires_in"}; the status poll →
    // {"status": "waiting" | "scanned" | "confirmed" | "expired", "user" once confirmed}.
    static constexpr const char* kLoginQrCode = "/api/v1/login-qrcode";
    static constexpr const char* kLoginQrCodeStatus = "/api/v1/login-qrcode-status";
    // {"email", "password"} → the profile with its token.
    static constexpr const char* kEmailLogin = "/api/v1/email-login";
    // Sign-up: {"email"}; then {"email", "code", "password"} → the profile with its token.
    static constexpr const char* kEmailSendCode = "/api/v1/email-send-code";
    static constexpr const char* kEmailRegister = "/api/v1/email-register";
    // Recharge: {"packages": [...]}; {"package_id"} → {"order_id", "code_url"}; "order_id" →
    // {"status": "pending" | "paid" | "closed"}.
    static constexpr const char* kRechargeInfo = "/api/v1/get-recharge-info";
    static constexpr const char* kCreateRechargeOrder = "/api/v1/create-recharge-order";
    static constexpr const char* kRechargeOrderStatus = "/api/v1/recharge-order-status";
    // {"order_id"} of an unpaid order → closed, so that a code the user moved away from cannot be paid.
    static constexpr const char* kCancelRechargeOrder = "/api/v1/cancel-recharge-order";
    // Feedback: the list; {"id"}; {"title", "content", "images": [object keys]}.
    static constexpr const char* kFeedbacks = "/api/v1/get-feedbacks";
    static constexpr const char* kDeleteFeedback = "/api/v1/delete-feedback";
    static constexpr const char* kCreateFeedback = "/api/v1/create-feedback";
};

// Both the QR sign-in and the payment are polled at this period.
inline constexpr int kPollIntervalMs = 2000;

} // namespace ltt::account
