# Run at every build (cmake -DOUTPUT=... -P build_date.cmake): writes OUTPUT,
# a header defining VORLA_BUILD_DATE as the day of the build (DD.MM.YYYY), and
# rewrites it only when the day has changed. A rebuild on another day thus
# recompiles the banner with the new date; a rebuild on the same day
# recompiles nothing. SOURCE_DATE_EPOCH, when set, fixes the day (reproducible
# packages).
string(TIMESTAMP today "%d.%m.%Y")
set(content "// Generated at build time by cmake/build_date.cmake.\n#define VORLA_BUILD_DATE \"${today}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
