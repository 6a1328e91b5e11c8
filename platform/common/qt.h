// Minimal stand-ins for the Qt/Embedded 2 string and date classes: only what
// the program uses (Latin-1 text, the current time and date, month names).
#pragma once

#include <ctime>
#include <string>

class QString {
public:
    QString() = default;
    QString(const char* text);  // null gives the empty string
    QString(const std::string& text);
    const char* latin1() const;  // never null
    int length() const { return static_cast<int>(text_.size()); }
    bool operator==(const QString& other) const { return text_ == other.text_; }
    bool operator!=(const QString& other) const { return text_ != other.text_; }

private:
    std::string text_;
};

class QTime {
public:
    static QTime currentTime();
    int hour() const { return hour_; }      // 0-23
    int minute() const { return minute_; }  // 0-59
    int second() const { return second_; }

private:
    int hour_ = 0, minute_ = 0, second_ = 0;
};

class QDate {
public:
    static QDate currentDate();
    int year() const { return year_; }
    int month() const { return month_; }  // 1-12
    int day() const { return day_; }      // 1-31
    // Short English month name, "Jan" .. "Dec"; the empty string outside 1-12.
    static QString monthName(int month);

private:
    int year_ = 1970, month_ = 1, day_ = 1;
};

namespace host {
// The wall clock behind QTime and QDate (local time). Tests replace it to
// control the time the clock widget shows; null restores the system clock.
using TimeSource = time_t (*)();
void setTimeSource(TimeSource source);
}  // namespace host
