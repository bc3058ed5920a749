# The kit's change log heads with the version a release builds: its first "## " heading is
# "## <version> (<YYYY-MM-DD>)", the day that version is released. An "Unreleased" head,
# another version or a heading without its date is refused.
#   include(): torvia_check_changelog(<file> <version>) - FATAL_ERROR when refused
#   cmake -DCHANGELOG=<file> -DVERSION=<version> -P TorviaChangelog.cmake - exit code 1 when refused
function(torvia_check_changelog file version)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no change log at ${file}")
  endif()
  file(STRINGS "${file}" headings REGEX "^## ")
  set(head "")
  if(headings)
    list(GET headings 0 head)
  endif()
  string(REPLACE "." "\\." version_pattern "${version}")
  if(NOT head MATCHES "^## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$"
     OR CMAKE_MATCH_2 LESS 1 OR CMAKE_MATCH_2 GREATER 12 OR CMAKE_MATCH_3 LESS 1 OR CMAKE_MATCH_3 GREATER 31)
    message(FATAL_ERROR "${file} heads with \"${head}\", not \"## ${version} (<YYYY-MM-DD>)\": "
                        "a release of ${version} needs its change log (or the version in CMakeLists.txt changed)")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  torvia_check_changelog("${CHANGELOG}" "${VERSION}")
endif()
