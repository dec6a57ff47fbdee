#pragma once
// The request header text of the platform's iPhone app, sent with the category and activity listings: a
// Host line naming the public API host and the app's User-Agent line, joined by CR LF. The app's bundle
// identifier inside the User-Agent is a setting (section "mobile_client", key "bundle_id").
//
//   SettingsFile file(SettingsFile::DefaultPath());
//   file.Load();
//   if (MobileClientHeader::LoadBundleId(file)) file.Save();    // the first start writes the default
//   request.headers = MobileClientHeader::Text();
//
// Process-wide and thread-safe.
#include <string>

namespace shangque {

class SettingsFile;

class MobileClientHeader {
public:
    static constexpr const char* kSection = "mobile_client";
    static constexpr const char* kBundleKey = "bundle_id";
    static constexpr const char* kDefaultBundleId = "com.xunmeng.pinduoduo";

    // The two lines for the public API host in force (Hosts key public_api) and the configured bundle id.
    static std::string Text();
    // The two lines for a given base URL and bundle id.
    static std::string Text(const std::string& base_url, const std::string& bundle_id);

    static std::string BundleId();
    // False, changing nothing, for an empty value or one with control characters (it goes into a header).
    static bool SetBundleId(const std::string& bundle_id);
    // Reads the bundle id from the settings file; a missing key is added with the value in force. True when
    // the file gained the key (the caller saves it). An unusable value in the file is left there and ignored.
    static bool LoadBundleId(SettingsFile& file);
};

} // namespace shangque
