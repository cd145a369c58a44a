#pragma once

// The virtual-human endpoints of the local back end: the built-in personas (owner "0") and the
// demo user's own, the creation-domain tree, and the deletion of an own persona.
//
// GET "/api/v1/ai/virtual-humans" answers the built-in personas followed by the caller's own;
// GET "/api/v1/ai/get-all-creation-domains" the seeded tree; POST
// "/api/v1/ai/delete-simple-virtual-human" {"id"} removes one of the caller's own and refuses a
// built-in, another user's or an unknown id. The state keeps them under "virtual_humans" and
// "creation_domains", seeded on first use.
//
// Making personas: "/api/v1/ai/create-simple-virtual-human" stores a hand-made one (its
// "property" arrives as JSON text and is kept decoded), "/api/v1/ai/update-simple-virtual-human"
// replaces the fields of one of the caller's own; "/api/v1/ai/generate-complete-virtual-human"
// {"description", "avatar", "domain_ids"} writes and stores a whole persona, and
// "/api/v1/ai/generate-virtual-human-property" {"name", "age", "gender", "dialogue",
// "personality", "creation_domains"} answers a profile. Both generations take 10 points and
// answer after the delay kept under "virtual_human_answer_delay_ms" (none unless set).

#include "local-backend/local_backend.h"

namespace ltt::backend {

class VirtualHumanRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNotDeletable = "系统虚拟人不可删除";
    static constexpr const char* kNotFound = "虚拟人不存在";
    static constexpr const char* kNoPoints = "积分不足";
    static constexpr double kGenerationCost = 10;
    // The wait of a generation that `make run` shows, so that the countdown can be watched.
    static constexpr int kRunAnswerDelayMs = 4000;

    static void install(LocalBackend& backend);

    // The personas the state starts with: three built-in ones, then one of the demo user's.
    static Json seededVirtualHumans();
    static Json seededCreationDomains();
    // Replaces every persona (the back end's form, each with its "owner_id").
    static void setVirtualHumans(LocalBackend& backend, Json personas);
    static Json virtualHumans(LocalBackend& backend);
    // How long both generations wait before they answer.
    static void setAnswerDelayMs(LocalBackend& backend, int milliseconds);
    // A profile as the fill-in writes it for a name, age and gender.
    static Json generatedProperty(const std::string& name, long long age, const std::string& gender);
};

} // namespace ltt::backend
