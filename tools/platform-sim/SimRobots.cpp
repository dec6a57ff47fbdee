/*
 * Simulates two chat-robot webhooks and a catch-all webhook receiver, plus control routes that
 * script answers, set signing secrets and read back what was received. All routes share one
 * process-wide RobotState under one mutex, not one state per simulator. A robot request is checked
 * against the token's secret, its next scripted answer, a 20-per-minute window of accepted
 * messages and the message shape. Every request is then appended to the received list, whether it
 * was accepted or refused.
 */
#include "SimRobots.h"

#include "PlatformSim.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace shangque {

namespace {

using Clock = std::chrono::steady_clock;

// All maps are keyed by token. accepted holds the times of accepted messages only, and scripts
// holds the answers still to be used, in order.
struct RobotState {
    std::mutex mutex;
    std::map<std::string, std::string> secrets;
    std::map<std::string, std::deque<std::string>> scripts;
    std::map<std::string, std::deque<Clock::time_point>> accepted;
    std::vector<SimRobotMessage> received;
};

RobotState& State()
{
    // A function-local static, created at first use and shared by every simulator in the process.
    static RobotState state;
    return state;
}

std::string Base64(const unsigned char* bytes, int length)
{
    // EVP_EncodeBlock writes 4 characters for every 3 bytes, plus a terminating NUL. A 32-byte
    // SHA-256 digest gets a 45-byte buffer, writes 44 characters, and the resize drops the NUL.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, length);
    out.resize(written);
    return out;
}

bool SignatureMatches(const std::string& secret, const std::string& timestamp, const std::string& sign)
{
    // The timestamp is in milliseconds. Capping it at 15 digits keeps atoll from overflowing.
    if (timestamp.empty() || timestamp.find_first_not_of("0123456789") != std::string::npos || timestamp.size() > 15)
        return false;
    const long long then = std::atoll(timestamp.c_str());
    const long long now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    // The timestamp must lie within one hour either side of the wall clock.
    if (then > now + 3600000 || then < now - 3600000)
        return false;
    // The HMAC-SHA256 key is the secret, the signed text is "timestamp\nsecret", and the Base64
    // result must equal sign exactly.
    const std::string data = timestamp + "\n" + secret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
        reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    return Base64(digest, static_cast<int>(length)) == sign;
}

void Answer(httplib::Response& response, long long code, const std::string& message)
{
    response.set_content(nlohmann::json({ { "errcode", code }, { "errmsg", message } }).dump(), "application/json");
}

// A robot request: checks, script, rate limit, record.
void Robot(const httplib::Request& request, httplib::Response& response, bool dingtalk)
{
    RobotState& state = State();
    // The dingtalk route takes its token from access_token, the other route from key.
    const std::string token = request.get_param_value(dingtalk ? "access_token" : "key");
    SimRobotMessage message;
    message.robot = dingtalk ? "dingtalk" : "wecom";
    message.token = token;
    message.body = request.body;
    const auto json = nlohmann::json::parse(request.body, nullptr, false);
    // Only text.content is taken as the content. Any other message type leaves it empty.
    if (json.is_object() && json.contains("text") && json["text"].is_object())
        message.content = json["text"].value("content", std::string());

    // The lock is held to the end, so the script, the window and the record change together.
    std::lock_guard lock(state.mutex);
    std::string scripted;
    // The scripted answer is used up by every request with this token, even when a signature
    // failure decides the answer first.
    if (auto script = state.scripts.find(token); script != state.scripts.end() && !script->second.empty()) {
        scripted = script->second.front();
        script->second.pop_front();
    }
    auto& accepted = state.accepted[token];
    const auto now = Clock::now();
    // Drops accepted times a minute old or older, so accepted.size() counts the last minute.
    while (!accepted.empty() && now - accepted.front() >= std::chrono::minutes(1))
        accepted.pop_front();

    // The signature is checked only when the token has a secret. Without one, signed_ok stays
    // false but nothing is refused.
    if (dingtalk) {
        const auto secret = state.secrets.find(token);
        message.signed_ok = secret != state.secrets.end()
            && SignatureMatches(secret->second, request.get_param_value("timestamp"), request.get_param_value("sign"));
        if (secret != state.secrets.end() && !message.signed_ok)
            message.errcode = 310000;
    }
    // The order decides which code wins: a scripted fail, then a bad or empty token, then the rate
    // limit, then the message shape. For example, with 20 accepted in the last minute, a
    // "markdown" message gets the rate-limit code.
    if (message.errcode == 0) {
        if (scripted == "fail")
            message.errcode = -1;
        else if (scripted == "badtoken" || token.empty())
            message.errcode = dingtalk ? 300001 : 93000;
        else if (scripted == "ratelimit" || accepted.size() >= 20)
            message.errcode = dingtalk ? 130101 : 45009;
        else if (!json.is_object() || json.value("msgtype", std::string()) != "text" || message.content.empty())
            message.errcode = dingtalk ? 300005 : 40008;
    }
    switch (message.errcode) {
    case 0:
        // Only accepted messages count toward the rate limit.
        accepted.push_back(now);
        Answer(response, 0, "ok");
        break;
    // A scripted fail is an HTTP 500 with a plain-text body, not a JSON error.
    case -1:
        response.status = 500;
        response.set_content("internal error", "text/plain");
        break;
    case 310000:
        Answer(response, 310000, "sign not match, more: [https://ding-doc.dingtalk.com/doc#/serverapi2/qf2nxq]");
        break;
    case 300001:
        Answer(response, 300001, "token is not exist");
        break;
    case 93000:
        Answer(response, 93000, "invalid webhook url, hint: [sim]");
        break;
    case 130101:
        Answer(response, 130101, "send too fast, exceed 20 times per minute");
        break;
    case 45009:
        Answer(response, 45009, "api freq out of limit");
        break;
    // The shape errors 300005 and 40008 land here.
    default:
        Answer(response, message.errcode, "invalid message");
        break;
    }
    // Refused requests are recorded too, with their errcode.
    state.received.push_back(std::move(message));
}

} // namespace

namespace SimRobots {

// An empty secret removes the token's secret, which turns the signature check off.
void SetSecret(const std::string& token, const std::string& secret)
{
    std::lock_guard lock(State().mutex);
    if (secret.empty())
        State().secrets.erase(token);
    else
        State().secrets[token] = secret;
}

void Script(const std::string& token, const std::vector<std::string>& answers)
{
    std::lock_guard lock(State().mutex);
    // This replaces the token's remaining answers instead of adding to them.
    State().scripts[token].assign(answers.begin(), answers.end());
}

std::vector<SimRobotMessage> Received()
{
    std::lock_guard lock(State().mutex);
    return State().received;
}

// This also clears the rate window, so a test starts with no recent messages.
void Clear()
{
    std::lock_guard lock(State().mutex);
    State().secrets.clear();
    State().scripts.clear();
    State().accepted.clear();
    State().received.clear();
}

} // namespace SimRobots

void RegisterRobotRoutes(PlatformSim& sim)
{
    sim.Post("/robot/send",
        [](const httplib::Request& request, httplib::Response& response) { Robot(request, response, true); });
    sim.Post("/cgi-bin/webhook/send",
        [](const httplib::Request& request, httplib::Response& response) { Robot(request, response, false); });
    // Any path matching /__webhook.* is recorded with the path as its token. It always answers ok,
    // with no checks and no rate limit.
    sim.Post("/__webhook.*", [](const httplib::Request& request, httplib::Response& response) {
        SimRobotMessage message;
        message.robot = "webhook";
        message.token = request.path;
        message.content = request.body;
        message.body = request.body;
        {
            std::lock_guard lock(State().mutex);
            State().received.push_back(std::move(message));
        }
        response.set_content("{\"ok\":true}", "application/json");
    });
    sim.Get("/__sim/robot", [](const httplib::Request& request, httplib::Response& response) {
        const std::string token = request.get_param_value("token");
        // A secret parameter that is present but empty removes the secret.
        if (request.has_param("secret"))
            SimRobots::SetSecret(token, request.get_param_value("secret"));
        if (request.has_param("answers")) {
            std::vector<std::string> answers;
            std::string list = request.get_param_value("answers");
            // The answers are split at commas and empty items are skipped, so "fail,,ratelimit"
            // gives two answers. An empty list clears the script. find's npos is clamped to size,
            // so the last item is taken, and start runs past the end to stop the loop.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start)
                    answers.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
            SimRobots::Script(token, answers);
        }
        response.set_content("ok\n", "text/plain");
    });
    sim.Get("/__sim/robot/received", [](const httplib::Request&, httplib::Response& response) {
        std::string lines;
        // Writes one JSON object per line. The body is left out, non-ASCII stays raw, and invalid
        // UTF-8 is replaced.
        for (const SimRobotMessage& message : SimRobots::Received())
            lines += nlohmann::json(
                         { { "robot", message.robot }, { "token", message.token }, { "content", message.content },
                             { "signed_ok", message.signed_ok }, { "errcode", message.errcode } })
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                + "\n";
        response.set_content(lines, "application/json");
    });
    sim.Get("/__sim/robot/clear", [](const httplib::Request&, httplib::Response& response) {
        SimRobots::Clear();
        response.set_content("ok\n", "text/plain");
    });
}

} // namespace shangque
