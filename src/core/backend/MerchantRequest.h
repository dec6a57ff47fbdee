#pragma once
// One request to the merchant backend with the logged-in shop's cookie text, as the backend tools send
// them: GET or POST of a JSON body with the tool's Content-Type line. The session's cookie text goes out
// and the rewritten text comes back into the session (unless a newer login replaced it meanwhile).
// Also the two readings every promotion answer needs: its error text and whether it succeeded.
//
//   MerchantAnswer answer = MerchantPost(session, "/venus/api/edit/editPlan", body, stop);
//   if (!answer.arrived) ... "查询失败" ...
//   if (!MerchantSucceeded(answer.text)) Show(MerchantErrorText(answer.text));
#include <stop_token>
#include <string>
#include <string_view>

namespace shangque {

class PlatformSession;

// The header line of the promotion and shop-data endpoints, and the one of the hot-word query.
inline constexpr const char* kMerchantJsonHeader = "Content-Type:application/json; charset=UTF-8";
inline constexpr const char* kHotWordJsonHeader = "Content-Type: application/json; charset=UTF-8";

struct MerchantAnswer {
    bool arrived = false; // an answer with a success status came back (its text may still be a refusal)
    int status = 0; // the HTTP status (0 when nothing came back)
    std::string text; // the body as UTF-8 text ("" when nothing arrived)
    std::string failure; // why nothing arrived, for a message; "" when it did
};

// GET base + path. No request is made when the merchant host is not set.
MerchantAnswer MerchantGet(PlatformSession& session, const std::string& path, std::stop_token stop = {});
// POST base + path with `body` and the header line.
MerchantAnswer MerchantPost(PlatformSession& session, const std::string& path, const std::string& body,
    std::stop_token stop = {}, std::string_view headerLine = kMerchantJsonHeader);

// The text between the first `"error_msg":"` and the next `"`; "" when either is missing.
std::string MerchantErrorText(std::string_view text);

// Whether an answer reports success: its top-level boolean "success" when it is a JSON object that has
// one; otherwise whether the text contains "true".
bool MerchantSucceeded(std::string_view text);

// The outcome of a write to the merchant backend. It succeeded only on a 2xx answer that is a JSON object
// whose "success" is true; anything else (an HTML page, an error status, JSON without that member) is a
// failure, worded with the platform's own text where it gave one, else with UnreadableAnswerMessage.
struct WriteVerdict {
    bool ok = false;
    std::string failure; // "" when ok
};
WriteVerdict JudgeWriteAnswer(int httpStatus, std::string_view body);

// All digits (and not empty): the only ids that go into a path or a body.
bool IsDigitId(std::string_view text);

} // namespace shangque
