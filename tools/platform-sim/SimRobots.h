#pragma once
// Group robots and a webhook receiver, for the alert channels:
//   POST /robot/send?access_token=T[&timestamp=MS&sign=S]   a 钉钉 custom robot
//   POST /cgi-bin/webhook/send?key=K                        a 企业微信 group robot
//   POST /__webhook...                                      any JSON receiver (answers {"ok":true})
// Every request is recorded (SimRobots::Received). A 钉钉 token with a secret (SetSecret) checks the
// signature as the real robot does (timestamp within an hour, HMAC-SHA256 of "timestamp\nsecret",
// Base64) and answers 310000 "sign not match" otherwise. Each robot takes 20 messages a minute and
// answers its rate-limit code (钉钉 130101, 企业微信 45009) beyond that. Scripted answers for the next
// requests of a token: "ok", "ratelimit", "badtoken" (钉钉 300001, 企业微信 93000), "fail" (HTTP 500).
//
// Over HTTP (child processes, demo runs):
//   /__sim/robot?token=T&secret=S        set (or with an empty S clear) a 钉钉 token's secret
//   /__sim/robot?token=T&answers=a,b,..  script the next answers
//   /__sim/robot/received                the recorded requests as JSON lines
//   /__sim/robot/clear                   forget records, secrets and scripts
#include <string>
#include <vector>

namespace shangque {

class PlatformSim;

struct SimRobotMessage {
    std::string robot; // "dingtalk", "wecom" or "webhook"
    std::string token; // access_token or key; the path for a webhook
    std::string content; // text.content of a robot message; the whole body for a webhook
    std::string body;
    bool signed_ok = false; // 钉钉: the request carried a valid signature
    long long errcode = 0; // what the robot answered (0 ok; -1: HTTP 500)
};

namespace SimRobots {
void SetSecret(const std::string& token, const std::string& secret);
void Script(const std::string& token, const std::vector<std::string>& answers);
std::vector<SimRobotMessage> Received();
void Clear();
} // namespace SimRobots

void RegisterRobotRoutes(PlatformSim& sim);

} // namespace shangque
