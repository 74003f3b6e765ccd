#include "scriptserver/HostTest.h"

#include "net/HttpGet.h"
#include "scriptserver/DayCacheFile.h"
#include "scriptserver/ResolutionRules.h"
#include "util/DeploymentConstants.h"
#include "util/Unscramble.h"

#include <optional>

namespace {

struct ResolutionService {
    std::string host = ResolutionServiceHost;
    int port = 0; // the default HTTP port
};

ResolutionService& resolutionService() {
    static ResolutionService service;
    return service;
}

std::function<dates::CalendarDate()>& todaySource() {
    static std::function<dates::CalendarDate()> source;
    return source;
}

dates::CalendarDate today() {
    return todaySource() ? todaySource()() : dates::localToday();
}

// The last address found in this run, scrambled; empty until one is found.
std::string& addressCache() {
    static std::string cache;
    return cache;
}

// The address of a day cache file written today. A line 2 left empty (a damaged or hand-edited
// file; a resolved address never is) is no address, so the service is asked instead.
std::optional<std::string> addressCachedToday(const dates::CalendarDate& day) {
    const std::optional<scriptserver::DayCacheLines> lines = scriptserver::readDayCacheFile();
    if (!lines || lines->date.empty()) {
        return std::nullopt;
    }
    const std::optional<dates::CalendarDate> written = dates::parseShortDate(lines->date);
    if (!written || *written != day) {
        return std::nullopt;
    }
    if (lines->address.find_first_not_of(" \t") == std::string::npos) {
        return std::nullopt;
    }
    return lines->address;
}

} // namespace

std::string ScriptServerAddress() {
    return util::Unscramble(ResolveServerAddress());
}

std::string ResolveServerAddress() {
    std::string& cache = addressCache();
    if (!cache.empty()) {
        return cache;
    }
    const dates::CalendarDate day = today();
    if (std::optional<std::string> cached = addressCachedToday(day)) {
        cache = *cached;
        return cache;
    }
    const ResolutionService& service = resolutionService();
    const net::HttpResponse response =
        net::httpGet(scriptserver::resolutionRequestUrl(service.host, service.port));
    if (std::optional<std::string> value = scriptserver::acceptedServiceAnswer(response)) {
        cache = *value;
        scriptserver::writeDayCacheFile(day, cache); // a cache that cannot be kept is no error
        return cache;
    }
    return scriptserver::fallbackAddress(day, ScriptServerFallback1, ScriptServerFallback2);
}

namespace scriptserver::HostTest {

void setResolutionServiceForTests(const std::string& host, int port) {
    resolutionService() = ResolutionService{host, port};
}

void setTodayForTests(std::function<dates::CalendarDate()> today) {
    todaySource() = std::move(today);
}

void resetAddressCacheForTests() {
    addressCache().clear();
}

} // namespace scriptserver::HostTest
