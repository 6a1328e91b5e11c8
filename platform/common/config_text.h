// Text forms of configuration values, shared by the configuration file and
// the host's environment settings.
#pragma once

#include <string>

namespace config_text {
// An optional sign and decimal digits only, within int range.
bool ParseInt(const std::string& text, int& value);
// true/false, yes/no, on/off, 1/0, in any letter case.
bool ParseBool(const std::string& text, bool& value);
}  // namespace config_text
