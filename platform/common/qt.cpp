// Host versions of the small Qt string and date classes.
#include "qt.h"

namespace {
host::TimeSource timeSource = nullptr;

// The current local time, from the test's source when one is set.
bool LocalNow(std::tm& out) {
    const time_t now = timeSource ? timeSource() : time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}
}  // namespace

QString::QString(const char* text) : text_(text ? text : "") {}

QString::QString(const std::string& text) : text_(text) {}

const char* QString::latin1() const {
    return text_.c_str();
}

QTime QTime::currentTime() {
    QTime t;
    std::tm now{};
    if (LocalNow(now)) {
        t.hour_ = now.tm_hour;
        t.minute_ = now.tm_min;
        t.second_ = now.tm_sec;
    }
    return t;
}

QDate QDate::currentDate() {
    QDate d;
    std::tm now{};
    if (LocalNow(now)) {
        d.year_ = now.tm_year + 1900;
        d.month_ = now.tm_mon + 1;
        d.day_ = now.tm_mday;
    }
    return d;
}

QString QDate::monthName(int month) {
    static const char* const kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return QString();
    return QString(kNames[month - 1]);
}

namespace host {
void setTimeSource(TimeSource source) {
    timeSource = source;
}
}  // namespace host
