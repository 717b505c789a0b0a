#pragma once
// Sets the TZ zone for one scope and restores the previous one.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class TzScope {
public:
    explicit TzScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TzScope() {
        if (m_old) setenv("TZ", m_old->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};
