/*
 * Holds the one HTTP client that all callers share, making the platform's own on first use or
 * after a null was set.
 */
#include "engine/package/HttpClient.h"

namespace {

std::unique_ptr<IHttpClient>& slot() {
    static std::unique_ptr<IHttpClient> client;
    return client;
}

}  // namespace

namespace HttpClient {

IHttpClient& Instance() {
    auto& s = slot();
    if (!s) s = NewPlatformClient();
    return *s;
}

void SetInstance(std::unique_ptr<IHttpClient> client) {
    slot() = std::move(client);
}

}  // namespace HttpClient
