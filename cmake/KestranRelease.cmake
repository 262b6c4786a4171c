# The release as docs/changelog's newest entry gives it: its date (for the
# manual pages) and its maintainer (for the package). The entry's version
# must be project(VERSION): the program, the manual pages and the package
# all say that one.
#
# Sets KESTRAN_RELEASE_DATE (YYYY-MM-DD) and KESTRAN_MAINTAINER ("Name <address>").
set(KESTRAN_CHANGELOG ${CMAKE_SOURCE_DIR}/docs/changelog)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRAN_CHANGELOG})

file(STRINGS ${KESTRAN_CHANGELOG} kestran_entry_head REGEX "^kestran \\(" LIMIT_COUNT 1)
file(STRINGS ${KESTRAN_CHANGELOG} kestran_entry_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT kestran_entry_head MATCHES "^kestran \\(([^)]+)\\)")
  message(FATAL_ERROR "${KESTRAN_CHANGELOG}: the first line is no entry's head (kestran (VERSION) ...)")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${KESTRAN_CHANGELOG}: the newest entry is for ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
# " -- Name <address>  Fri, 01 Jan 2027 12:00:00 +0000"
if(NOT kestran_entry_trailer MATCHES
   "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${KESTRAN_CHANGELOG}: the newest entry's last line is not \" -- NAME <ADDRESS>  DATE\"")
endif()
set(KESTRAN_MAINTAINER "${CMAKE_MATCH_1}")
set(kestran_day ${CMAKE_MATCH_2})
set(kestran_year ${CMAKE_MATCH_4})
set(kestran_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND kestran_months "${CMAKE_MATCH_3}" kestran_month)
if(kestran_month LESS 0)
  message(FATAL_ERROR "${KESTRAN_CHANGELOG}: the newest entry's month is no month: ${CMAKE_MATCH_3}")
endif()
math(EXPR kestran_month "${kestran_month} + 1")
if(kestran_month LESS 10)
  set(kestran_month 0${kestran_month})
endif()
set(KESTRAN_RELEASE_DATE "${kestran_year}-${kestran_month}-${kestran_day}")
