// The program's name, version and author, as the banner and --version give
// them.
#pragma once

constexpr const char* kAppName = "Vorla";
constexpr const char* kAppVersion = "v.1.0";
constexpr const char* kAppAuthor = "Vorla developers";
