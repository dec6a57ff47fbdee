/*
 * Builds the request header text from the Hosts entry "public_api" and a bundle id held
 * process-wide. The bundle id lives in a function-local static string that a function-local static
 * mutex guards. The setter checks the value before it takes the lock. LoadBundleId either adopts
 * the file's value or writes the value in force back into the file.
 */
#include "ranking/MobileClientHeader.h"

#include "store/SettingsFile.h"
#include "web/Hosts.h"

#include <mutex>

namespace shangque {

namespace {

std::mutex& BundleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& BundleValue()
{
    static std::string value = MobileClientHeader::kDefaultBundleId;
    return value;
}

bool IsHeaderSafe(const std::string& text)
{
    if (text.empty())
        return false;
    // Bytes are taken as unsigned, so UTF-8 bytes of 0x80 and above pass. Only C0 controls and DEL
    // fail, which keeps CR or LF from starting a new header line.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::string MobileClientHeader::Text()
{
    return Text(Hosts::Get("public_api"), BundleId());
}

std::string MobileClientHeader::Text(const std::string& base_url, const std::string& bundle_id)
{
    return Hosts::HostLine(base_url)
        + "\r\nUser-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) AppleWebKit/601.1.46 "
          "(KHTML, like Gecko) Mobile/13F69 ===  iOS/9.3.2 Model/iPhone6,1 BundleID/"
        + bundle_id + " AppVersion/3.19.0 AppBuild/1704281754 cURL/7.47.0";
}

std::string MobileClientHeader::BundleId()
{
    std::lock_guard lock(BundleMutex());
    // The copy is taken under the lock, so a concurrent SetBundleId cannot change the caller's
    // string.
    return BundleValue();
}

bool MobileClientHeader::SetBundleId(const std::string& bundle_id)
{
    if (!IsHeaderSafe(bundle_id))
        return false;
    std::lock_guard lock(BundleMutex());
    BundleValue() = bundle_id;
    return true;
}

bool MobileClientHeader::LoadBundleId(SettingsFile& file)
{
    if (file.Has(kSection, kBundleKey)) {
        // A rejected file value leaves the value in force. The result is still false because the
        // file itself was not changed.
        SetBundleId(file.Get(kSection, kBundleKey));
        return false;
    }
    file.Set(kSection, kBundleKey, BundleId());
    return true;
}

} // namespace shangque
